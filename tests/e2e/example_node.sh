#!/usr/bin/env bash
# The sample node in examples/: its KAVIX.SYS is what make_example_settings writes, and
# examples/run-example.sh (with the built program) costs its log into the report worked out by
# hand below, shows that report as UTF-8 text, and leaves examples/ as it was; run interactively,
# the unknown-destination dialog defines the missing system and its call is charged.
#
# Hand working (step price 4.70, 7 s to connect; tariff 1 weekdays 08-21 h, tariff 2 nights and
# weekends; every destination 8.40 initial):
#   Thu 03:05 Hub Barcelona, tariff 2, 360 s:  (36+7)/360 -> 1 started step   8.40 +  4.70 = 13.10
#   Thu 03:21 La Taberna,    tariff 2,  48 s:  (86+7)/48 = 1.94 -> 2 steps     8.40 +  9.40 = 17.80
#   Thu 21:40 Nueva Frontera, not in the list (automatic mode: not defined)               0.00
#   Fri 10:15 Valencia Sur,  tariff 1,  30 s:  (77+7)/30 = 2.8 -> 3 steps      8.40 + 14.10 = 22.50
#   Fri 23:05 Hub Barcelona, tariff 2, 360 s:  (190+7)/360 -> 1 started step  8.40 +  4.70 = 13.10
#   Sat 11:00 La Taberna,    tariff 2,  48 s:  (137+7)/48 = 3 exactly          8.40 + 14.10 = 22.50
#   Sun 20:00 Valencia Sur,  tariff 2,  60 s:  (177+7)/60 = 3.07 -> 4 steps    8.40 + 18.80 = 27.20
#   Total 116.20; tax 16 % = 18.592 -> 18.59; with tax 134.792 -> 134.79. Time 9 min + 186 s =
#   12:06. The failed calls (No response, Carrier lost) and the two inbound sessions are not costed.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
build="${KAVIX_BUILD_DIR:?KAVIX_BUILD_DIR is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
examples="$source_dir/examples"

# The settings file in examples/ is the one the program's own encoder writes.
maker="$build/tests/make_example_settings"
if [ -x "$maker" ]; then
  "$maker" > "$work/KAVIX.SYS" || fail "make_example_settings failed"
  cmp -s "$work/KAVIX.SYS" "$examples/KAVIX.SYS" || fail "examples/KAVIX.SYS differs from make_example_settings"
else
  fail "$maker has not been built"
fi
[ "$(wc -c < "$examples/KAVIX.SYS")" -eq 424 ] || fail "examples/KAVIX.SYS is not 424 bytes"

before=$(cd "$examples" && cat FD.LOG KAVIX.SYS KAVIX.CFG KAVIX.INF | md5sum)
KAVIX_BINARY="$binary" bash "$examples/run-example.sh" "$work/node" > "$work/out" 2> "$work/err"
status=$?
[ "$status" -eq 0 ] || fail "run-example.sh ended with status $status"
after=$(cd "$examples" && cat FD.LOG KAVIX.SYS KAVIX.CFG KAVIX.INF | md5sum)
[ "$before" = "$after" ] || fail "the files in examples/ were changed"

report="$work/node/Costs.KVX"
if [ ! -f "$report" ]; then
  fail "no costs report"
