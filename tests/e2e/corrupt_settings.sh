#!/usr/bin/env bash
# The way out of a corrupt KAVIX.SYS. Unattended (/A) the run ends with status 78 and standard
# error says what to do: run kavix in a terminal, which offers to keep the damaged file aside as
# KAVIX.SYS.BAD and start from the defaults. Interactively the offer comes after the message:
# taken, the damaged bytes stand whole under KAVIX.SYS.BAD (or KAVIX.SYS.BAD2 when an earlier
# one is there, which keeps its bytes), KAVIX.SYS holds the defaults, the menus come up, and the
# next /A run scans; refused, nothing changes (errors.sh).
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"

node="$work/node"
new_node() {
  rm -rf "$node"
  mkdir "$node"
  cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/
  printf 'zarpo' | dd of="$node/KAVIX.SYS" bs=1 conv=notrunc 2>/dev/null
  cp "$node/KAVIX.SYS" "$work/damaged.sys"
}
run() {  # keys, arguments...
  local keys=$1
  shift
  printf '%b' "$keys" | (cd "$node" && FD="$node" timeout 60 "$binary" "$@") > "$work/out" 2> "$work/err"
  status=$?
}
# A failure shows the last run's screen and standard error.
show_on_fail() { echo "--- screen:"; cat "$work/out" 2>/dev/null; echo "--- errors:"; cat "$work/err" 2>/dev/null; }

label="automatic"
new_node
run "" /A
[ "$status" -eq 78 ] || fail "status $status, not 78"
grep -qF "kavix: KAVIX.SYS is corrupt (too short, or not a settings file): $node/KAVIX.SYS" "$work/err" ||
  fail "standard error does not name the file: $(cat "$work/err")"
grep -qF "run kavix once in a terminal, without /A: it offers to keep the damaged file aside as KAVIX.SYS.BAD and to start from the defaults" "$work/err" ||
  fail "standard error does not tell the way out: $(cat "$work/err")"
cmp -s "$node/KAVIX.SYS" "$work/damaged.sys" || fail "KAVIX.SYS was changed"
[ -e "$node/KAVIX.SYS.BAD" ] && fail "KAVIX.SYS.BAD was made unattended"

# English (/I), yes, then Quit from the main menu of the defaults.
label="interactive, the way out taken"
new_node
run "yq" /I
[ "$status" -eq 0 ] || fail "status $status, not 0 ($(cat "$work/err"))"
cmp -s "$node/KAVIX.SYS.BAD" "$work/damaged.sys" || fail "KAVIX.SYS.BAD does not hold the damaged bytes"
[ "$(head -c 5 "$node/KAVIX.SYS")" = "ZarPo" ] && [ "$(wc -c < "$node/KAVIX.SYS")" -eq 424 ] ||
  fail "KAVIX.SYS does not hold settings"
grep -qaF -- "-------- system's name ---------" "$node/KAVIX.SYS" || fail "KAVIX.SYS does not hold the defaults"
cmp -s "$node/KAVIX.INF" "$fixture/KAVIX.INF" || fail "KAVIX.INF was changed"
run "" /A
[ "$status" -eq 0 ] || fail "the next /A run: status $status ($(cat "$work/err"))"
ls "$node" | grep -qix 'costs.kvx' || fail "the next /A run wrote no costs report"

# Spanish (the start-up language), an earlier KAVIX.SYS.BAD there: the question names BAD2.
label="interactive, an earlier KAVIX.SYS.BAD kept"
new_node
printf 'the sysop keeps this' > "$node/KAVIX.SYS.BAD"
run "sq"
[ "$status" -eq 0 ] || fail "status $status, not 0 ($(cat "$work/err"))"
[ "$(cat "$node/KAVIX.SYS.BAD")" = "the sysop keeps this" ] || fail "the earlier KAVIX.SYS.BAD was changed"
cmp -s "$node/KAVIX.SYS.BAD2" "$work/damaged.sys" || fail "KAVIX.SYS.BAD2 does not hold the damaged bytes"

# The question itself, left unanswered: the input ends while it waits (66), nothing changed.
label="the question"
new_node
run "" /I
[ "$status" -eq 66 ] || fail "status $status, not 66 (the question did not wait)"
grep -qF "¡KAVIX.SYS corrupto!" "$work/out" || fail "the message is not on the screen"
grep -qF "Keep it as KAVIX.SYS.BAD and start from the defaults? [y/n]" "$work/out" || fail "the question is not on the screen"
cmp -s "$node/KAVIX.SYS" "$work/damaged.sys" || fail "KAVIX.SYS was changed before the answer"

finish "a corrupt KAVIX.SYS: the way out told unattended, taken interactively without losing a file"
