#!/usr/bin/env bash
# The hour editor's labels name the hours its cells price, in a real terminal (tmux, 80 x 25).
#
# Tariff 1 prices Monday 09:00 to 20:59 (hour indexes 9 to 20 of its mask: 00h FFh F0h). Its
# Monday editor must show a star under each of the labels 09 to 20 and under no other. A call on
# Monday at 08:30 is first priced with no tariff (the initial charge alone); a star set under
# "08" and stored makes the next scan price it with tariff 1, and the mask gains index 8 (the
# first byte's bottom bit): 01h FFh F0h.
#
# The Big BBS: 10.00 initial, steps of 30 s under tariff 1; step price 5.00, 7 s to connect.
# The call lasts 01:00: (60 + 7) / 30 = 2.23 -> 3 steps, 10.00 + 3 x 5.00 = 25.00.
. "$(dirname "$0")/support/tmux_session.sh" hours

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"
# The text of the captured screen at 1-based column and row, as many characters as asked.
at() { local line; line=$(sed -n "${2}p" "$work/screen"); printf '%s' "${line:$(($1 - 1)):$3}"; }
shows_at() { [ "$(at "$1" "$2" "${#3}")" = "$3" ]; }  # column, row, text
keys() { local k; for k in "$@"; do tm send-keys -t hours "$k"; done; }
crlf() { printf '%s\r\n' "$@"; }

node="$work/node"
mkdir "$node"
cp "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/
# Tariff 1 on Monday (offset 172): indexes 9 to 20.
printf '\x00\xff\xf0\x80' | dd of="$node/KAVIX.SYS" bs=1 seek=172 conv=notrunc status=none
{
  crlf "----------  Mon 02 Jan 95, FrontDoor 2.12"
  crlf "+ 08:30:00  Calling 2:341/14, The Big BBS" "  08:30:20  Connect 14400" \
       "+ 08:30:22  2:341/14, The Big BBS" "\$ 08:31:22  Summary To 2:341/14, 01:00, 0 files"
} > "$node/FD.LOG"

# A file of the node, whatever the case of its name (the fixture's settings name the reports in
# capitals).
named() { find "$node" -maxdepth 1 -iname "$1" | head -n 1; }
# The call's row of the export: tariff and charge.
priced() { grep -a -- '-01-02T08:30:00,' "$(named Costs.CSV)" | tr -d '\r' | cut -d, -f8,9; }
scan() {
  (cd "$node" && FD="$node" timeout 60 "$binary" /A) > "$work/scan.out" 2> "$work/scan.err" ||
    fail "the scan ended with status $? ($(cat "$work/scan.err"))"
}

label="before"
scan
[ "$(priced)" = "0,10.00" ] || fail "the 08:30 call before the edit: '$(priced)', not no tariff and 10.00"

start_shell || finish
tm send-keys -t hours "cd '$node' && FD='$node' '$binary'; echo \"status=\$?\"" Enter

label="menus"
wait_for -F "   Results   " || fail "the main menu did not show"
keys C
wait_for -F "Store Configuration" || fail "the configuration menu did not open"
keys Enter
wait_for -F "Tariffs Definition" || fail "the tariffs menu did not open"
keys T
wait_for -F "Tariff to  edit [1..1] (ESC quits) >" || fail "the overview did not show"
keys 1
wait_for -F " 1-Monday" || fail "tariff 1's weekday list did not open"

label="Monday's hours"
keys 1
if wait_for -F " 00  01  02  03"; then
  # The cell labelled HH: column 18 + 4 x (HH mod 12), row 14 for 00 to 11, 16 for 12 to 23.
  for hour in $(seq 0 23); do
    column=$((18 + 4 * (hour % 12)))
    row=$((hour < 12 ? 14 : 16))
    label_text=$(at $((column - 1)) $((row - 1)) 2)
    [ "$label_text" = "$(printf '%02d' "$hour")" ] || fail "the label above column $column, row $row is '$label_text'"
    want=" "
    [ "$hour" -ge 9 ] && [ "$hour" -le 20 ] && want="*"
    [ "$(at "$column" "$row" 1)" = "$want" ] || fail "under $(printf '%02d' "$hour"): '$(at "$column" "$row" 1)', not '$want'"
  done
  # From ESCAPE on 9 cells to the one labelled 08, flip (on to 09), on 15 cells to SAVE.
  for _ in $(seq 1 9); do keys Right; done
  keys Enter
  wait_screen shows_at 50 14 "*" || fail "no star under 08 after the flip"
  for _ in $(seq 1 15); do keys Right; done
  keys Enter
else
  fail "Monday's hour editor did not open"
fi

label="store"
wait_gone -F " 00  01  02  03" || fail "the hour editor did not close after SAVE"
wait_for -F " 1-Monday" || fail "the weekday list did not come back after SAVE"
keys Escape
# The next key only once the list is gone: an Esc and a key that arrive together are read as
# one Alt key.
wait_gone -F " 1-Monday" || fail "the weekday list did not close"
keys Escape
wait_gone -F "Tariff to  edit" || fail "the overview did not close"
wait_for -F " Seconds to CONNECT" || fail "the tariffs menu did not come back"
keys R
wait_for -F "Store Configuration" || fail "the configuration menu did not come back"
keys Down Down Down Enter
wait_for -F "Save changes [y/n]?" || fail "the save question did not come"
keys y
wait_for -F "   Results   " || fail "the main menu of the next cycle did not show"
keys Q
wait_for -x 'status=0' || fail "the program did not end with status 0"

label="after"
mask=$(od -An -tx1 -j172 -N4 "$node/KAVIX.SYS" | tr -d ' \n')
[ "$mask" = "01fff080" ] || fail "tariff 1's Monday entry is $mask, not 01fff080"
scan
[ "$(priced)" = "1,25.00" ] || fail "the 08:30 call after the edit: '$(priced)', not tariff 1 and 25.00"
grep -qaE '^02 Jan 08:30:00 .* 25\.00'$'\r''$' "$(named Costs.KVX)" || fail "the costs report does not charge 25.00"

finish "the hour editor's labels name the hours they price"
