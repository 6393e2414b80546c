#!/usr/bin/env bash
# No file the scan writes may be another of its files, whatever name leads to it: a link at the
# monthly bill, the page or the export to the mailer log or a history file (symbolic or hard), `/L`
# naming the export, the bill or KAVIX.SYS, and two reports under one name. Each is refused before
# anything is written: status 73, a message naming both files, and every file of the node byte for
# byte as it was (the node has been scanned once before, so the history files hold records).
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"
node="$work/node"

# Runs the program in the node, never for more than 30 s.
run() {
  (cd "$node" && FD="$node" timeout 30 "$binary" "$@") > "$work/out" 2> "$work/err" < /dev/null
  status=$?
}

# The fixture node after one complete scan (reports, bill, export and history files written),
# and its log appended to as a second day of the mailer would.
scanned_node() {
  rm -rf "$node"
  mkdir "$node"
  cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/
  run /A
  [ "$status" -eq 0 ] || fail "the first scan ended with $status: $(cat "$work/err")"
  for f in KAVIXo.HIS KAVIXi.HIS MONTHLY.KVX MONTHLY.HTM COSTS.CSV; do
    [ -s "$node/$f" ] || fail "the first scan left no $f"
  done
}

# Every entry of the node with its kind and bytes, to compare with after the refused run.
snapshot() {
  (cd "$node" && for f in *; do
    if [ -L "$f" ]; then echo "$f -> $(readlink "$f")"; else echo "$f $(md5sum < "$f")"; fi
  done) > "$work/$1"
}

# Sets a text field of KAVIX.SYS at `offset`, `width` bytes (zero-padded).
patch_field() {
  local offset=$1 width=$2 text=$3
  head -c "$width" /dev/zero | dd of="$node/KAVIX.SYS" bs=1 seek="$offset" conv=notrunc 2>/dev/null
  printf '%s' "$text" | dd of="$node/KAVIX.SYS" bs=1 seek="$offset" conv=notrunc 2>/dev/null
}

# The run is refused with 73 and `message` on standard error, and no file of the node changed.
expect_refused() {
  local message=$1
  shift
  snapshot before
  run "$@"
  [ "$status" -eq 73 ] || fail "status $status, not 73 (stderr: $(cat "$work/err"))"
  grep -qxF -- "$message" "$work/err" || fail "standard error is not '$message': $(cat "$work/err")"
  snapshot after
  diff "$work/before" "$work/after" > "$work/diff" || fail "the node changed: $(cat "$work/diff")"
}

# ---- Links at the bill, the page and the export ----
# A symbolic link, then a hard link: either way both names lead to one file.
for kind in symbolic hard; do
  flag=-s
  [ "$kind" = hard ] && flag=
  label="MONTHLY.KVX a $kind link to FD.LOG"
  scanned_node
  rm "$node/MONTHLY.KVX"
  ln $flag "$node/FD.LOG" "$node/MONTHLY.KVX"
  expect_refused "kavix: the monthly bill $node/MONTHLY.KVX would be written over the mailer log $node/FD.LOG: both names lead to one file; nothing was written" /A

  label="COSTS.CSV a $kind link to KAVIXo.HIS"
  scanned_node
  rm "$node/COSTS.CSV"
  ln $flag "$node/KAVIXo.HIS" "$node/COSTS.CSV"
  expect_refused "kavix: the spreadsheet export $node/COSTS.CSV would be written over the outbound history file $node/KAVIXo.HIS: both names lead to one file; nothing was written" /A

  label="MONTHLY.HTM a $kind link to KAVIXi.HIS"
  scanned_node
  rm "$node/MONTHLY.HTM"
  ln $flag "$node/KAVIXi.HIS" "$node/MONTHLY.HTM"
  expect_refused "kavix: the monthly page $node/MONTHLY.HTM would be written over the inbound history file $node/KAVIXi.HIS: both names lead to one file; nothing was written" /A
done

label="COSTS.CSV a link to KAVIX.SYS"
scanned_node
rm "$node/COSTS.CSV"
ln -s KAVIX.SYS "$node/COSTS.CSV"
expect_refused "kavix: the spreadsheet export $node/COSTS.CSV would be written over the settings file $node/KAVIX.SYS: both names lead to one file; nothing was written" /A

# A link at a history file's name, to the bill: the history would be appended into the bill.
label="KAVIXi.HIS a link to MONTHLY.KVX"
scanned_node
mv "$node/KAVIXi.HIS" "$work/inbound.his"
cp "$work/inbound.his" "$node/MONTHLY.KVX"
ln -s MONTHLY.KVX "$node/KAVIXi.HIS"
expect_refused "kavix: the monthly bill $node/MONTHLY.KVX would be written over the inbound history file $node/KAVIXi.HIS: both names lead to one file; nothing was written" /A

# ---- /L naming a file the program writes ----
label="/L Costs.CSV"
scanned_node
expect_refused "kavix: the spreadsheet export would be written over the mailer log $node/COSTS.CSV; name another log with /L" /A /L Costs.CSV

label="/L MONTHLY.KVX"
scanned_node
expect_refused "kavix: the monthly bill would be written over the mailer log $node/MONTHLY.KVX; name another log with /L" /A /L monthly.kvx

label="/L KAVIX.SYS"
scanned_node
expect_refused "kavix: the mailer log would be written over the settings file $node/KAVIX.SYS; name another log with /L" /A /L KAVIX.SYS

label="/L FILEO.KVX"
scanned_node
expect_refused "kavix: the outbound calls report would be written over the mailer log $node/FILEO.KVX; name another log with /L" /A /L FileO.KVX

# ---- Two reports under one name ----
# Offsets of the report names in KAVIX.SYS: costs 39, outbound 79, inbound 119 (40 bytes each).
label="costs report named like the outbound calls report"
scanned_node
patch_field 39 40 "FileO.KVX"
expect_refused "kavix: the costs report would be written over the outbound calls report $node/FILEO.KVX; give it another name in Configure, System Files" /A

label="inbound calls report named like the outbound calls report"
scanned_node
patch_field 119 40 "fileo.kvx"
expect_refused "kavix: the outbound calls report would be written over the inbound calls report $node/FILEO.KVX; give it another name in Configure, System Files" /A

# A name that does not exist yet is the same file when the names are.
label="outbound and inbound calls reports both named NEW.KVX"
scanned_node
patch_field 79 40 "NEW.KVX"
patch_field 119 40 "new.kvx"
expect_refused "kavix: the outbound calls report would be written over the inbound calls report $node/new.kvx; give it another name in Configure, System Files" /A

# ---- What stays allowed ----
# Two reports sent to a device (here /dev/null) are no clash; a costs report named MONTHLY.KVX
# keeps its name and no bill is written over it.
label="two reports to /dev/null"
scanned_node
patch_field 79 40 "/dev/null"
patch_field 119 40 "/dev/null"
run /A
[ "$status" -eq 0 ] || fail "status $status: $(cat "$work/err")"

label="costs report named MONTHLY.KVX"
scanned_node
patch_field 39 40 "MONTHLY.KVX"
run /A
[ "$status" -eq 0 ] || fail "status $status: $(cat "$work/err")"
grep -qaF "COSTs report & Calls list." "$node/MONTHLY.KVX" || fail "MONTHLY.KVX is not the costs report"

finish "links at the bill, the export and a history file, /L at the program's outputs and settings, two reports under one name: refused with 73, nothing written"
