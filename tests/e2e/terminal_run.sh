#!/usr/bin/env bash
# Kavix in a real terminal (tmux, 80 x 25): start, Results, Write on File, the key wait after the
# scan, the desktop back, Quit; the exit status is 0, the report is written, and the terminal is
# usable afterwards (same stty modes, the shell answers).
. "$(dirname "$0")/support/tmux_session.sh" run

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"

node="$work/node"
mkdir "$node"
cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/

start_shell || finish
tm send-keys -t run "cd '$node' && stty -g > '$work/before'; FD='$node' '$binary'; echo \"status=\$?\"; stty -g > '$work/after'" Enter

if wait_for -F "   Results   "; then
  tm send-keys -t run R
  wait_for -F "Write on File" || fail "the results menu did not open"
  tm send-keys -t run W
  if wait_for -F "Press any key to continue"; then
    grep -qF "│                 Total Charge                                          46.40 │" "$work/screen" ||
      fail "the totals are not on the scan's screen"
    tm send-keys -t run Space
    # The desktop is back under the main menu.
    wait_gone -F "Press any key to continue" || fail "the key wait did not end"
    wait_for -F "   Results   " || fail "the main menu did not come back"
    grep -qF "Step #2" "$work/screen" && fail "the scan's screen was not put away"
    sed -n 1p "$work/screen" | grep -q '^▒' || fail "the desktop is not back on row 1"
    tm send-keys -t run Q
  else
    fail "the scan did not end at the key wait"
  fi
else
  fail "the main menu did not show"
fi

wait_for -x 'status=0' || fail "the program did not end with status 0"
tm send-keys -t run "echo o''k" Enter
wait_for -x 'ok' || fail "the shell is not usable after the program"
if [ -s "$work/before" ] && [ -s "$work/after" ]; then
  cmp -s "$work/before" "$work/after" || fail "terminal modes not restored"
else
  fail "stty could not record the terminal modes"
fi
cmp -s "$node/COSTS.KVX" "$fixture/expected/COSTS.KVX" || fail "the costs report differs from the expected one"

finish "a run in a real terminal: results to file, key wait, quit, terminal usable"
