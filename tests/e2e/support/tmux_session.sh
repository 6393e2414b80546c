# For the end-to-end scripts that drive a program in a real terminal: a tmux server of the
# script's own. Source it (instead of prologue.sh, which it brings) with the name of the tmux
# session, which is also the pane that the helpers read:
#   . "$(dirname "$0")/support/tmux_session.sh" NAME
#
# It skips the test (status 77) when tmux is missing, and gives, besides what prologue.sh gives:
#   tm ARG...        tmux on the script's own server (killed at the end), with UTF-8, no status
#                    line, and TERM screen inside
#   capture          the pane's text into $work/screen
#   wait_for GREP-ARG...   waits until `grep GREP-ARG... $work/screen` finds a line of the pane
#   wait_gone GREP-ARG...  waits until it finds none (the screen that was there has gone)
#   wait_screen COMMAND [ARG...]   waits until COMMAND succeeds on a fresh capture
# Each wait captures the pane every 0.05 s, up to wait_seconds seconds (30 unless the script sets
# it), and returns 1 on the deadline with $work/screen holding the last capture. A failure (fail)
# prints that screen below its message.

. "$(dirname "${BASH_SOURCE[0]}")/prologue.sh"
need_tools tmux

session_name=$1
wait_seconds=${wait_seconds:-30}
socket="kavix-$session_name-$$"
printf 'set -g status off\nset -g default-terminal screen\n' > "$work/tmux.conf"
tm() { tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }
at_exit 'tm kill-server >/dev/null 2>&1'

show_on_fail() {
  echo "--- screen:"
  cat "$work/screen" 2>/dev/null
  echo "---"
}
capture() { tm capture-pane -p -t "$session_name" > "$work/screen" 2>/dev/null; }
_captured() { capture && "$@"; }
wait_screen() { wait_until "$wait_seconds" _captured "$@"; }
_shows() { grep -q "$@" "$work/screen"; }
_shows_none() { ! grep -q "$@" "$work/screen"; }
wait_for() { wait_screen _shows "$@"; }
wait_gone() { wait_screen _shows_none "$@"; }
