#!/usr/bin/env bash
# A mailer log that stands there but cannot be read (permission denied) is not called "not
# found": the screen names the file and the system's reason, `/A` says it on standard error with
# the path and ends with 66, an interactive run ends with 0, and no file is created or changed
# (no history file, no report, no status line in the log). Run as an unprivileged user, since root
# reads anything: as `nobody` through setpriv or runuser when the test runs as root (skipped, 77,
# where there is no such user or tool), as the user itself otherwise.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"
node="$work/node"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user_id=$(id -u nobody 2>/dev/null) && group_id=$(id -g nobody 2>/dev/null) ||
    skip "no unprivileged user 'nobody' to run as (root reads every file)"
  if command -v setpriv > /dev/null; then
    as_user=(setpriv "--reuid=$user_id" "--regid=$group_id" --clear-groups --)
  elif command -v runuser > /dev/null; then
    as_user=(runuser -u nobody --)
  else
    need_tools setpriv
  fi
  # The user reaches the program and the node through a copy it may run.
  chmod 755 "$work"
  cp "$binary" "$work/kavix"
  chmod 755 "$work/kavix"
  binary="$work/kavix"
fi

new_node() {
  rm -rf "$node"
  mkdir "$node"
  cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$node"/
  [ "$(id -u)" -eq 0 ] && chown -R "$user_id:$group_id" "$node"
  chmod 000 "$node/FD.LOG"
  # The check that the setting-up worked: the user cannot read the log.
  if "${as_user[@]}" cat "$node/FD.LOG" > /dev/null 2>&1; then
    skip "the log stays readable to the user running the program"
  fi
}

listing() { (cd "$node" && ls -A | tr '\n' ' '); }

run() {
  local keys=$1
  shift
  printf '%s' "$keys" | (cd "$node" && FD="$node" timeout 30 "${as_user[@]}" "$binary" "$@") > "$work/out" 2> "$work/err"
  status=$?
}

for mode in automatic interactive; do
  label="unreadable log, $mode"
  new_node
  before=$(listing)
  sums=$(cd "$node" && md5sum KAVIX.SYS KAVIX.CFG KAVIX.INF)
  if [ "$mode" = automatic ]; then
    run "" /A
    expected_status=66
  else
    # Results, Write on File.
    run "RW"
    expected_status=0
  fi
  [ "$status" -eq "$expected_status" ] || fail "status $status, not $expected_status (stderr: $(cat "$work/err"))"
  grep -qF "The FD LOG file FD.LOG cannot be read: Permission denied" "$work/out" ||
    fail "the screen does not name the file and the reason: $(grep -a 'FD LOG' "$work/out")"
  grep -q "has not been found" "$work/out" && fail "the log is called not found"
  if [ "$mode" = automatic ]; then
    grep -qxF "kavix: the mailer log $node/FD.LOG cannot be read: Permission denied" "$work/err" ||
      fail "standard error does not name the file and the reason: $(cat "$work/err")"
  else
    [ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"
  fi
  [ "$(listing)" = "$before" ] || fail "files were created: '$(listing)', not '$before'"
  (cd "$node" && echo "$sums" | md5sum -c --quiet) || fail "a file of the node was changed"
  chmod 600 "$node/FD.LOG"
  cmp -s "$node/FD.LOG" "$fixture/FD.LOG" || fail "the log was changed"
done

finish "an unreadable log is named with its reason, 66 in /A, 0 interactively, nothing created"
