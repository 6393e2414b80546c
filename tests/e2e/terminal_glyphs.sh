#!/usr/bin/env bash
# The terminal renderer in a real terminal (tmux), with TERM screen, tmux-256color and
# xterm-256color: CP437 box characters, shades and accented letters arrive as the right Unicode
# characters, the Up arrow and Alt+X arrive as readKey codes 372 and 345, and when the program
# ends the terminal is as it was (same stty modes, the shell prompt usable).
. "$(dirname "$0")/support/tmux_session.sh" glyphs

terms=(screen tmux-256color xterm-256color)
for term in "${terms[@]}"; do
  infocmp "$term" >/dev/null 2>&1 ||
    skip "missing tool: the terminfo entry $term (./install-deps.sh --tests installs ncurses-term)"
done
program="${KAVIX_BUILD_DIR:?KAVIX_BUILD_DIR is not set}/tests/terminal_glyphs"
[ -x "$program" ] || { fail "$program has not been built"; finish; }

for term in "${terms[@]}"; do
  label=$term
  rm -f "$work/before" "$work/after"
  start_shell "$term" || continue
  size=$(tm display-message -p -t glyphs '#{pane_width}x#{pane_height}')
  [ "$size" = "80x25" ] || fail "the pane is $size, not 80x25"

  tm send-keys -t glyphs "stty -g > '$work/before'; '$program'; echo \"status=\$?\"; stty -g > '$work/after'" Enter
  if wait_for -F '┌─┐│└┘╔═╗'; then
    grep -qF '▒▒▒ ¡ñáéü ☺ √' "$work/screen" || fail "shade, accented letters or pictures missing"
    sed -n 25p "$work/screen" | grep -q '√$' || fail "the bottom-right cell is not √"
    grep -q '[[:cntrl:]]' "$work/screen" && fail "control characters on the screen"
  else
    fail "the box characters never showed"
  fi

  tm send-keys -t glyphs Up
  tm send-keys -t glyphs M-x
  wait_for -F 'Keys: 372 345' || fail "the codes of Up and Alt+X are not 372 and 345"

  tm send-keys -t glyphs Enter
  wait_for -x 'status=0' || fail "the program did not end with status 0"
  tm send-keys -t glyphs "echo o''k" Enter
  wait_for -x 'ok' || fail "the shell prompt is not usable after the program"
  if [ -s "$work/before" ] && [ -s "$work/after" ]; then
    cmp -s "$work/before" "$work/after" || fail "terminal modes not restored: $(cat "$work/before") -> $(cat "$work/after")"
  else
    fail "stty could not record the terminal modes"
  fi
done

finish "glyphs, keys and terminal restore under screen, tmux-256color and xterm-256color"
