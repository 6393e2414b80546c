#!/usr/bin/env bash
# The netmail message that `kavix /A` leaves after a scan of the sample node, read by a real
# tosser: crashmail's SCAN packs unsent local netmail from a *.msg directory into a packet for the
# node it routes to. Its own address is a point of the node (2:343/41.1): a message to its own
# address would be stored, not packed. The packet is taken apart here and the packed message's
# names, addresses, subject and totals are checked (the totals are those of the costs report:
# 116.20, tax 18.59, 134.79, see example_node.sh).
#
# Then the same scan with the directory missing, below a regular file, and in sysfs (where even
# root creates nothing), and with no address in KAVIX.INF: each ends as usual, reports written,
# with the reason on the final screen and in FD.LOG.
. "$(dirname "$0")/support/prologue.sh"
need_tools crashmail python3

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
examples="$source_dir/examples"

node_copy() {
  mkdir -p "$1"
  cp "$examples"/FD.LOG "$examples"/KAVIX.SYS "$examples"/KAVIX.CFG "$examples"/KAVIX.INF "$1"/
}

# ---- The message, packed by crashmail ----
node="$work/node"
mail="$work/netmail"
node_copy "$node"
mkdir -p "$mail" "$work/outbound" "$work/inbound" "$work/packets" "$work/tmp"
# Someone else's message in upper case: counted for the number, never touched, and (upper case)
# never exported by crashmail.
printf 'not ours' > "$mail/5.MSG"

(cd "$node" && FD="$node" KAVIX_NETMAIL="$mail" "$binary" /A) > "$work/screen" 2> "$work/err"
status=$?
[ "$status" -eq 0 ] || fail "kavix /A ended with status $status"
[ -f "$mail/6.msg" ] || fail "no 6.msg in the netmail directory: $(ls "$mail")"
[ "$(cat "$mail/5.MSG")" = "not ours" ] || fail "5.MSG was changed"
grep -qF "  Netmail to the sysop: $mail/6.msg" "$work/screen" || fail "the final screen does not name the message"
tail -n 1 "$node/FD.LOG" | grep -qE "^- [0-9]{2}:[0-9]{2}:[0-9]{2}  Netmail to the sysop: $mail/6.msg"$'\r'"$" ||
  fail "the mailer log's last line does not name the message"

cat > "$work/crashmail.prefs" <<PREFS
SYSOP "Point Test"
LOGFILE "$work/crashmail.log"
LOGLEVEL 6
STATSFILE "$work/crashmail.stats"
DUPEFILE "$work/crashmail.dupes" 200
DEFAULTZONE 2
INBOUND "$work/inbound"
OUTBOUND "$work/outbound"
TEMPDIR "$work/tmp"
CREATEPKTDIR "$work/packets"
PACKETDIR "$work/packets"
AKA 2:343/41.1
DOMAIN "fidonet"
NODE 2:343/41.0 "" "" PACKNETMAIL
ROUTE "*:*/*.*" "2:343/41.0" 2:343/41.1
NETMAIL "NETMAIL" 2:343/41.1 MSG "$mail"
PREFS
crashmail SETTINGS "$work/crashmail.prefs" SCAN > "$work/crashmail.out" 2>&1 || fail "crashmail SCAN failed"
grep -qF 'Exporting message #6 from "Kavix" to "Marta Soler" at 2:343/41' "$work/crashmail.log" ||
  fail "crashmail did not export message 6 from Kavix to Marta Soler at 2:343/41"
grep -q 'Exporting message #5' "$work/crashmail.log" && fail "crashmail exported the upper-case 5.MSG"

