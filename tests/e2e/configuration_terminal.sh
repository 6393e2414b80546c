#!/usr/bin/env bash
# The tariff editor in a real terminal (tmux, 80 x 25): Configure, Tariffication, Number of
# Tariffs 2, Tariffs Definition; the overview, tariff 2's weekday list, Wednesday's hour editor
# with the cells labelled 00 and 23 flipped and saved; the overview ticks Wednesday; Store
# Configuration, yes; Quit. Each screen is captured and checked at its cells, and KAVIX.SYS must
# differ from the fixture's only in the tariff count and tariff 2's Wednesday entry.
. "$(dirname "$0")/support/tmux_session.sh" edit

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"
# The text of the captured screen at 1-based column and row, as many characters as asked.
at() { local line; line=$(sed -n "${2}p" "$work/screen"); printf '%s' "${line:$(($1 - 1)):$3}"; }
expect_at() {  # column, row, text
  local got
  got=$(at "$1" "$2" "${#3}")
  [ "$got" = "$3" ] || fail "at column $1, row $2: '$got', not '$3'"
}
shows_at() { [ "$(at "$1" "$2" "${#3}")" = "$3" ]; }  # column, row, text
keys() { local k; for k in "$@"; do tm send-keys -t edit "$k"; done; }

node="$work/node"
mkdir "$node"
cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/

start_shell || finish
tm send-keys -t edit "cd '$node' && FD='$node' '$binary'; echo \"status=\$?\"" Enter

label="menus"
wait_for -F "   Results   " || fail "the main menu did not show"
keys C
wait_for -F "Store Configuration" || fail "the configuration menu did not open"
keys Enter
wait_for -F "Number of Tariffs" || fail "the tariffs menu did not open"
keys N
wait_for -F " N. Tar. " || fail "the number-of-tariffs dialog did not open"
keys 2 Enter

label="overview"
keys T
if wait_for -F "Tariff to  edit [1..2] (ESC quits) >"; then
  expect_at 23 10 "╡ Tariffs Definition ╞"
  expect_at 6 11 " Tariff   Monday Tuesday Wednesday Thursday  Friday  Saturday Sunday"
  # The fixture's tariff 1 covers every hour of every day; tariff 2 has none yet.
  for column in 18 26 35 45 53 62 70; do
    expect_at "$column" 13 "√"
    expect_at "$column" 14 " "
  done
  expect_at 9 14 "T2"
else
  fail "the overview did not show"
fi

label="weekday list"
keys 2
if wait_for -F "┤ T2 ├"; then
  expect_at 39 11 "┤ T2 ├"
  expect_at 35 12 " 1-Monday"
  expect_at 35 14 " 3-Wednesday"
  expect_at 35 18 " 7-Sunday"
else
  fail "tariff 2's weekday list did not open"
fi

label="hour editor"
keys 3
if wait_for -F " 00  01  02  03"; then
  expect_at 11 12 "┌"
  expect_at 38 12 "┤ 3 ├"
  expect_at 16 13 " 00  01  02  03  04  05  06  07  08  09  10  11"
  expect_at 16 15 " 12  13  14  15  16  17  18  19  20  21  22  23"
  expect_at 27 18 " SAVE              ESCAPE"
  expect_at 18 14 " "
  # Right to 00, flip (on to 01); Left past 00, ESCAPE and SAVE to 23, flip (on to SAVE).
  keys Right Enter Left Left Left Left Enter
  wait_screen shows_at 62 16 "*" || fail "the cell labelled 23 was not flipped"
  expect_at 18 14 "*"
  expect_at 22 14 " "
  expect_at 58 16 " "
  expect_at 62 16 "*"
  # SAVE is now the current cell: 76h - 1Fh (white on blue) = 57h, light grey on magenta; the
  # SGR that the terminal gets just before it sets background 45.
  sgr=$'\e\\[([0-9;]*;)?45(;[0-9;]*)?m$'
  row=$(tm capture-pane -e -p -t edit | sed -n 18p)
  [[ "${row%% SAVE *}" =~ $sgr ]] || fail "SAVE is not shown on magenta as the current cell: $(printf '%s' "$row" | cat -v)"
  keys Enter
else
  fail "the hour editor did not open"
fi

label="back to the overview"
wait_gone -F " 00  01  02  03" || fail "the hour editor did not close after SAVE"
wait_for -F " 3-Wednesday" || fail "the weekday list did not come back after SAVE"
keys Escape
wait_screen shows_at 35 14 "√" || fail "the overview does not tick Wednesday of tariff 2"
expect_at 35 14 "√"
expect_at 26 14 " "
grep -qF "┤ T2 ├" "$work/screen" && fail "the weekday list is still shown"

label="store"
keys Escape
# The next key only once the overview is gone: an Esc and a letter that arrive together are
# read as Alt+letter.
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

# KAVIX.SYS: the fixture's bytes with the tariff count 2 (offset 171) and tariff 2's Wednesday
# entry (offset 172 + (7 + 2) x 4 = 208): the cells labelled 00 and 23 price hour indexes 24 and
# 23, the third mask byte's two lowest bits: 00h 00h 03h, marker 128.
cp "$fixture/KAVIX.SYS" "$work/expected.sys"
printf '\x02' | dd of="$work/expected.sys" bs=1 seek=171 conv=notrunc status=none
printf '\x00\x00\x03\x80' | dd of="$work/expected.sys" bs=1 seek=208 conv=notrunc status=none
label="file"
if ! cmp -s "$node/KAVIX.SYS" "$work/expected.sys"; then
  fail "KAVIX.SYS does not hold the edited tariff"
  cmp -l "$node/KAVIX.SYS" "$work/expected.sys" | head
fi
cmp -s "$node/FD.LOG" "$fixture/FD.LOG" || fail "the log was written"

finish "the tariff editor in a real terminal: overview, weekday list, hour editor, stored"
