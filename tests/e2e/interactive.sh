#!/usr/bin/env bash
# The built program driven by keys piped on standard input (standard output is not a terminal,
# so the final screen is printed as text): results to a file, to the screen, to a printer that
# cannot take output, quit at once; the creation dialog of a missing KAVIX.SYS in both
# languages; /UPDATE of a version-3 KAVIX.SYS; and a destination missing from the list, defined
# in the unknown-destination dialog and found by the next call to it.
#
# Keys: R Results, W Write on File, P Print Results, V View Results, Q Quit to DOS; a space
# answers the key wait after a scan; CR is Enter.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"
expected="$fixture/expected"

new_node() {
  rm -rf "$work/node"
  mkdir "$work/node"
  cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$work/node"/
}

run() {
  local keys=$1
  shift
  printf '%b' "$keys" | (cd "$work/node" && FD="$work/node" "$binary" "$@") > "$work/out" 2> "$work/err"
  status=$?
}

expect_status() { [ "$status" -eq "$1" ] || fail "status $status, not $1 (stderr: $(cat "$work/err"))"; }
expect_screen() { grep -qF -- "$1" "$work/out" || { fail "the screen does not show '$1'"; cat "$work/out"; }; }
log_unchanged() { cmp -s "$fixture/FD.LOG" "$work/node/FD.LOG"; }
# The lines the scans appended to the log, times and date masked.
appended() {
  tail -c +$(($(wc -c < "$fixture/FD.LOG") + 1)) "$work/node/FD.LOG" |
    sed -E 's/^----------  [A-Z][a-z]{2} [0-9]{2} [A-Z][a-z]{2} [0-9]{2}, /----------  DATE, /; s/^- [0-9]{2}:[0-9]{2}:[0-9]{2}  /- HH:MM:SS  /'
}
scan_lines=$'\r\n----------  DATE, Kavix v1.14 processing log file.\r\n- HH:MM:SS  ... re-scanning entire log file.\r'

label="results to file"
new_node
run "RW Q"
expect_status 0
for report in COSTS.KVX FILEO.KVX FILEI.KVX; do
  cmp -s "$work/node/$report" "$expected/$report" || fail "$report differs from the automatic run's"
done
[ "$(appended)" = "$scan_lines" ] || fail "the log lines are not those of one interactive scan: $(appended | cat -A)"
expect_screen "FrontDoor is a registered trademark of its owner."

label="results to the screen"
new_node
# Enter answers the pause before the scan; the input ends at the key wait after it.
run "RV\r"
expect_status 66
expect_screen "│02 Jan 10:00:05  2:341/14                     12345   20480   01:15    25.00 │"
expect_screen "│                 Total Charge                                          46.40 │"
grep -qx "                           Press any key to continue" "$work/out" || fail "no key wait on row 24"
for report in COSTS.KVX FILEO.KVX FILEI.KVX; do
  [ -e "$work/node/$report" ] && fail "$report was written"
done
# The history files are opened (started afresh) but get no records.
[ "$(wc -c < "$work/node/KAVIXo.HIS")" -eq 46 ] || fail "KAVIXo.HIS got records"
[ "$(wc -c < "$work/node/KAVIXi.HIS")" -eq 46 ] || fail "KAVIXi.HIS got records"
[ "$(appended)" = "$scan_lines" ] || fail "the log lines are not those of one scan"
run "RV\r Q"
expect_status 0

label="printer that cannot take output"
new_node
printf 'RPx' | (cd "$work/node" && PATH="$work/no-such-dir" FD="$work/node" "$binary") > "$work/out" 2> "$work/err"
status=$?
expect_status 0
expect_screen "      Device Write Fault"
log_unchanged || fail "the log was changed"
[ -e "$work/node/KAVIXo.HIS" ] && fail "the history files were opened"

label="quit at once"
new_node
run "Q"
expect_status 0
log_unchanged || fail "the log was changed"
[ "$(cd "$work/node" && ls | tr '\n' ' ')" = "FD.LOG KAVIX.CFG KAVIX.INF KAVIX.SYS " ] || fail "files were written"
expect_screen "K a v i x  v1.14"

# The file written right after the defaults: "ZarPo", version 4, the default system name, the
# flags (128 video memory + 64 English), the three report names and the printer padded with
# zero bytes, the reals 0.00, 0.00, 7.00, no tariffs, 63 empty tariff entries.
default_settings() {
  printf 'ZarPo\004%s' "-------- system's name ---------"
  printf "\\$(printf '%03o' "$1")"
  for name in Costs.KVX FileO.KVX FileI.KVX; do
    printf '%s' "$name"
    head -c 31 /dev/zero
  done
  printf 'Lpt1'
  head -c 2 /dev/zero
  printf '\000\000\000\000\007\000\000'
  for _ in $(seq 63); do printf '\000\000\000\040'; done
}

