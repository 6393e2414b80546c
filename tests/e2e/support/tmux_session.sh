# Shared by the end-to-end scripts that drive the program in a real terminal. Source it with the
# name of the tmux session (also the pane the helpers read):
#   . "$(dirname "$0")/support/tmux_session.sh" NAME
# It skips the test (exit 77, which ctest reports as skipped) when tmux is missing, and sets up: $work (a scratch directory,
# removed at the end), tm (tmux on a server of this test's own, killed at the end), capture (the
# pane into $work/screen), fail (counts a failure in $failures, prints the message labelled with
# $label and the screen), and wait_for (waits up to about 15 seconds until `grep "$@"` finds a
# line of the pane).

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: missing tool: tmux (./install-deps.sh --tests installs it)"
  exit 77
fi

session_name=$1
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
socket="kavix-$session_name-$$"
printf 'set -g status off\nset -g default-terminal screen\n' > "$work/tmux.conf"
tm() { tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
label=""
capture() { tm capture-pane -p -t "$session_name" > "$work/screen" 2>/dev/null; }
fail() {
  echo "FAIL${label:+ [$label]}: $*"
  echo "--- screen:"
  cat "$work/screen"
  echo "---"
  failures=$((failures + 1))
}
wait_for() {
  for _ in $(seq 1 150); do
    capture
    grep -q "$@" "$work/screen" && return 0
    sleep 0.1
  done
  return 1
}
