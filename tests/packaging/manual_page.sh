#!/usr/bin/env bash
# The manual page doc/kavix.1 renders without a single warning in groff (-ww: every warning,
# undefined macros and registers too, which -wall leaves out), mandoc's lint
# and man-db (lexgrog finds its NAME line; `man --warnings -l` renders it), and it documents
# every option and exit status that `kavix --help` names.
. "$(dirname "$0")/../e2e/support/prologue.sh"
need_tools groff mandoc lexgrog man

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
page="$source_dir/doc/kavix.1"

groff -man -ww -Tutf8 -z "$page" > "$work/out" 2>&1 || fail "groff ended with status $?"
[ -s "$work/out" ] && fail "groff -ww: $(cat "$work/out")"
# -Wstyle: every message down to style hints counts.
mandoc -Tlint -Wstyle "$page" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/out" ] || fail "mandoc -Tlint (status $status): $(cat "$work/out")"
lexgrog "$page" > "$work/out" 2>&1 || fail "lexgrog: $(cat "$work/out")"
grep -qF '"kavix - ' "$work/out" || fail "lexgrog found no NAME line: $(cat "$work/out")"
MANWIDTH=80 man --warnings -l "$page" > "$work/rendered" 2> "$work/err" || fail "man -l: status $?"
[ -s "$work/err" ] && fail "man --warnings -l: $(cat "$work/err")"

# Everything the usage text names is in the manual page: each option (every form on an option
# line of --help) as a word of the page, each exit status number as the head of an entry of
# EXIT STATUS.
if [ -s "$work/rendered" ]; then
  "$binary" --help > "$work/help" || fail "kavix --help: status $?"
  options=$(sed -n '/^Options/,/^$/p' "$work/help" | grep -E '^  [-/]' | sed -E 's/^  //; s/  .*//; s/ name$//' | sed 's/, /\n/g')
  statuses=$(sed -n '/^Exit status:/,/^$/p' "$work/help" | grep -oE '(^  |, |; )[0-9]+' | grep -oE '[0-9]+')
  [ "$(wc -w <<< "$options")" -ge 13 ] && [ "$(wc -w <<< "$statuses")" -ge 10 ] ||
    fail "the options or statuses of --help were not found: $options / $statuses"
  tr -s ' ' < "$work/rendered" > "$work/flat"
  for option in $options; do
    grep -qE -- "(^| )$(sed 's/[?/]/\\&/g' <<< "$option")( |,|$)" "$work/flat" || fail "the manual page lacks $option"
  done
  # Entry heads: indented 7 columns, numbers separated by commas.
  heads=$(sed -n '/^EXIT STATUS/,/^EXAMPLES/p' "$work/rendered" | grep -E '^ {7}[0-9]' |
    grep -oE '^ {7}[0-9]+(, [0-9]+)*' | grep -oE '[0-9]+')
  for status in $statuses; do
    grep -qx "$status" <<< "$heads" || fail "the manual page lacks exit status $status"
  done
fi

finish "the manual page renders without warnings and documents every option and exit status"
