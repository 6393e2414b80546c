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
#   start_shell [TERM]   a fresh bash (no start-up files, prompt "$ ", TERM screen unless given)
#                    in the session's 80x25 pane, and waits for its prompt; called again, it
#                    replaces the shell in the same pane and clears the last one's lines. Returns
#                    1 (after a fail) when the shell did not come up.
# Each wait captures the pane every 0.05 s, up to wait_seconds seconds (30 unless the script sets
# it), and returns 1 on the deadline with $work/screen holding the last capture. A failure (fail)
# prints that screen below its message.

. "$(dirname "${BASH_SOURCE[0]}")/prologue.sh"
need_tools tmux

session_name=$1
wait_seconds=${wait_seconds:-30}
socket="kavix-$session_name-$$"
# The server stays up until the end even when no session is left, so that a session made after
# another has ended never meets a server that is on its way out.
printf 'set -g status off\nset -g default-terminal screen\nset -g exit-empty off\n' > "$work/tmux.conf"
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

start_shell() {
  local shell="env TERM=${1:-screen} PS1='$ ' bash --norc --noprofile"
  if tm has-session -t "$session_name" 2>/dev/null; then
    tm respawn-pane -k -t "$session_name" "$shell" && tm clear-history -t "$session_name"
  else
    tm new-session -d -s "$session_name" -x 80 -y 25 "$shell"
  fi || { fail "tmux could not start the shell"; return 1; }
  wait_for -x '\$' || { fail "the shell did not start"; return 1; }
}
