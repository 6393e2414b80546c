#!/usr/bin/env bash
# A disk that fills while the program writes: during the costs report's header, during the report
# body, while the scan appends to the history files, while the unknown-destination dialog appends
# to KAVIX.CFG, and while the settings are stored from the menus. The file being written lives on
# a small tmpfs filled to the last page; everything else lives on the ordinary disk. Each case
# checks the status (101, the disk write error), the message on standard error, and the sysop's
# files byte for byte: an append is cut back off, a rewritten file keeps its old bytes, and no
# temporary file is left.
#
# The tmpfs is mounted in a private mount namespace (as root, or in a user namespace otherwise),
# so nothing stays mounted after the test. The script starts itself again in that namespace before
# anything else.
if [ -z "${KAVIX_DISK_FULL_NAMESPACE:-}" ]; then
  export KAVIX_DISK_FULL_NAMESPACE=1
  if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
    exec unshare --mount bash "$0" "$@"
  fi
  if unshare --user --map-root-user --mount true 2>/dev/null; then
    exec unshare --user --map-root-user --mount bash "$0" "$@"
  fi
  echo "SKIP: no mount namespace can be made here (unshare refused), so no small disk to fill"
  exit 77
fi

# A short path: report names in KAVIX.SYS hold 40 characters.
work_template=/tmp/kd.XXXXXX
. "$(dirname "$0")/support/prologue.sh"
at_exit 'umount "$work/disk" 2>/dev/null'

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"

PAGE=4096

# A fresh node on the ordinary disk ($work/n) and an empty small disk ($work/disk).
new_case() {
  umount "$work/disk" 2>/dev/null
  rm -rf "$work/n" "$work/disk" "$work/before"
  mkdir "$work/n" "$work/disk"
  cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$work/n"/
  mount -t tmpfs -o size=256k tmpfs "$work/disk" || skip "tmpfs cannot be mounted"
}

# Fills the small disk to its last page.
fill_disk() {
  dd if=/dev/zero of="$work/disk/.filler" bs=$PAGE 2>/dev/null
  sync
}