else
  crlf() { printf '%s\r\n' "$@"; }
  {
    crlf "                     Report on  :Puerto Azul BBS                             " \
         "                     SysOp      :Marta Soler                                 " \
         "                     Address    :2:343/41@fidonet                            " \
         "" "" \
         "   Date/Time          System                 Sent    Received  Time    Charge" \
         "---------------  -------------------        -------  --------  ------ -------" \
         "05 Jan 03:05:00  2:343/0                       5120    33792   00:36    13.10" \
         "05 Jan 03:21:30  2:341/27                     18944    52224   01:26    17.80" \
         "05 Jan 21:40:00  2:344/12                      3584     1280   00:23     0.00" \
         "06 Jan 10:15:00  2:346/5                      10240     1536   01:17    22.50" \
         "06 Jan 23:05:00  2:343/0                       2560   245760   03:10    13.10" \
         "07 Jan 11:00:00  2:341/27                         0   165888   02:17    22.50" \
         "08 Jan 20:00:00  2:346/5                        768    30720   02:57    27.20" \
         "-----------------------------------------------------------------------------" \
         "                 Total                        41216   531200   12:06   116.20" \
         "                 +16.00% TAX                                            18.59"
    printf '%s' "                 Total Charge                                          134.79"
    printf '\r\n\f\r\n'
  } > "$work/expected-body"
  # The report from its "Report on" line to the end (the banner above it is checked elsewhere).
  sed -n '/Report on  :/,$p' "$report" > "$work/body"
  cmp -s "$work/body" "$work/expected-body" || {
    fail "the costs report differs from the hand-worked one"
    diff <(cat -A "$work/expected-body") <(cat -A "$work/body")
  }
fi

# The script shows the report as plain UTF-8 lines, and the final screen of the run before it.
grep -qx '                 Total Charge                                          134.79' "$work/out" ||
  fail "the report's last line is not shown as a plain line"
grep -q $'\r' "$work/out" && fail "carriage returns in the shown report"
grep -qF "          Barcelona'92                                 Expo'92 Sevilla" "$work/out" ||
  fail "the final screen of the automatic run is not shown"
grep -qF '│05 Jan 03:21:30  2:341/27                     18944   52224   01:26    17.80 │' "$work/out" ||
  fail "the call lines are not on the final screen"

# The run appended its status lines to the copy of the log, after the log's own bytes.
if cmp -s -n "$(wc -c < "$examples/FD.LOG")" "$examples/FD.LOG" "$work/node/FD.LOG"; then
  grep -qa 'Working in automatic mode\.\.' "$work/node/FD.LOG" || fail "no automatic-mode line in the log copy"
else
  fail "the log copy does not begin with the sample log"
fi
[ -s "$work/node/FileO.KVX" ] || fail "no outbound calls report"

# Interactively (keys on standard input: Results, Write on File), the unknown-destination dialog
# defines Nueva Frontera BBS (yes, 8.40 initial, 24 s and 48 s a step), the point's inbound
# session is answered no, a key after the scan, then Quit. Thu 21:40 is tariff 1: (23+7)/24 = 1.25
# -> 2 steps, 8.40 + 9.40 = 17.80; total 134.00, tax 21.44, with tax 155.44.
mkdir -p "$work/asked"
cp "$examples"/FD.LOG "$examples"/KAVIX.SYS "$examples"/KAVIX.CFG "$examples"/KAVIX.INF "$work/asked"/
printf 'RWy8.4\r24\r48\rn Q' | (cd "$work/asked" && FD="$work/asked" "$binary") > "$work/out" 2> "$work/err"
status=$?
[ "$status" -eq 0 ] || fail "the interactive run ended with status $status"
{ cat "$examples/KAVIX.CFG"; printf '%%Nueva_Frontera_BBS                  8.40       24.00       48.00\r\n'; } > "$work/expected-list"
cmp -s "$work/asked/KAVIX.CFG" "$work/expected-list" || fail "KAVIX.CFG did not get the defined entry"
asked="$work/asked/Costs.KVX"
grep -qF $'05 Jan 21:40:00  2:344/12                      3584     1280   00:23    17.80\r' "$asked" ||
  fail "the defined destination's call is not charged 17.80"
grep -qF $'                 Total                        41216   531200   12:06   134.00\r' "$asked" ||
  fail "the total with the defined destination is not 134.00"
grep -qF $'                 +16.00% TAX                                            21.44\r' "$asked" ||
  fail "the tax with the defined destination is not 21.44"
grep -qF '                 Total Charge                                          155.44' "$asked" ||
  fail "the total charge with the defined destination is not 155.44"

if [ "$failures" -gt 0 ]; then
  echo "--- output:"; cat "$work/out"; echo "--- errors:"; cat "$work/err"
fi
finish "the example node: its settings file, its hand-worked report, and the dialog's definition charged"
