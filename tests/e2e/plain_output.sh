#!/usr/bin/env bash
# Without a terminal (standard output a pipe or a file): keys come from standard input as bytes,
# nothing is drawn while the program runs, and the final screen is written as UTF-8 text, one
# line per row without trailing blanks. When the keys run out the program ends with status 66.
. "$(dirname "$0")/support/prologue.sh"

program="${KAVIX_BUILD_DIR:?KAVIX_BUILD_DIR is not set}/tests/terminal_glyphs"
[ -x "$program" ] || { fail "$program has not been built"; finish; }
show_on_fail() {
  echo "--- output:"
  cat "$work/out" 2>/dev/null
  echo "--- errors:"
  cat "$work/err" 2>/dev/null
  echo "---"
}

# Up (xterm form), Alt+X, then any key to end.
printf '\033[A\033xq' | "$program" > "$work/out" 2> "$work/err"
status=$?
[ "$status" -eq 0 ] || fail "status $status, expected 0"
[ "$(wc -l < "$work/out")" -eq 25 ] || fail "not 25 lines"
grep -qF '┌─┐│└┘╔═╗' "$work/out" || fail "box characters missing"
grep -qF '▒▒▒ ¡ñáéü ☺ √' "$work/out" || fail "shade, accented letters or pictures missing"
grep -qx '  Keys: 372 345' "$work/out" || fail "the codes of Up and Alt+X are not 372 and 345"
grep -q ' $' "$work/out" && fail "trailing blanks"
grep -q $'\033' "$work/out" && fail "escape sequences in the text"
[ -s "$work/err" ] && fail "unexpected messages"

# The application-mode arrow form, then the input ends while a key is awaited.
printf '\033OA' | "$program" > "$work/out" 2> "$work/err"
status=$?
[ "$status" -eq 66 ] || fail "status $status when the keys ran out, expected 66"
grep -qF 'keyboard input ended' "$work/err" || fail "no message when the keys ran out"
grep -qF '┌─┐│└┘╔═╗' "$work/out" || fail "the final screen is not written when the keys run out"

finish "keys from standard input and the final screen as text"