packets=("$work"/packets/*.pkt)
if [ ! -f "${packets[0]}" ] || [ ${#packets[@]} -ne 1 ]; then
  fail "crashmail made no packet (or more than one)"
else
  # The packet (FidoNet type 2+): a 58-byte header, then each packed message: type 2, origin node,
  # destination node, origin net, destination net, attributes, cost (16-bit, low byte first), a
  # 20-byte date, then to, from, subject and text, each ending in a zero byte.
  python3 - "${packets[0]}" > "$work/decoded" <<'PY' || fail "the packet could not be taken apart"
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack_from("<13H", data, 0)
print("packet from %d:%d/%d.%d to %d:%d/%d.%d" % (
    struct.unpack_from("<H", data, 46)[0], h[10], h[0], struct.unpack_from("<H", data, 50)[0],
    struct.unpack_from("<H", data, 48)[0], h[11], h[1], struct.unpack_from("<H", data, 52)[0]))
at = 58
count = 0
while struct.unpack_from("<H", data, at)[0] == 2:
    kind, onode, dnode, onet, dnet, attr, cost = struct.unpack_from("<7H", data, at)
    date = data[at + 14:at + 34].split(b"\0")[0].decode("cp437")
    at += 34
    fields = []
    for _ in range(4):
        end = data.index(b"\0", at)
        fields.append(data[at:end].decode("cp437"))
        at = end + 1
    count += 1
    print("message from %d/%d to %d/%d" % (onet, onode, dnet, dnode))
    print("private %s" % bool(attr & 1))
    print("date %s" % date)
    print("to %s" % fields[0])
    print("from %s" % fields[1])
    print("subject %s" % fields[2])
    for line in fields[3].replace("\r\n", "\r").split("\r"):
        print("text " + line.replace("\x01", "^A"))
print("messages %d" % count)
PY
  grep -q '^date [0-9][0-9] [A-Z][a-z][a-z] [0-9][0-9]  [0-9][0-9]:[0-9][0-9]:[0-9][0-9]$' "$work/decoded" ||
    fail "the packed date is not DD Mon YY  HH:MM:SS"
  grep -q '^text \^AMSGID: 2:343/41 [0-9a-f]\{8\}$' "$work/decoded" || fail "no MSGID line from 2:343/41"
  # Left out: what changes from run to run, and what crashmail adds (its Via line, and the line
  # ends around it).
  grep -v -e '^date ' -e '^text ^AMSGID: ' -e '^text ^AVia ' -e '^text $' "$work/decoded" > "$work/decoded-fixed"
  cat > "$work/expected" <<'EXPECTED'
packet from 2:343/41.1 to 2:343/41.0
message from 343/41 to 343/41
private True
to Marta Soler
from Kavix
subject Costs of calls: Puerto Azul BBS
text Kavix v1.14 - costs summary of Puerto Azul BBS
text Log file: FD.LOG
text  
text System                          Calls      Charge
text ------------------------------  -----  ----------
text Hub Barcelona                       2       26.20
text La Taberna BBS                      2       40.30
text Valencia Sur                        2       49.70
text ------------------------------  -----  ----------
text Total                               6      116.20
text +16.00% tax                                 18.59
text Total charge                               134.79
text ^APID: Kavix 1.14
messages 1
EXPECTED
  diff "$work/expected" "$work/decoded-fixed" > "$work/diff" || {
    fail "the packed message differs from the expected one"
    cat "$work/diff"
  }
fi
# crashmail marks what it exported as sent, in the message file itself.
python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(0 if d[186] & 8 else 1)' "$mail/6.msg" ||
  fail "crashmail did not mark 6.msg as sent"

# ---- Directories that cannot take the message, and no address ----
mkdir -p "$work/plain" && printf 'x' > "$work/plain/file"
check_refused() {  # label, directory, text expected after "Netmail not written: "
  label=$1
  local dir=$2 reason=$3 run="$work/run-$1"
  node_copy "$run"
  [ -n "${4:-}" ] && printf '%s' "$4" > "$run/KAVIX.INF"
  (cd "$run" && FD="$run" KAVIX_NETMAIL="$dir" "$binary" /A) > "$run.screen" 2> "$run.err"
  local status=$?
  [ "$status" -eq 0 ] || fail "kavix /A ended with status $status"
  grep -qF $'                 Total Charge                                          134.79' "$run/Costs.KVX" ||
    fail "the costs report is not complete"
  [ -s "$run/FileO.KVX" ] && [ -s "$run/FileI.KVX" ] || fail "the call lists were not written"
  # A long path wraps on the screen: its start is checked there, the whole reason in the log.
  grep -qF "  Netmail not written: ${reason:0:20}" "$run.screen" || fail "the screen does not say why"
  tail -n 1 "$run/FD.LOG" | grep -qF "Netmail not written: $reason" || fail "the mailer log does not say why"
  [ -s "$run.err" ] && fail "errors were printed: $(cat "$run.err")"
  label=""
}
check_refused missing "$work/none" "directory $work/none: No such file or directory"
check_refused below-a-file "$work/plain/file/netmail" "directory $work/plain/file/netmail: Not a directory"
[ -d /sys ] && check_refused sysfs /sys "/sys/2.msg: "
check_refused no-address "$mail" "KAVIX.INF holds no node address" $'SysOp=Marta Soler\r\n'
[ "$(ls "$mail" | sort | tr '\n' ' ')" = "5.MSG 6.msg " ] || fail "the refused runs left files: $(ls "$mail")"

if [ "$failures" -gt 0 ]; then
  echo "--- screen:"; cat "$work/screen"; echo "--- crashmail:"; cat "$work/crashmail.out"
  [ -f "$work/decoded" ] && { echo "--- packet:"; cat "$work/decoded"; }
fi
finish "the netmail message packed by crashmail; refused directories and no address reported"
