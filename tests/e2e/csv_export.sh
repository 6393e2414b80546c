#!/usr/bin/env bash
# `kavix /A` on the fixture node with a hostile system in the log, and the export beside the
# costs report (COSTS.CSV) read back by Python's csv module: the system's name holds a comma,
# double quotes, a leading "=" and CP437 bytes from 0x80 up, its net/node text begins with "-".
# Its session is an inbound one closed by a "Summary To" line, which the scan costs (uncharged:
# the system is not in the list), so the name reaches the export whole, commas included.
#
# What must come back: the header and two rows, the texts exactly as the log has them (CP437
# shown as UTF-8) with an apostrophe before the "=" and the "-", nothing a spreadsheet would take
# for a formula; CR LF after every record; dates in ISO form on the header's weekday; each
# row's charge the costs report's; and the monthly bill beside them with the costs report's
# totals.
. "$(dirname "$0")/support/prologue.sh"
need_tools python3

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"

node="$work/node"
mkdir "$node"
cp "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/
# Ç ░ ß and the no-break space are CP437 0x80, 0xB0, 0xE1 and 0xFF.
hostile=$'=A\xa4o, "Zoo" \x80\xb0\xe1\xff'
printf '%s\r\n' \
  "----------  Mon 02 Jan 95, FrontDoor 2.12" \
  "+ 10:00:05  Calling 2:341/14, The Big BBS" \
  "+ 10:00:30  2:341/14, The Big BBS" \
  "~ 10:00:30  SysOp: Juan Perez" \
  "~ 10:00:30  Using: FrontDoor 2.12" \
  "* 10:00:40  Sent C:\\FD\\OUT\\NEWMAIL1.ZIP; 700b, 350 CPS" \
  "\$ 10:01:20  Summary To 2:341/14, 00:37, 1 file" \
  "  11:00:00  Ring" \
  "+ 11:00:04  -2:344/99, $hostile" \
  "~ 11:00:04  SysOp: Mallory" \
  "~ 11:00:04  Using: Evil 6.66" \
  "\$ 11:00:50  Summary To -2:344/99, 00:46, 1 file" > "$node/FD.LOG"

(cd "$node" && FD="$node" "$binary" /A < /dev/null > "$work/screen" 2> "$work/err")
status=$?
[ "$status" -eq 0 ] || { fail "kavix /A ended with status $status: $(cat "$work/err")"; finish; }

# The checks print a line for each failure; the script's status counts them as one.
python3 - "$node" <<'EOF' || fail "the export read back does not hold what the log and the reports say (above)"
import csv, datetime, sys

node = sys.argv[1]
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

raw = open(f"{node}/COSTS.CSV", "rb").read()
text = raw.decode("utf-8")  # fails the test when the export is not UTF-8
check(raw.endswith(b"\r\n"), "the last record has no CR LF")
check(raw.count(b"\r\n") == 3 and raw.count(b"\n") == 3, f"not three CR LF records: {raw!r}")

with open(f"{node}/COSTS.CSV", newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f, strict=True))
check(rows[0] == ["Date/Time", "Net/Node", "System", "Destination", "Sent", "Received",
                  "Seconds", "Tariff", "Charge"], f"header {rows[0]}")
check(len(rows) == 3, f"{len(rows)} records instead of the header and two rows")
check(all(len(r) == 9 for r in rows), f"records without nine fields: {rows}")

big, hostile = rows[1], rows[2]
check(big[1:] == ["2:341/14", "The Big BBS", "1", "700", "0", "37", "1", "20.00"], f"first row {big}")
check(hostile[1] == "'-2:344/99", f"net/node {hostile[1]!r}")
check(hostile[2] == "'=Año, \"Zoo\" Ç░ß\u00a0", f"system name {hostile[2]!r}")
check(hostile[3:] == ["0", "0", "0", "46", "0", "0.00"], f"hostile row {hostile}")
for r in rows[1:]:
    check(not r[1].startswith(("=", "+", "-", "@", "\t", "\r")), f"formula in {r[1]!r}")
    check(not r[2].startswith(("=", "+", "-", "@", "\t", "\r")), f"formula in {r[2]!r}")

# ISO dates; the year is one in which 2 January is a Monday, as the log's date header says.
for r, clock in ((big, "10:00:05"), (hostile, "11:00:04")):
    when = datetime.datetime.fromisoformat(r[0])
    check(r[0] == when.strftime("%Y-%m-%dT%H:%M:%S"), f"not ISO: {r[0]}")
    check((when.month, when.day, when.strftime("%H:%M:%S")) == (1, 2, clock), f"date {r[0]}")
    check(when.weekday() == 0, f"{r[0]} is not a Monday")

# The costs report's charges and total; the monthly bill's totals line.
costs = open(f"{node}/COSTS.KVX", "rb").read().decode("cp437").split("\r\n")
calls = [l for l in costs if l[:6] == "02 Jan"]
check([l[69:77].strip() for l in calls] == [big[8], hostile[8]], f"costs lines {calls}")
total = next(l for l in costs if l.startswith(" " * 17 + "Total "))
bill = open(f"{node}/MONTHLY.KVX", "rb").read().decode("cp437").split("\r\n")
bill_total = next(l for l in bill if l.startswith("Total "))
check(bill_total.split()[1:4] == ["2", "1:23", total.split()[-1]], f"bill {bill_total!r} / costs {total!r}")
month = hostile[0][:4]
check(any(l.split()[:3] == ["Jan", month, "2"] for l in bill), f"no January {month} row of two calls in the bill")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
EOF
finish "the export read back by Python's csv module, hostile name included"
