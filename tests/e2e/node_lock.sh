#!/usr/bin/env bash
# One scan at a time per node directory. A second `kavix /A` while a first one scans (stopped in
# the middle of its scan here, holding the node's lock) waits, then ends with 75 and a message on
# standard error, having written nothing; the wait is shortened for the test with KAVIX_LOCK_WAIT.
# The first then finishes as usual. The menus' scan says the same on the screen. Two `/A` started
# at once on one directory, 20 times, leave the history files and reports of two runs one after
# the other.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"
first=""
at_exit '[ -n "$first" ] && kill -KILL "$first" 2>/dev/null'
node="$work/node"

# The fixture's log followed by `n` blocks of days of calls to a listed system.
. "$(dirname "$0")/support/calls_log.sh"
make_log() {
  write_calls_log "$1.calls" "$2" Wed Feb
  cat "$fixture/FD.LOG" "$1.calls" > "$1"
  rm -f "$1.calls"
}
new_node() {
  rm -rf "$node"
  mkdir "$node"
  cp "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/
  cp "$1" "$node/FD.LOG"
}
run_in() {  # directory, keys, arguments...
  local dir=$1 keys=$2
  shift 2
  printf '%s' "$keys" | (cd "$dir" && FD="$dir" KAVIX_LOCK_WAIT=1 timeout 60 "$binary" "$@") > "$work/out" 2> "$work/err"
  status=$?
}

# ---- A second run while a first holds the lock ----
# (Some 160 MB: a scan of 40 MB takes a tenth of a second, short enough to end before the stop on
# a loaded machine.)
make_log "$work/big.log" 2400
label="a second /A while a first scans"
new_node "$work/big.log"
size=$(stat -c %s "$node/FD.LOG")
(cd "$node" && FD="$node" exec "$binary" /A) > "$work/first.out" 2> "$work/first.err" < /dev/null &
first=$!
# The scan has begun once its start lines stand at the end of the log.
scan_begun() {
  { [ "$(stat -c %s "$node/FD.LOG")" -gt "$size" ] && tail -c 100 "$node/FD.LOG" | grep -qa "scanning"; } ||
    ! kill -0 "$first" 2>/dev/null
}
wait_until 60 scan_begun || fail "the first scan did not begin within 60 s"
kill -STOP "$first"
if [ "$(cat "$node/FILEI.KVX" 2>/dev/null)" != "" ]; then
  fail "the first run had finished before it could be stopped: the log is too short"
fi
(cd "$node" && ls -A | sort > "$work/before" && md5sum * > "$work/sums")
run_in "$node" "" /A
[ "$status" -eq 75 ] || fail "status $status, not 75 (stderr: $(cat "$work/err"))"
grep -qxF "kavix: another kavix scan of this node is running: the directory $node stayed locked for 1 seconds; try again later" "$work/err" ||
  fail "standard error: $(cat "$work/err")"
(cd "$node" && ls -A | sort | cmp -s - "$work/before" && md5sum -c --quiet "$work/sums") ||
  fail "the second run wrote into the node"

label="the menus' scan while a first scans"
# Results, Write on File; the keyboard input ends at the key the message waits for.
run_in "$node" "RW"
grep -qF "Another Kavix scan of this node is running: try again later." "$work/out" ||
  fail "the screen does not say it: $(grep -a 'Kavix' "$work/out" | head -3)"
(cd "$node" && ls -A | sort | cmp -s - "$work/before" && md5sum -c --quiet "$work/sums") ||
  fail "the menus' scan wrote into the node"

label="the first run, let go"
kill -CONT "$first"
wait "$first"
status=$?
first=""
[ "$status" -eq 0 ] || fail "the first run ended with $status: $(cat "$work/first.err")"
grep -qaF "Total Charge" "$node/COSTS.KVX" || fail "the first run's costs report is not complete"

# ---- Two runs at once, 20 times ----
make_log "$work/medium.log" 40
label="two runs one after the other"
new_node "$work/medium.log"
run_in "$node" "" /A
[ "$status" -eq 0 ] || fail "status $status: $(cat "$work/err")"
run_in "$node" "" /A
[ "$status" -eq 0 ] || fail "status $status: $(cat "$work/err")"
mkdir "$work/sequential"
cp "$node"/KAVIXi.HIS "$node"/KAVIXo.HIS "$node"/COSTS.KVX "$node"/FILEO.KVX "$node"/FILEI.KVX "$work/sequential"/
[ "$(wc -c < "$work/sequential/KAVIXo.HIS")" -gt 46 ] || fail "the history holds no record"

for trial in $(seq 1 20); do
  label="two runs at once, trial $trial"
  new_node "$work/medium.log"
  (cd "$node" && FD="$node" timeout 120 "$binary" /A) > /dev/null 2> "$work/a.err" < /dev/null &
  a=$!
  (cd "$node" && FD="$node" timeout 120 "$binary" /A) > /dev/null 2> "$work/b.err" < /dev/null &
  b=$!
  wait "$a"
  status_a=$?
  wait "$b"
  status_b=$?
  [ "$status_a" -eq 0 ] && [ "$status_b" -eq 0 ] ||
    fail "statuses $status_a and $status_b: $(cat "$work/a.err" "$work/b.err")"
  for f in KAVIXi.HIS KAVIXo.HIS COSTS.KVX FILEO.KVX FILEI.KVX; do
    cmp -s "$node/$f" "$work/sequential/$f" || fail "$f differs from two runs one after the other"
  done
  [ "$(grep -ac 'processing log file' "$node/FD.LOG")" -eq 2 ] || fail "the log does not hold two scans"
done

finish "a second scan waits, then ends with 75 and writes nothing; two runs at once give the files of two in a row"
