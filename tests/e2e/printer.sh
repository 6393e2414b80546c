#!/usr/bin/env bash
# Printing through the print spooler: a fake `lp` on the PATH keeps what it is given. In one
# execution the results go first to a file and then to the printer: the printer run still prints
# (the costs report, banner included, then the outbound calls report, each as a job of its own),
# while the inbound calls report goes to its file.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"
expected="$fixture/expected"

mkdir "$work/bin" "$work/node"
cat > "$work/bin/lp" <<SCRIPT
#!/bin/sh
echo "job: \$*" >> "$work/jobs"
cat >> "$work/printed"
SCRIPT
chmod +x "$work/bin/lp"
cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$work/node"/

# Results, Write on File, a key; Results, Print Results, a key; Quit.
printf 'RW RP Q' | (cd "$work/node" && PATH="$work/bin:$PATH" FD="$work/node" "$binary") > "$work/out" 2> "$work/err"
status=$?
[ "$status" -eq 0 ] || fail "status $status: $(cat "$work/err")"

cmp -s "$work/node/COSTS.KVX" "$expected/COSTS.KVX" || fail "the file run's costs report differs"
if [ -f "$work/printed" ]; then
  cmp -s "$work/printed" <(cat "$expected/COSTS.KVX" "$expected/FILEO.KVX") || {
    fail "the printer did not get the costs report and then the outbound calls report"
    diff <(cat "$expected/COSTS.KVX" "$expected/FILEO.KVX" | cat -A) <(cat -A "$work/printed")
  }
else
  fail "nothing was printed"
fi
[ "$(cat "$work/jobs" 2>/dev/null)" = $'job: -s\njob: -s' ] || fail "the spooler's jobs: $(cat "$work/jobs" 2>/dev/null)"
cmp -s "$work/node/FILEI.KVX" "$expected/FILEI.KVX" || fail "the inbound calls report did not go to its file"
for name in Lpt1 LPT1 lpt1; do
  [ -e "$work/node/$name" ] && fail "a file named $name was written"
done

finish "a printer run after a file run prints the costs and outbound calls reports"
