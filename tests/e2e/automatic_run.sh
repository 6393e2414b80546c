#!/usr/bin/env bash
# `kavix /A` on the fixture node (tests/e2e/fixtures/node), in a temporary copy that FD names: the
# costs report (banner, body and totals with tax), the outbound and inbound calls reports, the
# history files, the status lines appended to the mailer log and the final screen are compared
# with expected/, everything but the time of day and today's date; the exit status is 0. A second
# run records only the calls after the first one's resume point.
#
# The costs body is the hand-worked one of the scan fixtures summary_in_block and inbound_session
# (one log after the other): 25.00 + 7.50 + 7.50 = 40.00, 1:15 + 0:28 + 0:28 = 2:11, tax 16 %
# 6.40, total 46.40.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"
expected="$fixture/expected"

# A history file in the readable form of expected/: one line per transfer record, the
# destination number in decimal, "|", and the record's other 44 characters.
history_text() {
  local file=$1 size slots i length destination
  size=$(wc -c < "$file")
  slots=$((size / 46))
  for ((i = 1; i < slots; i++)); do
    length=$(od -An -tu1 -j $((i * 46)) -N1 "$file" | tr -d ' ')
    destination=$(od -An -tu1 -j $((i * 46 + 1)) -N1 "$file" | tr -d ' ')
    printf '%s|%s\n' "$destination" "$(dd if="$file" bs=1 skip=$((i * 46 + 2)) count=$((length - 1)) 2>/dev/null)"
  done
}

# The resume record: a length byte of 45, then right-aligned in 10 characters each the stamp of
# the newest record, how many records carry it (at least one), how many records the file holds
# and the mark 1 (the stamps take their years from the log), then 5 spaces.
check_resume_record() {
  local file=$1 text records
  [ "$(od -An -tu1 -N1 "$file" | tr -d ' ')" = 45 ] || fail "$file: resume record length byte is not 45"
  text=$(dd if="$file" bs=1 skip=1 count=45 2>/dev/null)
  records=$(($(wc -c < "$file") / 46 - 1))
  [[ $text =~ ^\ *[0-9]+\ *[1-9][0-9]*\ *[0-9]+\ {9}1\ {5}$ ]] || fail "$file: resume record '$text' is not counted"
  [ "${text:0:10}" != "         0" ] || fail "$file: no stamp in the resume record"
  [ "$((10#$(echo ${text:20:10})))" -eq "$records" ] || fail "$file: the resume record does not count $records records"
}

# The lines appended to the log after its first `bytes` bytes, with today's date and the times
# masked.
appended_lines() {
  tail -c +$(($2 + 1)) "$1" |
    sed -E 's/^----------  [A-Z][a-z]{2} [0-9]{2} [A-Z][a-z]{2} [0-9]{2}, /----------  DATE, /; s/^- [0-9]{2}:[0-9]{2}:[0-9]{2}  /- HH:MM:SS  /'
}

node="$work/node"
mkdir "$node"
cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/
log_size=$(wc -c < "$fixture/FD.LOG")

(cd "$node" && FD="$node" "$binary" /A < /dev/null > "$work/screen" 2> "$work/err")
status=$?
[ "$status" -eq 0 ] || fail "kavix /A ended with status $status: $(cat "$work/err")"
[ -s "$work/err" ] && fail "kavix /A wrote to standard error: $(cat "$work/err")"

for report in COSTS.KVX FILEO.KVX FILEI.KVX; do
  if ! cmp -s "$node/$report" "$expected/$report"; then
    fail "$report differs from expected/$report"
    diff <(cat -A "$expected/$report") <(cat -A "$node/$report")
  fi
done
cmp -s "$work/screen" "$expected/screen.txt" || {
  fail "the final screen differs from expected/screen.txt"
  diff "$expected/screen.txt" "$work/screen"
}
cmp -s -n "$log_size" "$fixture/FD.LOG" "$node/FD.LOG" || fail "the log's own lines were changed"
cmp -s <(appended_lines "$node/FD.LOG" "$log_size") "$expected/log-lines.txt" || {
  fail "the lines appended to the log differ from expected/log-lines.txt"
  diff <(cat -A "$expected/log-lines.txt") <(appended_lines "$node/FD.LOG" "$log_size" | cat -A)
}
for h in KAVIXo KAVIXi; do
  file="$node/$h.HIS"
  [ $(($(wc -c < "$file") % 46)) -eq 0 ] || fail "$h.HIS is not whole 46-byte slots"
  check_resume_record "$file"
  cmp -s <(history_text "$file") "$expected/$h.txt" || {
    fail "the records of $h.HIS differ from expected/$h.txt"
    diff "$expected/$h.txt" <(history_text "$file")
  }
done
# The settings, the list and the installation texts are only read.
for f in KAVIX.SYS KAVIX.CFG KAVIX.INF; do
  cmp -s "$fixture/$f" "$node/$f" || fail "$f was changed"
done

# A second run after new calls: the history files are appended from the resume point on, so the
# calls of the first run are not recorded twice.
printf '%s\r\n' \
  "----------  Sat 07 Jan 95, FrontDoor 2.12" \
  "+ 09:00:00  Calling 2:341/14, The Big BBS" \
  "+ 09:00:30  2:341/14, The Big BBS" \
  "~ 09:00:30  SysOp: Juan Perez" \
  "~ 09:00:30  Using: FrontDoor 2.12" \
  "* 09:00:40  Sent C:\\FD\\OUT\\NEWMAIL1.ZIP; 700b, 350 CPS" \
  "\$ 09:01:00  Summary To 2:341/14, 00:30, 1 file" >> "$node/FD.LOG"
second_size=$(wc -c < "$node/FD.LOG")
(cd "$node" && FD="$node" "$binary" /A < /dev/null > "$work/screen2" 2> "$work/err2")
status=$?
[ "$status" -eq 0 ] || fail "the second kavix /A ended with status $status: $(cat "$work/err2")"
{
  cat "$expected/KAVIXo.txt"
  echo "1|>NEWMAIL1.ZIP07 Jan 09:00:00     700     350"
} > "$work/KAVIXo.second"
cmp -s <(history_text "$node/KAVIXo.HIS") "$work/KAVIXo.second" || {
  fail "the second run did not append exactly the new call's record"
  diff "$work/KAVIXo.second" <(history_text "$node/KAVIXo.HIS")
}
cmp -s <(history_text "$node/KAVIXi.HIS") "$expected/KAVIXi.txt" || fail "the second run changed KAVIXi.HIS's records"
for h in KAVIXo KAVIXi; do check_resume_record "$node/$h.HIS"; done
appended_lines "$node/FD.LOG" "$second_size" | grep -qxe $'- HH:MM:SS  ... scanning log file from:\r' ||
  fail "the second run did not scan from the resume point"
# Its figures are its own: nothing received, whatever the inbound sessions before it received.
grep -qE $'^07 Jan 09:00:00  2:341/14                       700        0   00:30    20.00\r$' "$node/COSTS.KVX" ||
  fail "the second run's report lacks the new call (37 s: 10.00 + 2 started steps)"

finish "automatic run on the fixture node, and a second run from the resume point"
