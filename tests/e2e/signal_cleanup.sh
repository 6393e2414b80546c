#!/usr/bin/env bash
# SIGTERM or SIGHUP while `kavix /A` scans a large log leaves no temporary file behind (the
# costs report is written to a temporary file, unnamed where the file system allows, until it is
# complete), and the last complete report stays as it was. Each signal is sent a few times, at
# different moments after the scan has begun.
set -u

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
label=""
fail() {
  echo "FAIL [$label]: $*"
  failures=$((failures + 1))
}

# A log of some 40 MB: a block of days of calls to a listed system, repeated.
. "$(dirname "$0")/support/calls_log.sh"
write_calls_log "$work/FD.LOG" 600

node="$work/node"
new_node() {
  rm -rf "$node"
  mkdir "$node"
  cp "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/
  ln "$work/FD.LOG" "$node/FD.LOG" 2>/dev/null || cp "$work/FD.LOG" "$node/FD.LOG"
  printf 'the report of the last good run\r\n' > "$node/COSTS.KVX"
}

# One run to its end first: the files a complete run leaves, and how its costs report ends.
new_node
(cd "$node" && FD="$node" "$binary" /A) > /dev/null 2>&1 < /dev/null
complete_files=$(cd "$node" && ls | paste -sd'|')
complete_tail=$(tail -c 400 "$node/COSTS.KVX" | od -An -c)

signalled=0
for signal in TERM HUP; do
  for delay in 0 0.02 0.1 0.3; do
    label="SIG$signal after ${delay}s"
    new_node
    log_size=$(stat -c %s "$node/FD.LOG")
    (cd "$node" && FD="$node" exec "$binary" /A) > "$work/out" 2> "$work/err" < /dev/null &
    pid=$!
    # The scan has begun once its start lines stand at the end of the log (the log is shared by
    # the runs, so it must also have grown).
    for _ in $(seq 1 1000); do
      [ "$(stat -c %s "$node/FD.LOG")" -gt "$log_size" ] && tail -c 100 "$node/FD.LOG" | grep -qa "scanning" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.01
    done
    sleep "$delay"
    kill -s "$signal" "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    if [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || [ "$status" -eq 0 ]; then
      [ "$status" -eq 0 ] || signalled=$((signalled + 1))
      # Only files that a complete run leaves: no temporary file of any report.
      leftovers=$(cd "$node" && ls | grep -Ev "^($complete_files)\$")
      [ -z "$leftovers" ] || fail "left behind: $leftovers"
      # The costs report is the last good one, or a whole new one (a signal that comes after the
      # report was completed ends the later steps), never a part of one.
      if [ "$(cat "$node/COSTS.KVX")" != $'the report of the last good run\r' ] &&
         [ "$(tail -c 400 "$node/COSTS.KVX" | od -An -c)" != "$complete_tail" ]; then
        fail "the costs report is neither the last good one nor a complete one"
      fi
    else
      fail "status $status (stderr: $(cat "$work/err"))"
    fi
  done
done
[ "$signalled" -gt 0 ] || fail "no run was still scanning when its signal came: the log is too short to show anything"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "ok: SIGTERM and SIGHUP during a scan leave no temporary file ($signalled of 8 runs ended by the signal)"
