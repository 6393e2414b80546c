#!/usr/bin/env bash
# The configuration menus end to end, with keys piped on standard input: a new node (KAVIX.SYS
# created at the first start, English), then from the menus a step price of 4.70, a tax of 16 %,
# two tariffs defined in the tariff editor (tariff 1: weekday evenings, tariff 2: weekend
# mornings), the system name; stored with yes to the save question; then a scan (kavix /A). The
# stored KAVIX.SYS must hold exactly those settings and the costs report the charges worked out
# below by hand. A second run stores nothing when the save question is answered no.
#
# The editor's cell labelled HH prices calls that start in clock hour HH (hour index HH of the
# mask, 24 for 00): the cells marked under 18, 19, 20 and 21 are indexes 18 to 21 and cover calls
# that start from 18:00 to 21:59; those under 10 to 13 are indexes 10 to 13 (10:00 to 13:59).
#
# Hand working (7 s to connect; The Big BBS 10.00 initial, steps of 30 s under tariff 1 and 60 s
# under tariff 2; Sur Point 2.50 initial, 45 s and 90 s; an hour no tariff covers is charged the
# initial charge alone):
#   Mon 17:30 Sur Point,   00:28, no tariff (index 17)                          2.50
#   Mon 19:10 The Big BBS, 01:15, tariff 1: (75+7)/30 = 2.73 -> 3 steps  10.00 + 14.10 = 24.10
#   Mon 21:40 Sur Point,   00:40, tariff 1: (40+7)/45 = 1.04 -> 2 steps   2.50 +  9.40 = 11.90
#   Sat 10:05 The Big BBS, 02:00, tariff 2: (120+7)/60 = 2.12 -> 3 steps 10.00 + 14.10 = 24.10
#   Sat 19:10 The Big BBS, 00:30, no tariff (weekday evenings only)             10.00
#   Sun 13:20 Sur Point,   03:00, tariff 2: (180+7)/90 = 2.08 -> 3 steps  2.50 + 14.10 = 16.60
#   Sun 14:00 The Big BBS, 00:53, no tariff (index 14)                          10.00
#   Total 99.20; tax 16 % = 15.872 -> 15.87; with tax 115.072 -> 115.07.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
node="$work/node"

crlf() { printf '%s\r\n' "$@"; }
call() {  # time, address, system, duration
  crlf "+ $1  Calling $2, $3" "  $1  Connect 14400" "+ $1  $2, $3" "~ $1  SysOp: Someone" \
       "~ $1  Using: FrontDoor 2.12" "\$ $1  Summary To $2, $4, 0 files"
}
mkdir "$node"
{
  crlf "----------  Mon 02 Jan 95, FrontDoor 2.12"
  call 17:30:00 2:341/27 "Sur Point" 00:28
  call 19:10:00 2:341/14 "The Big BBS" 01:15
  call 21:40:00 2:341/27 "Sur Point" 00:40
  crlf "----------  Sat 07 Jan 95, FrontDoor 2.12"
  call 10:05:00 2:341/14 "The Big BBS" 02:00
  call 19:10:00 2:341/14 "The Big BBS" 00:30
  crlf "----------  Sun 08 Jan 95, FrontDoor 2.12"
  call 13:20:00 2:341/27 "Sur Point" 03:00
  call 14:00:00 2:341/14 "The Big BBS" 00:53
} > "$node/FD.LOG"
cp "$node/FD.LOG" "$work/FD.LOG"
crlf "%The_Big_BBS    10.00   30.00   60.00" "%Sur_Point       2.50   45.00   90.00" > "$node/KAVIX.CFG"
crlf "SysOp=Marta Soler" "Address=2:343/41@fidonet" > "$node/KAVIX.INF"

# Keys. Arrows are ESC sequences; an Esc is followed by "." (which no menu or screen here takes),
# never by a letter or digit, which would make it Alt+letter.
right=$'\033[C' left=$'\033[D' down=$'\033[B' esc=$'\033.'
times() { local i; for ((i = 0; i < $2; i++)); do printf '%s' "$1"; done; }
# Tariff 1, Monday to Friday: from ESCAPE back 7 cells to the one labelled 18, four flips (18 to
# 21), on 2 cells to SAVE.
evening=""
for day in 1 2 3 4 5; do evening+="$day$(times "$left" 7)$(times $'\r' 4)$(times "$right" 2)"$'\r'; done
# Tariff 2, Saturday and Sunday: from ESCAPE on 11 cells to the one labelled 10, four flips (10
# to 13), on 10 cells to SAVE.
weekend=""
for day in 6 7; do weekend+="$day$(times "$right" 11)$(times $'\r' 4)$(times "$right" 10)"$'\r'; done

# First start: the creation dialog (English, yes; the installation texts kept with Enter).
keys="Iy"$'\r\r'
# Configure, Tariffication: Step Price 4.7, Added tax 16, Number of Tariffs 2, Tariffs
# Definition: tariff 1, tariff 2; Return.
keys+=$'c\r\r4.7\ra16\rn2\rt'"1$evening$esc"
keys+="2$weekend$esc$esc"'r'
# Miscellanea (m moves to it, Enter opens it): System Name; Return. Store Configuration, yes.
keys+=$'m\rsPuerto Azul BBS\rr'"$down"$'\ry'
# The next cycle: Quit.
keys+='q'