# Copies of every file in the node and on the disk (the filler aside), to compare after the run.
snapshot() {
  mkdir -p "$work/before/n" "$work/before/disk"
  cp -p "$work/n"/* "$work/before/n"/ 2>/dev/null
  find "$work/disk" -maxdepth 1 -type f ! -name .filler -exec cp -p {} "$work/before/disk"/ \;
}

# The files of the snapshot in `dir` (n or disk) have their bytes, and no other file appeared
# there; the files named after `dir` are left out of both checks.
expect_unchanged() {
  local dir=$1
  shift
  local f name skip
  for f in "$work/before/$dir"/*; do
    [ -e "$f" ] || continue
    name=$(basename "$f")
    skip=0
    for s in "$@"; do [ "$s" = "$name" ] && skip=1; done
    [ "$skip" -eq 1 ] && continue
    cmp -s "$f" "$work/$dir/$name" || fail "$dir/$name was changed"
  done
  local new
  new=$(cd "$work/$dir" && ls -A | grep -v -x -F -e .filler -f <(ls -A "$work/before/$dir"; printf '%s\n' "$@") |
    tr '\n' ' ')
  [ -z "$new" ] || fail "new files in $dir: $new"
}

patch_field() {
  local file=$1 offset=$2 width=$3 text=$4
  head -c "$width" /dev/zero | dd of="$file" bs=1 seek="$offset" conv=notrunc 2>/dev/null
  printf '%s' "$text" | dd of="$file" bs=1 seek="$offset" conv=notrunc 2>/dev/null
}

# Runs the program with FD and the current directory given, keys on standard input.
run() {
  local fd=$1 cwd=$2 keys=$3
  shift 3
  printf '%b' "$keys" | (cd "$cwd" && FD="$fd" timeout 60 "$binary" "$@") > "$work/out" 2> "$work/err"
  status=$?
}

expect_status() { [ "$status" -eq "$1" ] || fail "status $status, not $1 (stderr: $(cat "$work/err"))"; }
expect_stderr() { grep -qF -- "$1" "$work/err" || fail "standard error does not say '$1': $(cat "$work/err")"; }

# The log's bytes begin with what they were before the run (the scan's status lines may follow).
expect_log_kept() {
  local size
  size=$(wc -c < "$work/before/n/FD.LOG")
  cmp -s -n "$size" "$work/before/n/FD.LOG" "$work/n/FD.LOG" || fail "FD.LOG lost bytes"
}

# A log of many outbound calls to the fixture's systems, each with a file sent: a costs report
# of about 90 bytes a call, and one history record a call.
many_calls() {
  local calls=$1 i
  printf '%s\r\n' "----------  Mon 02 Jan 95, FrontDoor 2.12"
  for ((i = 0; i < calls; i++)); do
    local h=$((i / 60 % 24)) m=$((i % 60))
    printf '+ %02d:%02d:05  Calling 2:341/14, The Big BBS\r\n' "$h" "$m"
    printf '+ %02d:%02d:20  2:341/14, The Big BBS\r\n' "$h" "$m"
    printf '~ %02d:%02d:20  SysOp: Juan Perez\r\n~ %02d:%02d:20  Using: FrontDoor 2.12\r\n' "$h" "$m" "$h" "$m"
    printf '* %02d:%02d:30  Sent C:\\FD\\OUT\\%08d.MO0; 12345b, 1234 CPS\r\n' "$h" "$m" "$i"
    printf '$ %02d:%02d:50  Summary To 2:341/14, 00:40, 1 files\r\n' "$h" "$m"
  done
}

label="disk full at the costs report's header"
new_case
patch_field "$work/n/KAVIX.SYS" 39 40 "$work/disk/C.KVX"
printf 'the report of the last good run\r\n' > "$work/disk/C.KVX"
fill_disk
snapshot
run "$work/n" "$work/n" "" /A
expect_status 101
expect_stderr "I/O error 101: writing $work/disk/C.KVX: No space left on device"
grep -qF "Device Write Fault" "$work/out" && fail "a full disk is shown as a printer's fault"
expect_unchanged n
expect_unchanged disk
cmp -s "$work/n/FD.LOG" "$fixture/FD.LOG" || fail "FD.LOG was changed before the report could be written"

label="disk full in the costs report's body"
new_case
many_calls 120 > "$work/n/FD.LOG"
patch_field "$work/n/KAVIX.SYS" 39 40 "$work/disk/C.KVX"
printf 'the report of the last good run\r\n' > "$work/disk/C.KVX"
fill_disk
# One page free: the header fits, the body does not.
truncate -s -$PAGE "$work/disk/.filler"
snapshot
run "$work/n" "$work/n" "" /A
expect_status 101
expect_stderr "I/O error 101: writing $work/disk/C.KVX: No space left on device"
expect_unchanged n FD.LOG KAVIXi.HIS KAVIXo.HIS
expect_unchanged disk
expect_log_kept
for f in KAVIXi.HIS KAVIXo.HIS; do
  [ $(($(wc -c < "$work/n/$f") % 46)) -eq 0 ] || fail "$f holds a torn slot"
done

label="disk full while the scan appends to the history files"
new_case
many_calls 120 > "$work/n/FD.LOG"
# The reports go to the node; the history files (in the current directory) are on the small
# disk, each 89 slots long (4094 bytes), so the next record crosses into a page there is no room
# for. The resume record's stamp 1 makes every call of the log new.
patch_field "$work/n/KAVIX.SYS" 39 40 "$work/n/C.KVX"
patch_field "$work/n/KAVIX.SYS" 79 40 "$work/n/O.KVX"
patch_field "$work/n/KAVIX.SYS" 119 40 "$work/n/I.KVX"
for f in KAVIXi.HIS KAVIXo.HIS; do
  {
    printf '\x2d%-45s' "1"
    for ((i = 0; i < 88; i++)); do printf '\x2d\x01>%12s02 Jan 09:%02d:00   12345    1234' "OLD$i.MO0" $((i % 60)); done
  } > "$work/disk/$f"
  [ "$(wc -c < "$work/disk/$f")" -eq 4094 ] || fail "the prepared $f is not 4094 bytes"
done
fill_disk
snapshot
run "$work/n" "$work/disk" "" /A /L "$work/n/FD.LOG"
expect_status 101
expect_stderr "I/O error 101: writing $work/disk/KAVIX"
expect_stderr ".HIS: No space left on device"
expect_unchanged disk
expect_unchanged n FD.LOG C.KVX O.KVX I.KVX
expect_log_kept
ls "$work/n" | grep -q '^[CIO]\.KVX\.' && fail "a temporary report file was left"

label="disk full while the dialog appends to KAVIX.CFG"
new_case
printf '%s\r\n' \
  "----------  Tue 03 Jan 95, FrontDoor 2.12" \
  "+ 10:00:00  Calling 2:999/1, Mystery BBS" \
  "+ 10:00:20  2:999/1, Mystery BBS" \
  "\$ 10:01:00  Summary To 2:999/1, 00:53, 0 files" > "$work/n/FD.LOG"
# FD is on the small disk; KAVIX.CFG fills its page but for 10 bytes, less than the new line.
mkdir "$work/disk/fd"
cp "$work/n/KAVIX.SYS" "$work/n/KAVIX.INF" "$work/disk/fd"/
{
  cat "$fixture/KAVIX.CFG"
  pad=$((PAGE - 10 - $(wc -c < "$fixture/KAVIX.CFG") - 2))
  printf ';%*s\r\n' $((pad - 1)) ""
} > "$work/disk/fd/KAVIX.CFG"
[ "$(wc -c < "$work/disk/fd/KAVIX.CFG")" -eq $((PAGE - 10)) ] || fail "the prepared KAVIX.CFG has the wrong size"
fill_disk
snapshot
cp "$work/disk/fd"/* "$work/before/disk"/ && mkdir -p "$work/before/fd" && cp "$work/disk/fd"/* "$work/before/fd"/
run "$work/disk/fd" "$work/n" "RWy3\r30\r Q"
expect_status 101
expect_stderr "I/O error 101: writing $work/disk/fd/KAVIX.CFG: No space left on device"
for f in KAVIX.CFG KAVIX.SYS KAVIX.INF; do
  cmp -s "$work/before/fd/$f" "$work/disk/fd/$f" || fail "$f was changed: $(tail -c 80 "$work/disk/fd/$f" | cat -A)"
done
[ "$(ls -A "$work/disk/fd" | tr '\n' ' ')" = "KAVIX.CFG KAVIX.INF KAVIX.SYS " ] || fail "files in FD: $(ls -A "$work/disk/fd")"
expect_log_kept
ls "$work/n" | grep -q '\.KVX' && fail "a report was left behind: $(ls "$work/n")"

label="disk full while the settings are stored"
new_case
cp "$work/n/KAVIX.SYS" "$work/n/KAVIX.CFG" "$work/n/KAVIX.INF" "$work/disk"/
fill_disk
snapshot
down=$'\033[B'
# Configure, Tariffication, Step Price 9; Return; Store Configuration, yes.
run "$work/disk" "$work/n" $'c\r\r9\rr'"$down$down$down"$'\ry'
expect_status 101
expect_stderr "I/O error 101: writing $work/disk/KAVIX.SYS: No space left on device"
expect_unchanged disk
expect_unchanged n

finish "a full disk at the report header, the report body, the history append, the list append and the settings save"
