#!/usr/bin/env bash
# The costs summary by netmail under bad settings. An address in KAVIX.INF whose zone, net, node
# or point does not fit the 16 bits of a stored message (2:343/65536) writes no message: the
# screen and the mailer log say why, naming the file and its line, and `/A` says it on standard
# error and ends with 78 (an interactive run ends with 0), the reports complete either way.
# Control bytes (ESC, BEL, Ctrl-Z, CR) in the node's name in KAVIX.SYS and in the sysop's name in
# KAVIX.INF reach the message as "?", as in the reports.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"
node="$work/node"
mail="$work/netmail"

new_node() {
  rm -rf "$node" "$mail"
  mkdir "$node" "$mail"
  cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/
}
run() {
  local keys=$1
  shift
  printf '%s' "$keys" | (cd "$node" && FD="$node" KAVIX_NETMAIL="$mail" timeout 30 "$binary" "$@") > "$work/out" 2> "$work/err"
  status=$?
}

# ---- Addresses out of range ----
for row in "2:343/65536:node 65536" "65536:343/41:zone 65536" "2:70000/41:net 70000" \
           "2:343/41.99999:point 99999"; do
  address=${row%:*}
  what=${row##*:}
  for mode in automatic interactive; do
    label="Address=$address, $mode"
    new_node
    printf '; the node\r\nSysOp=Marta Soler\r\nAddress=%s\r\n' "$address" > "$node/KAVIX.INF"
    fault="$node/KAVIX.INF:3: $what is outside 0..65535 (Address=$address)"
    if [ "$mode" = automatic ]; then
      run "" /A
      [ "$status" -eq 78 ] || fail "status $status, not 78 (stderr: $(cat "$work/err"))"
      grep -qxF "kavix: netmail not written: $fault" "$work/err" || fail "standard error: $(cat "$work/err")"
      grep -qF "  Netmail not written: ${fault:0:40}" "$work/out" || fail "the screen does not say why"
    else
      # Results, Write on File, a key after the scan, Quit.
      run "RW Q"
      [ "$status" -eq 0 ] || fail "status $status, not 0 (stderr: $(cat "$work/err"))"
      [ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"
    fi
    [ -z "$(ls -A "$mail")" ] || fail "a message was written: $(ls "$mail")"
    tail -n 1 "$node/FD.LOG" | grep -qF "Netmail not written: $fault" ||
      fail "the mailer log does not say why: $(tail -n 1 "$node/FD.LOG")"
    grep -qaF "Total Charge" "$node/COSTS.KVX" && [ -s "$node/FILEO.KVX" ] && [ -s "$node/FILEI.KVX" ] ||
      fail "the reports are not complete"
  done
done

# The largest numbers are addresses.
label="Address=65535:65535/65535.65535"
new_node
printf 'SysOp=Marta Soler\r\nAddress=65535:65535/65535.65535\r\n' > "$node/KAVIX.INF"
run "" /A
[ "$status" -eq 0 ] || fail "status $status (stderr: $(cat "$work/err"))"
[ -f "$mail/2.msg" ] || fail "no message: $(ls "$mail")"

# ---- Control bytes from KAVIX.SYS and KAVIX.INF ----
label="control bytes in the node's and the sysop's names"
new_node
# The node's name: offset 6 of KAVIX.SYS, 32 bytes.
head -c 32 /dev/zero | dd of="$node/KAVIX.SYS" bs=1 seek=6 conv=notrunc 2>/dev/null
printf 'Node\033[31m\007Z\032X\rY' | dd of="$node/KAVIX.SYS" bs=1 seek=6 conv=notrunc 2>/dev/null
printf 'SysOp=Marta\033[5mSoler\r\nAddress=2:343/41\r\n' > "$node/KAVIX.INF"
run "" /A
[ "$status" -eq 0 ] || fail "status $status (stderr: $(cat "$work/err"))"
message="$mail/2.msg"
if [ -f "$message" ]; then
  to=$(dd if="$message" bs=1 skip=36 count=36 2>/dev/null | tr -d '\000')
  subject=$(dd if="$message" bs=1 skip=72 count=72 2>/dev/null | tr -d '\000')
  [ "$to" = "Marta?[5mSoler" ] || fail "the addressee is '$(printf '%s' "$to" | od -c)'"
  [ "$subject" = "Costs of calls: Node?[31m?Z?X?Y" ] || fail "the subject is '$(printf '%s' "$subject" | od -c)'"
  # The text: the program's own line ends, kludge marks and closing zero, and no other control byte.
  tail -c +191 "$message" | LC_ALL=C tr -d '\r\n\001\000' | LC_ALL=C grep -q '[[:cntrl:]]' &&
    fail "the text holds a control byte: $(tail -c +191 "$message" | od -c | head)"
  tail -c +191 "$message" | grep -qaF "costs summary of Node?[31m?Z?X?Y"$'\r' || fail "the text does not name the node with '?'"
else
  fail "no message: $(ls "$mail") $(cat "$work/err")"
fi

finish "addresses out of range named with their line (78 in /A), control bytes from the settings as ?"