printf '%s' "$keys" | (cd "$node" && FD="$node" "$binary") > "$work/out" 2> "$work/err"
status=$?
[ "$status" -eq 0 ] || fail "the run ended with status $status ($(cat "$work/err"))"
[ -e "$node/Costs.KVX" ] && fail "storing the settings ran a scan"
cmp -s "$node/FD.LOG" "$work/FD.LOG" || fail "storing the settings wrote to the mailer log"

# The destination list is read at start-up with the number of tariffs then stored, so the scan
# runs in a new execution: automatic mode, with the settings stored above.
(cd "$node" && FD="$node" "$binary" /A) > "$work/out-scan" 2> "$work/err-scan"
status=$?
[ "$status" -eq 0 ] || fail "the scan ended with status $status ($(cat "$work/err-scan"))"

# The settings file, byte for byte.
pad() { printf '%s' "$1"; head -c $(($2 - ${#1})) /dev/zero; }
{
  printf 'ZarPo\x04'
  pad "Puerto Azul BBS" 32
  printf '\xC0'  # straight to video memory, English
  pad "Costs.KVX" 40
  pad "FileO.KVX" 40
  pad "FileI.KVX" 40
  pad "Lpt1" 6
  printf '\x04\x46\x10\x00\x07\x00\x02'  # 4.70, 16.00, 7.00, two tariffs
  printf "$(times '\x00\x00\x78\x80' 5)"  # tariff 1: Monday to Friday, indexes 18 to 21
  printf "$(times '\x00\x00\x00\x20' 2)"
  printf "$(times '\x00\x00\x00\x20' 5)"  # tariff 2: Saturday and Sunday, indexes 10 to 13
  printf "$(times '\x00\x78\x00\x80' 2)"
  printf "$(times '\x00\x00\x00\x20' 49)"  # tariffs 3 to 9 empty
} > "$work/expected.sys"
[ "$(wc -c < "$work/expected.sys")" -eq 424 ] || fail "the expected settings are not 424 bytes (test fault)"
if ! cmp -s "$node/KAVIX.SYS" "$work/expected.sys"; then
  fail "KAVIX.SYS does not hold the settings made in the menus"
  cmp -l "$node/KAVIX.SYS" "$work/expected.sys" | head -20
fi

# The costs report: the system name in the header, every charge, the totals.
report="$node/Costs.KVX"
if [ ! -f "$report" ]; then
  fail "no costs report"
else
  grep -qF 'Report on  :Puerto Azul BBS' "$report" || fail "the system name is not in the report header"
  check_call() {  # date and time, charge
    grep -qE "^$1 .* $2"$'\r'"\$" "$report" || fail "the call of $1 is not charged $2"
  }
  check_call "02 Jan 17:30:00" 2.50
  check_call "02 Jan 19:10:00" 24.10
  check_call "02 Jan 21:40:00" 11.90
  check_call "07 Jan 10:05:00" 24.10
  check_call "07 Jan 19:10:00" 10.00
  check_call "08 Jan 13:20:00" 16.60
  check_call "08 Jan 14:00:00" 10.00
  grep -qE $'^                 Total .* 99\\.20\r$' "$report" || fail "the total is not 99.20"
  grep -qF $'                 +16.00% TAX                                            15.87\r' "$report" ||
    fail "the tax is not 16 % of 99.20"
  grep -qF '                 Total Charge                                          115.07' "$report" ||
    fail "the total charge is not 115.07"
fi

# A second run: the step price changed to 9 and Store Configuration answered no; then the
# Tariffs Definition overview shows the two tariffs' ticks (the final screen), Esc; Quit.
cp "$node/KAVIX.SYS" "$work/stored.sys"
keys=$'c\r\r9\rr'"$down$down$down"$'\rn'
printf '%s' "$keys" | (cd "$node" && FD="$node" "$binary") > "$work/out2" 2> "$work/err2"
status=$?
[ "$status" -eq 66 ] || fail "the second run did not stop at the main menu (status $status)"
cmp -s "$node/KAVIX.SYS" "$work/stored.sys" || fail "answering no stored the settings"
grep -qF 'Quit to DOS' "$work/out2" || fail "the main menu does not show after the answer no"

keys=$'c\rt'
printf '%s' "$keys" | (cd "$node" && FD="$node" "$binary") > "$work/out3" 2> "$work/err3"
grep -qE '^▒+│   T1       √       √        √         √       √                     │' "$work/out3" ||
  fail "the overview does not tick tariff 1 on Monday to Friday"
grep -qE '^▒+│   T2                                                   √       √    │' "$work/out3" ||
  fail "the overview does not tick tariff 2 on Saturday and Sunday"
grep -qF 'Tariff to  edit [1..2] (ESC quits) >' "$work/out3" || fail "the overview's prompt is not for two tariffs"

if [ "$failures" -gt 0 ]; then
  echo "--- final screen:"; cat "$work/out"; echo "--- errors:"; cat "$work/err"
  echo "--- second run:"; cat "$work/out2"
  echo "--- third run:"; cat "$work/out3"
fi
finish "settings made in the configuration menus stored and used by the scan; nothing stored on no"
