#!/usr/bin/env bash
# SIGTERM or SIGHUP while `kavix /A` scans a large log leaves no temporary file behind (the
# costs report is written to a temporary file, unnamed where the file system allows, until it is
# complete), and the last complete report stays as it was. Each signal is sent a few times, at
# different points of the scan: as soon as the temporary report is there, and once it holds
# 64 KiB, 1 MiB and 32 MiB (of the some 52 MB it reaches). The points are the report's progress,
# not times, so a slow machine sends the signals at the same points as a fast one.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"

# A log of some 160 MB: a block of days of calls to a listed system, repeated. (A scan of 40 MB
# took a tenth of a second: on a loaded machine every run could end before its signal came.)
. "$(dirname "$0")/support/calls_log.sh"
write_calls_log "$work/FD.LOG" 2400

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

# True once a temporary file of the reports holds at least `bytes` bytes, or once the program
# `pid` has ended (a fast scan may finish its report first). An unnamed one is found among the
# program's open files ("/node/#123 (deleted)"), a named one beside the report.
report_holds() {  # bytes, pid
  local file size
  for file in /proc/"$2"/fd/* "$node"/COSTS.KVX.kavix-??????; do
    case $(readlink "$file" 2>/dev/null || echo "$file") in
      "$node/#"* | "$node"/COSTS.KVX.kavix-*)
        size=$(stat -L -c %s "$file" 2>/dev/null) && [ "$size" -ge "$1" ] && return 0 ;;
    esac
  done
  ! kill -0 "$2" 2>/dev/null
}

signalled=0
for signal in TERM HUP; do
  for bytes in 0 65536 1048576 33554432; do
    label="SIG$signal once the temporary report holds $bytes bytes"
    new_node
    (cd "$node" && FD="$node" exec "$binary" /A) > "$work/out" 2> "$work/err" < /dev/null &
    pid=$!
    wait_until 120 report_holds "$bytes" "$pid" || fail "the temporary report did not reach $bytes bytes in 120 s"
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

finish "SIGTERM and SIGHUP during a scan leave no temporary file ($signalled of 8 runs ended by the signal)"
