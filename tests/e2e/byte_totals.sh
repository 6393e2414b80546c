#!/usr/bin/env bash
# `kavix /A` on the fixture node with a log whose byte sums pass 2^31 (and 2^32): 40 calls to The
# Big BBS, each sending two files of 99,999,999 bytes and receiving one of 60,000,000, each
# lasting 59:59, over two days. The program before this change stopped the sums at 2147483647
# and ran them into the next column ("21474836472147483647...").
#
# What must come back, in the costs report (COSTS.KVX) and on the final screen printed at the
# end:
# - the Total line's figures read back equal the sums of the export's columns (COSTS.CSV): bytes
#   sent 7,999,999,920, received 2,400,000,000, the time 2399:20 (143,960 seconds), the charge
#   24600.00 (each call 10.00 + 121 steps of 5.00: (3599 + 7) / 30 = 120.2);
# - every figure stands apart from the next: the Total line reads as the label and four
#   figures, and every call line (199,999,998 bytes sent: wider than its column) as its date,
#   time, net/node and four figures;
# - the outbound call list's totals (FILEO.KVX) are the same sums, in 64 bits.
. "$(dirname "$0")/support/prologue.sh"
need_tools python3

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"

node="$work/node"
mkdir "$node"
cp "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/
python3 - "$node/FD.LOG" <<'EOF' || { fail "the log could not be written"; finish; }
import sys
lines = []
for day, header in ((2, "Mon 02 Jan 95"), (3, "Tue 03 Jan 95")):
    lines += ["", "----------  %s, FrontDoor 2.12" % header]
    for hour in range(20):
        t = "%02d:00:00" % hour
        lines += [
            "+ %s  Calling 2:341/14, The Big BBS" % t,
            "  %02d:00:20  Connect 14400/ARQ/V42BIS" % hour,
            "+ %02d:00:22  2:341/14, The Big BBS" % hour,
            "~ %02d:00:22  SysOp: Juan Perez" % hour,
            "~ %02d:00:22  Using: FrontDoor 2.12" % hour,
            "* %02d:10:00  Sent C:\\FD\\OUT\\BIG%02d%02d.ZIP; 99999999b, 28000 CPS" % (hour, day, hour),
            "* %02d:30:00  Sent C:\\FD\\OUT\\BIG%02d%02d.ARJ; 99999999b, 28000 CPS" % (hour, day, hour),
            "* %02d:50:00  Rcvd C:\\FD\\IN\\NODE%02d%02d.ZIP; 60000000b, 28000 CPS" % (hour, day, hour),
            "$ %02d:59:59  Summary To 2:341/14, 59:59, 3 files" % hour,
            "  %02d:59:59  Hangup" % hour,
        ]
open(sys.argv[1], "wb").write("".join(l + "\r\n" for l in lines).encode("ascii"))
EOF

(cd "$node" && FD="$node" "$binary" /A < /dev/null > "$work/screen" 2> "$work/err")
status=$?
[ "$status" -eq 0 ] || { fail "kavix /A ended with status $status: $(cat "$work/err")"; finish; }

python3 - "$node" "$work/screen" <<'EOF' || fail "the totals read back are not the export's sums, or run together (above)"
import csv, io, sys

node, screen = sys.argv[1], sys.argv[2]
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

def seconds(time_text):
    minutes, secs = time_text.split(":")
    return int(minutes) * 60 + int(secs)

def cents(money_text):
    whole, hundredths = money_text.split(".")
    return int(whole) * 100 + int(hundredths)

rows = list(csv.reader(io.StringIO(open(f"{node}/COSTS.CSV", encoding="utf-8", newline="").read())))
check(len(rows) == 41, f"the export has {len(rows) - 1} calls, not 40")
sent = sum(int(r[4]) for r in rows[1:])
received = sum(int(r[5]) for r in rows[1:])
duration = sum(int(r[6]) for r in rows[1:])
charge = sum(cents(r[8]) for r in rows[1:])
check((sent, received, duration, charge) == (7999999920, 2400000000, 143960, 2460000),
      f"the export's sums are {sent}, {received}, {duration} s, {charge} cents")

def check_totals(where, lines, width):
    total = [l for l in lines if l.lstrip().startswith("Total ") and not l.lstrip().startswith("Total Charge")]
    check(len(total) == 1, f"{where}: {len(total)} Total lines")
    if not total:
        return
    words = total[0].split()
    check(len(words) == 5, f"{where}: the Total line does not read as four figures: {total[0]!r}")
    if len(words) != 5:
        return
    check(words[1] == str(sent), f"{where}: bytes sent {words[1]}, the export's sum {sent}")
    check(words[2] == str(received), f"{where}: bytes received {words[2]}, the export's sum {received}")
    check(seconds(words[3]) == duration and words[3] == "2399:20", f"{where}: time {words[3]}, the export's {duration} s")
    check(cents(words[4]) == charge, f"{where}: charge {words[4]}, the export's {charge} cents")
    check(len(total[0]) <= width, f"{where}: the Total line is {len(total[0])} characters wide")

report = open(f"{node}/COSTS.KVX", "rb").read().decode("cp437").split("\r\n")
check_totals("COSTS.KVX", report, 80)
calls = [l for l in report if l[:2].isdigit()]
check(len(calls) == 40, f"COSTS.KVX has {len(calls)} call lines")
for line in calls:
    words = line.split()
    check(len(words) == 8 and words[4] == "199999998" and words[5] == "60000000" and words[6] == "59:59",
          f"COSTS.KVX: a call line does not read as seven fields and four figures: {line!r}")
    if len(words) != 8:
        break

# The final screen printed at the end holds the totals as the screen shows them, inside the
# scan's window (its frame taken off): within the window's 76 characters, every figure apart.
framed = open(screen, encoding="utf-8").read().split("\n")
check_totals("the final screen", [l.replace("\u2592", "").replace("\u2502", "").rstrip() for l in framed], 76)

# The outbound call list sums its 120 records in 64 bits.
calls_list = open(f"{node}/FILEO.KVX", "rb").read().decode("cp437").split("\r\n")
files = [l for l in calls_list if l.startswith("Files: ")]
check(files == [f"Files: 120   Bytes: {sent + received}"], f"FILEO.KVX: {files}")
table_total = [l for l in calls_list if l.startswith("Total ")]
check(len(table_total) == 1 and table_total[0].split()[4:6] == [str(sent), str(received)],
      f"FILEO.KVX: the table's Total row is {table_total}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
EOF
finish "byte sums past 2^31 read back from the Total line as the export's sums, every figure apart"
