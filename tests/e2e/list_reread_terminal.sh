#!/usr/bin/env bash
# An entry added to KAVIX.CFG by hand while the menus are open prices the next scan's call, in a
# real terminal (tmux, 80 x 25): the list is read again at the start of every scan, so Step #1
# lists the new system (View Results pauses there), no unknown-destination question comes, and
# the screen and the costs report (Write on File) charge the call with the entry's figures.
#
# New Hand BBS: 3.00 initial, steps of 60 s under the fixture's one tariff (every hour); step
# price 5.00, 7 s to connect. The call lasts 01:00: (60 + 7) / 60 = 1.12 -> 2 steps,
# 3.00 + 2 x 5.00 = 13.00.
. "$(dirname "$0")/support/tmux_session.sh" reread

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"
crlf() { printf '%s\r\n' "$@"; }

node="$work/node"
mkdir "$node"
cp "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/
{
  crlf "----------  Mon 02 Jan 95, FrontDoor 2.12"
  crlf "+ 10:00:00  Calling 2:341/99, New Hand BBS" "  10:00:20  Connect 14400" \
       "+ 10:00:22  2:341/99, New Hand BBS" "\$ 10:01:22  Summary To 2:341/99, 01:00, 0 files"
} > "$node/FD.LOG"

start_shell || finish
tm send-keys -t reread "cd '$node' && FD='$node' '$binary'; echo \"status=\$?\"" Enter

label="menus"
wait_for -F "   Results   " || fail "the main menu did not show"
# The list as read at start-up lacks the system; the sysop adds it while the menus are open.
crlf "%New_Hand_BBS  3.00  60" >> "$node/KAVIX.CFG"

# View Results first: it pauses after Step #1, whose list of destinations must show the new one.
label="view results"
tm send-keys -t reread R
wait_for -F "View Results" || fail "the results menu did not open"
tm send-keys -t reread V
if wait_for -F "Press ENTER"; then
  grep -qE "System  Nº  6: New Hand BBS" "$work/screen" || fail "Step #1 does not list the new entry"
  tm send-keys -t reread Enter
  if wait_for -F "Press any key to continue"; then
    grep -qF "W A R N I N G" "$work/screen" && fail "the unknown-destination question came"
    grep -qE '02 Jan 10:00:00  2:341/99 .* 13\.00' "$work/screen" || fail "the call is not charged 13.00 on the screen"
    tm send-keys -t reread Enter
  else
    fail "the scan did not end"
  fi
else
  fail "Step #1 did not pause"
fi

label="write on file"
wait_for -F "   Results   " || fail "the main menu did not come back"
tm send-keys -t reread R
wait_for -F "Write on File" || fail "the results menu did not open"
tm send-keys -t reread W
if wait_for -F "Press any key to continue"; then
  tm send-keys -t reread Enter
else
  fail "the scan did not end"
fi

label="quit"
wait_for -F "   Results   " || fail "the main menu did not come back"
tm send-keys -t reread Q
wait_for -x 'status=0' || fail "the program did not end with status 0"
report=$(find "$node" -maxdepth 1 -iname costs.kvx | head -n 1)
grep -qaE '^02 Jan 10:00:00  2:341/99 .* 13\.00'$'\r''$' "$report" || fail "the costs report does not charge the call 13.00"
[ "$(grep -ac 'New_Hand_BBS' "$node/KAVIX.CFG")" -eq 1 ] || fail "the list gained another entry for the system"

finish "an entry added by hand while the menus are open prices the next scan's call"
