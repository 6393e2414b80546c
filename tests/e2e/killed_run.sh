#!/usr/bin/env bash
# A run killed with SIGKILL in the middle of its scan (the OOM killer, `timeout -s KILL`, a
# container stop) runs no handler of its own; whatever it leaves, the next run leaves no temporary
# file in the node. The reports are written to unnamed temporary files where the file system
# allows, so the kill leaves none at all; temporary files of the program's pattern
# ("NAME.kavix-XXXXXX") that a killed writer left on a file system without unnamed files are
# removed by the next run, while one that a live writer holds (here a shell holding it with
# `flock`, as a writer does) is left alone. The killed run also held the node's lock: the next run is not kept
# waiting by it.
. "$(dirname "$0")/support/prologue.sh"
need_tools flock

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"
holder=""
at_exit 'touch "$work/release"; [ -n "$holder" ] && wait "$holder"'

# A log of some 160 MB: a block of days of calls to a listed system, repeated. (A scan of 40 MB
# took a tenth of a second: on a loaded machine every kill could come after the scan.)
. "$(dirname "$0")/support/calls_log.sh"
write_calls_log "$work/FD.LOG" 2400

node="$work/node"
new_node() {
  rm -rf "$node"
  mkdir "$node"
  cp "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$work/FD.LOG" "$node"/
  printf 'the report of the last good run\r\n' > "$node/COSTS.KVX"
}
listing() { (cd "$node" && ls -A | tr '\n' ' '); }
# The scan's start lines stand at the end of the log, which was `size` bytes long; or the program
# `pid` has ended.
scan_begun() {  # size, pid
  { [ "$(stat -c %s "$node/FD.LOG")" -gt "$1" ] && tail -c 100 "$node/FD.LOG" | grep -qa "scanning"; } ||
    ! kill -0 "$2" 2>/dev/null
}
temporaries() { (cd "$node" && ls -A | grep -F '.kavix-' | tr '\n' ' '); }
run() {
  (cd "$node" && FD="$node" KAVIX_LOCK_WAIT=5 timeout 60 "$binary" /A) > "$work/out" 2> "$work/err" < /dev/null
  status=$?
}

# The files a complete run leaves.
new_node
run
[ "$status" -eq 0 ] || fail "a complete run ended with $status: $(cat "$work/err")"
complete=$(listing)

# ---- SIGKILL in the middle of the scan, then a normal run ----
killed=0
for attempt in 1 2 3; do
  label="SIGKILL during the scan, attempt $attempt"
  new_node
  size=$(stat -c %s "$node/FD.LOG")
  (cd "$node" && FD="$node" exec "$binary" /A) > /dev/null 2>&1 < /dev/null &
  pid=$!
  # The scan has begun once its start lines stand at the end of the log.
  wait_until 60 scan_begun "$size" "$pid" || fail "the scan did not begin within 60 s"
  # Stopped first, so that the state in which the kill comes can be told: a scan in progress has
  # not put its costs report in place yet.
  kill -STOP "$pid" 2>/dev/null
  [ "$(cat "$node/COSTS.KVX")" = $'the report of the last good run\r' ] && kill -0 "$pid" 2>/dev/null &&
    killed=$((killed + 1))
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -z "$(temporaries)" ] || echo "note: the killed run left $(temporaries)(a file system without unnamed files)"
  [ "$(cat "$node/COSTS.KVX")" = $'the report of the last good run\r' ] ||
    [ "$(head -c 2 "$node/COSTS.KVX" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    fail "the costs report is neither the last good one nor a complete one"
  run
  [ "$status" -eq 0 ] || fail "the next run ended with $status: $(cat "$work/err")"
  [ -z "$(temporaries)" ] || fail "temporary files left after the next run: $(temporaries)"
  [ "$(listing)" = "$complete" ] || fail "the node holds '$(listing)', not what a complete run leaves: '$complete'"
done
label="SIGKILL during the scan"
[ "$killed" -gt 0 ] || fail "no kill came while the scan was running: the log is too short to show anything"

# ---- Stale temporary files of killed writers, and a live writer's ----
label="temporary files of writers that are gone, and of one alive"
new_node
for name in COSTS.KVX.kavix-AbC123 MONTHLY.KVX.kavix-Zz9y8X COSTS.CSV.kavix-000000 KAVIX.SYS.kavix-q1W2e3; do
  printf 'part of a file that never got its name' > "$node/$name"
done
# Not the program's pattern: left alone.
printf 'the sysop'"'"'s own' > "$node/COSTS.KVX.kavix-notes"
printf 'the sysop'"'"'s own' > "$node/COSTS.KVX.Xa8f2Q"
printf 'being written' > "$node/FILEO.KVX.kavix-live01"
# The writer: the file open and locked until it is told to let go (at most a minute).
(
  exec 9<> "$node/FILEO.KVX.kavix-live01"
  flock -x 9 && touch "$work/holding"
  wait_until 60 test -e "$work/release"
) > /dev/null 2>&1 &
holder=$!
wait_until 30 test -e "$work/holding" || fail "flock did not take the file"
run
[ "$status" -eq 0 ] || fail "the run ended with $status: $(cat "$work/err")"
[ "$(temporaries)" = "COSTS.KVX.kavix-notes FILEO.KVX.kavix-live01 " ] ||
  fail "after the run the node holds '$(temporaries)', not the live writer's file and the sysop's note"
[ -e "$node/COSTS.KVX.Xa8f2Q" ] || fail "a file of another pattern was removed"
[ "$(cat "$node/FILEO.KVX.kavix-live01")" = "being written" ] || fail "the live writer's file was changed"
touch "$work/release"
wait "$holder" 2>/dev/null
holder=""
# Its writer gone, the next run takes it away.
run
[ "$status" -eq 0 ] || fail "the last run ended with $status: $(cat "$work/err")"
[ "$(temporaries)" = "COSTS.KVX.kavix-notes " ] || fail "the file of the writer now gone is still there: $(temporaries)"

finish "no temporary file outlives a killed run ($killed of 3 kills came during the scan); a live writer's file stays"