label="creation dialog in English"
new_node
rm "$work/node/KAVIX.SYS" "$work/node/KAVIX.INF"
run "iyJuan Perez\r2:341/1\rQ"
expect_status 0
cmp -s "$work/node/KAVIX.SYS" <(default_settings 192) || fail "KAVIX.SYS is not the English default file"
[ "$(cat "$work/node/KAVIX.INF")" = $'SysOp=Juan Perez\r\nAddress=2:341/1\r' ] || fail "KAVIX.INF: $(cat -A "$work/node/KAVIX.INF")"
expect_screen "FrontDoor is a registered trademark of its owner."

label="creation dialog in Spanish"
new_node
rm "$work/node/KAVIX.SYS" "$work/node/KAVIX.INF"
# Enter on both installation fields keeps them empty.
run "sS\r\rQ"
expect_status 0
cmp -s "$work/node/KAVIX.SYS" <(default_settings 128) || fail "KAVIX.SYS is not the Spanish default file"
[ "$(cat "$work/node/KAVIX.INF")" = $'SysOp=\r\nAddress=\r' ] || fail "KAVIX.INF: $(cat -A "$work/node/KAVIX.INF")"
expect_screen "FrontDoor es una marca registrada de su propietario."

label="/UPDATE of a version-3 file"
new_node
printf '\003' | dd of="$work/node/KAVIX.SYS" bs=1 seek=5 conv=notrunc 2>/dev/null
# The installation set-up shows the texts of KAVIX.INF; Enter keeps them.
run "\r\rQ" /update
expect_status 0
cmp -s "$work/node/KAVIX.SYS" "$fixture/KAVIX.SYS" || fail "KAVIX.SYS is not the original with version byte 4"
cmp -s "$work/node/KAVIX.INF" "$fixture/KAVIX.INF" || fail "KAVIX.INF was changed"
log_unchanged || fail "the log was changed"
# A second /UPDATE finds the current version: nothing is asked.
run "Q" -UPDATE
expect_status 0
cmp -s "$work/node/KAVIX.SYS" "$fixture/KAVIX.SYS" || fail "the second /UPDATE changed KAVIX.SYS"

label="unknown destination defined, then found"
new_node
printf '%s\r\n' \
  "----------  Tue 03 Jan 95, FrontDoor 2.12" \
  "+ 10:00:00  Calling 2:999/1, Mystery BBS" \
  "+ 10:00:20  2:999/1, Mystery BBS" \
  "~ 10:00:20  SysOp: Nobody Known" \
  "~ 10:00:20  Using: FrontDoor 2.12" \
  "\$ 10:01:00  Summary To 2:999/1, 00:53, 0 files" \
  "+ 11:00:00  Calling 2:999/1, Mystery BBS" \
  "+ 11:00:20  2:999/1, Mystery BBS" \
  "~ 11:00:20  SysOp: Nobody Known" \
  "~ 11:00:20  Using: FrontDoor 2.12" \
  "\$ 11:01:00  Summary To 2:999/1, 00:23, 0 files" > "$work/node/FD.LOG"
# Yes, initial charge 3, 30 s a step; no second question: the key wait, then Quit.
run "RWy3\r30\r Q"
expect_status 0
{ cat "$fixture/KAVIX.CFG"; printf '%%Mystery_BBS%24s%5s%12s\r\n' "" "3.00" "30.00"; } > "$work/expected.cfg"
cmp -s "$work/node/KAVIX.CFG" "$work/expected.cfg" || {
  fail "KAVIX.CFG did not get the defined entry"
  diff <(cat -A "$work/expected.cfg") <(cat -A "$work/node/KAVIX.CFG")
}
# (53 + 7) / 30 = 2 steps: 3 + 10 = 13.00; (23 + 7) / 30 = 1 step: 3 + 5 = 8.00.
grep -qF $'03 Jan 10:00:00  2:999/1                          0        0   00:53    13.00\r' "$work/node/COSTS.KVX" ||
  fail "the first call is not charged with the defined entry"
grep -qF $'03 Jan 11:00:00  2:999/1                          0        0   00:23     8.00\r' "$work/node/COSTS.KVX" ||
  fail "the second call did not find the defined entry"

finish "file, screen, printer fault, quit, creation dialog in both languages, /UPDATE, defined destination"
