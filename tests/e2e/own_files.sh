#!/usr/bin/env bash
# The program's own files under bad input: something other than a regular file at their names
# (a FIFO, a directory, a link to a device), a report named after one of them, a destination
# list whose last line was torn by a crash, names from the log that hold the list's syntax or
# control bytes, a history file too short for its resume record, and a call whose node text holds
# ESC and BEL. Each run is bounded by `timeout`: a hang fails the case instead of holding the
# test. Every case checks the status, the message and the sysop's files byte for byte.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"

new_node() {
  rm -rf "$work/node" "$work/before"
  mkdir "$work/node"
  cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$work/node"/
}

# A copy of the node's regular files as they are now, to compare with after the run.
snapshot() {
  rm -rf "$work/before"
  mkdir "$work/before"
  local f
  for f in "$work/node"/*; do [ -f "$f" ] && [ ! -L "$f" ] && cp "$f" "$work/before/"; done
}

# Every regular file of the snapshot has its bytes, and no file appeared besides `extra` (what
# the case itself put there).
expect_files_as_before() {
  local extra=${1:-}
  local f
  for f in "$work/before"/*; do
    cmp -s "$f" "$work/node/$(basename "$f")" || fail "$(basename "$f") was changed"
  done
  local new
  new=$(cd "$work/node" && ls | grep -v -x -F -f <(ls "$work/before") | grep -v -x -F -- "$extra" | tr '\n' ' ')
  [ -z "$new" ] || fail "new files in the node: '$new'"
}

patch_field() {
  local offset=$1 width=$2 text=$3
  head -c "$width" /dev/zero | dd of="$work/node/KAVIX.SYS" bs=1 seek="$offset" conv=notrunc 2>/dev/null
  printf '%s' "$text" | dd of="$work/node/KAVIX.SYS" bs=1 seek="$offset" conv=notrunc 2>/dev/null
}

# Runs the program in the node (keys on standard input), never for more than 30 s.
run() {
  local keys=$1
  shift
  printf '%b' "$keys" | (cd "$work/node" && FD="$work/node" timeout 30 "$binary" "$@") > "$work/out" 2> "$work/err"
  status=$?
  [ "$status" -ne 124 ] || fail "the program hung (killed by timeout)"
}

expect_status() { [ "$status" -eq "$1" ] || fail "status $status, not $1 (stderr: $(cat "$work/err"))"; }
expect_stderr() { grep -qF -- "$1" "$work/err" || fail "standard error does not say '$1': $(cat "$work/err")"; }
expect_screen() { grep -qF -- "$1" "$work/out" || fail "the screen does not show '$1'"; }

# ---- Something other than a regular file at an owned file's name ----
# What to put at the name, and how the message names it.
make_fifo() { mkfifo "$1"; }
make_directory() { mkdir "$1"; }
make_device_link() { ln -s /dev/zero "$1"; }
kinds=("fifo:a FIFO (named pipe)" "directory:a directory" "device_link:a device")
for name in KAVIX.SYS KAVIX.CFG KAVIX.INF KAVIXi.HIS KAVIXo.HIS FD.LOG; do
  for kind in "${kinds[@]}"; do
    maker=${kind%%:*}
    text=${kind#*:}
    label="$text at $name"
    new_node
    # Both history files exist, so that either one is what the scan meets.
    printf '%45s\0' "" > "$work/node/KAVIXi.HIS"
    printf '%45s\0' "" > "$work/node/KAVIXo.HIS"
    rm -f "$work/node/$name"
    snapshot
    "make_$maker" "$work/node/$name"
    run "" /A
    expect_status 5
    expect_stderr "I/O error 5: opening $work/node/$name: $text stands there, not a regular file"
    expect_files_as_before "$name"
    [ -p "$work/node/$name" ] || [ -d "$work/node/$name" ] || [ -L "$work/node/$name" ] ||
      fail "what stood at $name was replaced"
  done
done

# ---- A report named after one of the program's own files ----
# Offsets of the report names in KAVIX.SYS: costs 39, outbound 79, inbound 119 (40 bytes each).
for row in "39:costs report:KAVIX.SYS:the settings file" \
            "39:costs report:kavix.cfg:the destination list" \
            "79:outbound calls report:KAVIXo.HIS:the outbound history file" \
            "119:inbound calls report:FD.LOG:the mailer log" \
            "119:inbound calls report:KAVIX.INF:the installation record"; do
  IFS=: read -r offset report target what <<< "$row"
  label="$report named $target"
  new_node
  printf '%45s\0' "" > "$work/node/KAVIXo.HIS"
  patch_field "$offset" 40 "$target"
  snapshot
  run "" /A
  expect_status 73
  real=$(cd "$work/node" && ls | grep -i -x -F "$target")
  expect_stderr "the $report would be written over $what $work/node/$real"
  expect_files_as_before
done
# A full DOS path to the settings, written as the sysop might.
label="costs report named by a DOS path to KAVIX.SYS"
new_node
patch_field 39 40 "${work//\//\\}\\node\\kavix.sys"
snapshot
run "" /A
expect_status 73
expect_stderr "the costs report would be written over the settings file $work/node/KAVIX.SYS"
expect_files_as_before

# The printer named after the log (the field holds 6 characters): Results, Print Results.
label="printer named FD.LOG"
new_node
patch_field 159 6 "fd.log"
snapshot
run "RP"
expect_status 73
expect_stderr "the costs report would be written over the mailer log $work/node/FD.LOG"
expect_files_as_before

# A report may be a FIFO (a pipe to another program), but one that nothing reads is refused at
# once instead of waited on.
label="costs report named by a FIFO that nothing reads"
new_node
mkfifo "$work/node/PIPE.KVX"
patch_field 39 40 "PIPE.KVX"
snapshot
run "" /A
expect_status 5
expect_stderr "I/O error 5: creating $work/node/PIPE.KVX: a FIFO (named pipe) that nothing reads"
expect_files_as_before PIPE.KVX
label="costs report named by a FIFO that a program reads"
# The reading end is opened here, before the program starts (for reading and writing, which does
# not wait for a writer), and handed to the reader, so that the FIFO has its reader when the
# program looks. The reader holds a writing end as well and never sees the input end: it is
# stopped once the report's last line has come through.
exec 3<>"$work/node/PIPE.KVX"
cat <&3 > "$work/piped" &
reader=$!
exec 3<&-
run "" /A
expect_status 0
wait_until 30 grep -qaF "Total Charge" "$work/piped" || fail "the report's last line did not reach the reader"
kill "$reader" 2>/dev/null
wait "$reader" 2>/dev/null
grep -qaF "COSTs report & Calls list." "$work/piped" || fail "the report did not reach the reader"

# ---- A destination list torn by a crash, then a new definition ----
label="torn KAVIX.CFG, then a new definition"
new_node
printf '%s\r\n' \
  "----------  Tue 03 Jan 95, FrontDoor 2.12" \
  "+ 10:00:00  Calling 2:999/1, Nueva BBS" \
  "+ 10:00:20  2:999/1, Nueva BBS" \
  "\$ 10:01:00  Summary To 2:999/1, 00:53, 0 files" > "$work/node/FD.LOG"
# The end of a line an earlier run did not finish writing.
printf '%%Nuev' >> "$work/node/KAVIX.CFG"
cp "$work/node/KAVIX.CFG" "$work/torn.cfg"
run "RWy3\r30\r Q"
expect_status 0
{ cat "$work/torn.cfg"; printf '\r\n%%Nueva_BBS%26s%5s%12s\r\n' "" "3.00" "30.00"; } > "$work/expected.cfg"
cmp -s "$work/node/KAVIX.CFG" "$work/expected.cfg" || fail "KAVIX.CFG: $(cat -A "$work/node/KAVIX.CFG" | tail -3)"
# The next scan finds the entry: no question, and the call is charged (3 + 2 steps of 5).
run "" /A
expect_status 0
grep -qF $'03 Jan 10:00:00  2:999/1                          0        0   00:53    13.00\r' "$work/node/COSTS.KVX" ||
  fail "the next scan did not find the entry defined after the torn line"
cmp -s "$work/node/KAVIX.CFG" "$work/expected.cfg" || fail "the next scan changed KAVIX.CFG"

# ---- Names from the log that hold the list's syntax or control bytes ----
# Each is defined through the dialog in one interactive scan; the next scan (automatic) must find
# every one of them, asking nothing and adding nothing. Ctrl-Z, ";" and "_" are the list's own
# syntax; BEL, ESC, TAB, a lone CR and DEL are control bytes. (A log line cannot hold an LF.)
label="names with Ctrl-Z, ';', '_' and control bytes, defined and found again"
new_node
names=($'Zed\x1aBBS' 'Semi;Colon' 'Under_Score' $'Bell\x07Node' $'Esc\x1b[31mNode' $'Tab\tNode' $'Cr\rNode' $'Del\x7fNode' 'Plain Last')
{
  printf '%s\r\n' "----------  Tue 03 Jan 95, FrontDoor 2.12"
  i=0
  for n in "${names[@]}"; do
    i=$((i + 1))
    printf '+ 10:%02d:00  Calling 2:999/%d, %s\r\n' "$i" "$i" "$n"
    printf '+ 10:%02d:20  2:999/%d, %s\r\n' "$i" "$i" "$n"
    printf '$ 10:%02d:50  Summary To 2:999/%d, 00:23, 0 files\r\n' "$i" "$i"
  done
} > "$work/node/FD.LOG"
keys="RW"
for n in "${names[@]}"; do keys+="y1\r30\r"; done
run "$keys Q"
expect_status 0
# One line per name, no raw control byte or Ctrl-Z, no ";" outside the fixture's comments.
added=$(tail -n +$(($(wc -l < "$fixture/KAVIX.CFG") + 1)) "$work/node/KAVIX.CFG")
[ "$(printf '%s\n' "$added" | wc -l)" -eq "${#names[@]}" ] || fail "not one line per name: $(printf '%s' "$added" | cat -A)"
printf '%s' "$added" | tr -d '\r\n' | LC_ALL=C grep -q '[[:cntrl:];]' && fail "a stored name holds a raw control byte or ';'"
cp "$work/node/KAVIX.CFG" "$work/defined.cfg"
run "" /A
expect_status 0
cmp -s "$work/node/KAVIX.CFG" "$work/defined.cfg" || fail "the next scan added to KAVIX.CFG"
# Every call found its entry: 1 + one step of 5 = 6.00 each.
charged=$(grep -c $'   00:23     6.00\r$' "$work/node/COSTS.KVX")
[ "$charged" -eq "${#names[@]}" ] || fail "$charged of ${#names[@]} calls found their entry: $(cat -A "$work/node/COSTS.KVX")"

# ---- A history file too short for its resume record beside an intact one ----
label="short history file beside an intact one"
new_node
run "" /A /R
expect_status 0
cp "$work/node/KAVIXo.HIS" "$work/outbound.his"
cp "$work/node/KAVIXi.HIS" "$work/inbound.his"
[ "$(wc -c < "$work/outbound.his")" -gt 46 ] || fail "the fixture's scan recorded no outbound transfer"
[ "$(wc -c < "$work/inbound.his")" -gt 46 ] || fail "the fixture's scan recorded no inbound transfer"
head -c 20 "$work/node/KAVIXo.HIS" > "$work/node/KAVIXi.HIS"
run "" /A
expect_status 0
cmp -s "$work/node/KAVIXo.HIS" "$work/outbound.his" || fail "the intact outbound history lost or gained records"
grep -qa "scanning log file from:" "$work/node/FD.LOG" || fail "the scan did not resume from the intact file"
# The short file was started afresh alone, so it took every inbound call of the log again: it
# holds what the re-scan wrote, resume record included.
cmp -s "$work/node/KAVIXi.HIS" "$work/inbound.his" ||
  fail "the short file was not started afresh with the log's inbound calls: $(od -c "$work/node/KAVIXi.HIS" | head -3)"
[ $(($(wc -c < "$work/node/KAVIXi.HIS") % 46)) -eq 0 ] || fail "the fresh file is not whole slots"

# ---- A call whose node text holds ESC and BEL ----
label="ESC and BEL in a call line"
new_node
printf '%s\r\n' \
  "----------  Tue 03 Jan 95, FrontDoor 2.12" \
  $'+ 10:00:00  Calling 2:341/14\x1b[2J\x07, The Big BBS' \
  $'+ 10:00:20  2:341/14\x1b[2J\x07, The Big BBS' \
  "\$ 10:01:00  Summary To 2:341/14, 00:53, 0 files" > "$work/node/FD.LOG"
run "" /A
expect_status 0
grep -qaF $'03 Jan 10:00:00  2:341/14?[2J?' "$work/node/COSTS.KVX" ||
  fail "the node text is not written with '?': $(grep -a '03 Jan' "$work/node/COSTS.KVX" | cat -A)"
for report in COSTS.KVX FILEO.KVX FILEI.KVX; do
  LC_ALL=C tr -d '\r\n\f' < "$work/node/$report" | LC_ALL=C grep -q '[[:cntrl:]]' && fail "$report holds a control byte"
done
# The screen shows the glyphs (← for ESC, • for BEL).
expect_screen "2:341/14←[2J•"

finish "non-regular own files, reports over own files, torn list, hostile names, short history, control bytes"
