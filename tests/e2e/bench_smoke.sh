#!/usr/bin/env bash
# The benchmark command works from a fresh build: bench/run.sh on a 1 MB log, one run per figure,
# prints its table (kavix /A, wc -l and cat for the size, and the terminal run in tmux). Only the
# shape of the table is checked, never a time.
. "$(dirname "$0")/support/prologue.sh"
need_tools tmux /usr/bin/time

source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
build_dir="${KAVIX_BUILD_DIR:?KAVIX_BUILD_DIR is not set}"

KAVIX_BENCH_DIR="$work/nodes" KAVIX_BUILD_DIR="$build_dir" KAVIX_BENCH_RUNS=1 \
  bash "$source_dir/bench/run.sh" 1 > "$work/table" 2>&1
status=$?
cat "$work/table"
[ "$status" = 0 ] || fail "bench/run.sh ended with status $status"

number='[0-9]+\.[0-9]+'
grep -Eq "^ +size +command +wall s +cpu s +MB/s +x wc -l +peak RSS" "$work/table" || fail "no table heading"
for command in "kavix /A" "wc -l" "cat >/dev/null"; do
  grep -Eq "^ +1 MB  $command +$number +$number +$number +$number +$number MB" "$work/table" ||
    fail "no row for '$command' with wall and processor time, MB/s, ratio and peak memory"
done
grep -Eq "^ +1 MB  kavix /A, tmux 80x25 +$number .* x headless $number" "$work/table" ||
  fail "no row for the terminal run with its ratio to the headless one"
# The generated node: a log of about 1 MB with calls, and the scan's reports beside it.
node=$(ls -d "$work"/nodes/node-1-* 2>/dev/null | head -n 1)
[ -n "$node" ] || fail "no node was generated"
if [ -n "$node" ]; then
  size=$(stat -c %s "$node/FD.LOG")
  [ "$size" -ge 1048576 ] && [ "$size" -lt 2097152 ] || fail "the log has $size bytes, not about 1 MB"
  grep -q "Calling" "$node/FD.LOG" || fail "the log has no calls"
  grep -q "Total Charge" "$node/COSTS.KVX" || fail "the scan wrote no costs report"
fi
finish "the benchmark's table for a 1 MB log"
