#!/usr/bin/env bash
# What the program leaves on the screen stays in the terminal after it ends (tmux, 80 x 25): each
# case runs kavix from a shell, waits for the shell to print the exit status, and only then looks
# at the terminal (its normal screen and scroll-back). Shown there, in colour: the missing-log
# message, "¡KAVIX.SYS corrupto!", the "KAVIX.SYS not found!" box of the tariff reload, the
# credits after Quit, the totals and banner of an automatic run, and the screen of a run ended by
# a fatal I/O error with the message below it. Also: standard input closed
# (`<&-`) in interactive and automatic mode, and TERM unset, empty, unknown or dumb, where the
# program says once on standard error which description it draws with, and the menus work.
. "$(dirname "$0")/support/tmux_session.sh" final

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"

node="$work/node"
new_node() {
  rm -rf "$node"
  mkdir "$node"
  cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/
}

# The whole terminal after the program: scroll-back and screen, as text ($work/all) and with
# the colours as escape sequences ($work/colours).
capture_all() {
  tm capture-pane -p -J -S -200 -t final > "$work/all" 2>/dev/null
  tm capture-pane -p -J -e -S -200 -t final > "$work/colours" 2>/dev/null
}
shows() { grep -qF -- "$1" "$work/all" || fail "after the end, the terminal does not show '$1'"; }
# `text` on a line that carries colour: an escape sequence that sets a colour or bold.
shows_coloured() {
  grep -F -- "$1" "$work/colours" | grep -qE $'\e\\[[0-9;]*(3[0-7]|4[0-7]|1)m' ||
    fail "'$1' is not shown in colour after the end"
}

# Starts a fresh shell in the node and runs `command` there; the shell prints "status=N" after it.
start() {
  label=$1
  start_shell || return 1
  tm send-keys -t final "cd '$node' && $2; echo \"status=\$?\"" Enter
}
# Waits for the shell's status line after the program, then captures everything.
ended_with() {
  if ! wait_for -x "status=$1"; then
    capture_all
    fail "the program did not end with status $1: $(grep '^status=' "$work/all")"
    return 1
  fi
  capture_all
  # The shell answers below what the program left.
  tm send-keys -t final "echo o''k" Enter
  wait_for -x 'ok' || fail "the shell is not usable after the program"
}

new_node
rm "$node/FD.LOG"
start "missing log" "FD='$node' '$binary' /A"
if ended_with 66; then
  shows "The FD LOG file FD.LOG has not been found!!"
  shows "Program aborted!"
  shows_coloured "Program aborted!"
  # Standard error (unattended, the message is said there too) comes below the message, on the
  # row after the program's cursor.
  grep -A2 -F 'Program aborted!' "$work/all" | tail -1 | grep -qF "kavix: the mailer log was not found:" ||
    fail "standard error does not follow on the row after the program's cursor"
fi

new_node
printf 'zarpo' | dd of="$node/KAVIX.SYS" bs=1 conv=notrunc 2>/dev/null
start "corrupt KAVIX.SYS" "FD='$node' '$binary'"
# The way out is offered (keep the file aside, start from the defaults); refused, the message stays.
wait_for -F "KAVIX.SYS.BAD" && tm send-keys -t final n
ended_with 0 && shows "¡KAVIX.SYS corrupto!"

new_node
start "credits after Quit" "FD='$node' '$binary'"
if wait_for -F "Quit to DOS"; then
  tm send-keys -t final Q
  if ended_with 0; then
    shows "FrontDoor is a registered trademark of its owner."
    shows "(c) 2026 the Kavix developers"
    shows_coloured "FrontDoor is a registered trademark of its owner."
    # The dimmed desktop keeps its colour: green on black (the terminal sends a colour only where
    # it changes, so it stands before the first shade).
    grep -m1 -F '▒' "$work/colours" | grep -qE $'\e\\[[0-9;]*32m(\e\\[[0-9;]*m)*▒' || fail "the desktop lost its colours"
  fi
else
  fail "the main menu did not show"
fi

new_node
start "tariff reload without KAVIX.SYS" "FD='$node' '$binary'"
if wait_for -F "Quit to DOS"; then
  rm "$node/KAVIX.SYS"
  tm send-keys -t final R
  wait_for -F "Write on File" || fail "the results menu did not open"
  tm send-keys -t final W
  ended_with 0 && shows "KAVIX.SYS not found!"
else
  fail "the main menu did not show"
fi

new_node
start "automatic run" "FD='$node' '$binary' /A"
if ended_with 0; then
  shows "│                 Total Charge                                          46.40 │"
  shows "          Barcelona'92                                 Expo'92 Sevilla"
  shows_coloured "Total Charge"
fi

# A fatal I/O error: the screen as it was when the error came, then the message below it.
new_node
head -c 40 /dev/zero | dd of="$node/KAVIX.SYS" bs=1 seek=39 conv=notrunc 2>/dev/null
printf 'NODIR\\COSTS.KVX' | dd of="$node/KAVIX.SYS" bs=1 seek=39 conv=notrunc 2>/dev/null
start "fatal I/O error" "FD='$node' '$binary' /A"
if ended_with 2; then
  # The report is created first of all, so the shaded desktop is what the screen holds.
  shows "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒"
  shows "I/O error 2: creating $node/NODIR/COSTS.KVX: No such file or directory"
  [ "$(grep -n '▒▒▒▒' "$work/all" | tail -1 | cut -d: -f1)" -lt "$(grep -n 'I/O error 2' "$work/all" | cut -d: -f1)" ] ||
    fail "the message is not below the final screen"
fi

new_node
start "standard input closed, interactive" "FD='$node' '$binary' <&-"
ended_with 66 && shows "kavix: keyboard input ended"

new_node
start "standard input closed, automatic" "FD='$node' '$binary' /A <&-"
ended_with 0 && shows "Expo'92 Sevilla"
cmp -s "$node/COSTS.KVX" "$fixture/expected/COSTS.KVX" || fail "the costs report differs from the expected one"

# TERM that curses cannot draw with: the program draws with a description of its own choice.
for term_case in "unset:env -u TERM" "empty:env TERM=" "unknown:env TERM=no-such-terminal" "dumb:env TERM=dumb"; do
  new_node
  start "TERM ${term_case%%:*}" "${term_case#*:} FD='$node' '$binary'"
  if wait_for -F "Quit to DOS"; then
    # Keys arrive one at a time, unechoed: R opens the results menu at once, M goes back.
    tm send-keys -t final R
    wait_for -F "Write on File" || fail "a key did not reach the program"
    tm send-keys -t final M
    wait_gone -F "Write on File" || fail "the results menu did not close"
    tm send-keys -t final Q
    if ended_with 0; then
      shows "FrontDoor is a registered trademark of its owner."
      [ "$(grep -c 'kavix: TERM.*drawing for a VT100-compatible terminal' "$work/all")" -eq 1 ] ||
        fail "standard error does not say once which description is used"
    fi
  else
    capture_all
    fail "the main menu did not show"
    cat "$work/all"
  fi
done

finish "the final screen stays in the terminal: missing log, corrupt settings, reload box, credits, automatic run; closed standard input; TERM unset, empty, unknown, dumb"
