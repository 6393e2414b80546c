#!/usr/bin/env bash
# The exit statuses are the same in the four places that list them: `kavix --help` (whose copy
# in README.md help_and_version.sh compares), the EXIT STATUS entries of the manual page
# doc/kavix.1, and the table of doc/manual.md's "Exit status" section. A status the program
# gains must be written into each of them.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"

# Each list: the numbers, sorted as text (for comm), one a line.
help_statuses=$("$binary" --help | sed -n '/^Exit status:/,/^$/p' | grep -oE '(^  |, |; )[0-9]+' |
  grep -oE '[0-9]+' | sort -u)
# The manual page: the tag line after each .TP of the EXIT STATUS section.
page_statuses=$(awk '/^\.SH "EXIT STATUS"/ { inside = 1; next } /^\.SH/ { inside = 0 }
  inside && tag { print; tag = 0 } inside && /^\.TP/ { tag = 1 }' "$source_dir/doc/kavix.1" |
  grep -oE '[0-9]+' | sort -u)
# The user manual: the first cell of each row of the section's table ("128 + N" is the signals').
manual_statuses=$(sed -n '/^## Exit status/,/^## /p' "$source_dir/doc/manual.md" | grep -E '^\| [0-9]' |
  cut -d'|' -f2 | grep -v 'N' | grep -oE '[0-9]+' | sort -u)

[ "$(wc -l <<< "$help_statuses")" -ge 10 ] || fail "the statuses of --help were not found: $help_statuses"
compare() {  # name, list
  local missing extra
  missing=$(comm -23 <(echo "$help_statuses") <(echo "$2") | tr '\n' ' ')
  extra=$(comm -13 <(echo "$help_statuses") <(echo "$2") | tr '\n' ' ')
  [ -z "$missing" ] || fail "$1 lacks the exit statuses $missing(that --help lists)"
  [ -z "$extra" ] || fail "$1 lists the exit statuses $extra(that --help does not)"
}
compare "doc/kavix.1" "$page_statuses"
compare "doc/manual.md" "$manual_statuses"

[ "$failures" -eq 0 ] || echo "--help: $(sort -n <<< "$help_statuses" | tr "\n" " ")"
finish "--help, doc/kavix.1 and doc/manual.md list the same exit statuses: $(sort -n <<< "$help_statuses" | tr "\n" " ")"
