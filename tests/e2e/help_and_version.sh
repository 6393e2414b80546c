#!/usr/bin/env bash
# `kavix --help` (and -h, /?, -?) and `kavix --version`: status 0, the text on standard output,
# nothing on standard error, no file created, read-modified or changed (in an empty directory and
# in a whole node that FD names), and no terminal set-up when run in a terminal. Then the DOS
# options through the built program in both forms: /A and -a, /L and -l, /E and -e give the same
# run, and a request word given as the log's name after /L is a log name, not a request.
. "$(dirname "$0")/support/prologue.sh"
need_tools script

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
examples="$source_dir/examples"

# Every file under a directory with its size, contents and modification time: any file created,
# removed, changed or even rewritten with the same bytes shows. (The answers are caught in
# $work/out and $work/err, outside the two directories compared.)
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%p %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort)
}

# --- the requests, in an empty directory with FD naming another empty directory, and with HOME
# and TMPDIR inside the test's scratch directory so that a file written anywhere nearby shows.
mkdir -p "$work/empty/cwd" "$work/empty/fd" "$work/empty/home" "$work/empty/tmp"
mkdir -p "$work/node"
cp "$examples"/FD.LOG "$examples"/KAVIX.SYS "$examples"/KAVIX.CFG "$examples"/KAVIX.INF "$work/node"/
touch -d '2001-02-03 04:05:06' "$work/node"/*

run_request() {  # directory, FD, arguments...
  local dir=$1 fd=$2
  shift 2
  (cd "$dir" && env HOME="$work/empty/home" TMPDIR="$work/empty/tmp" FD="$fd" TERM=xterm \
    timeout 20 "$binary" "$@") < /dev/null > "$work/out" 2> "$work/err"
}

for request in --help -h /? -? --HELP --version; do
  case $request in
    --version) want='^kavix [0-9]+\.[0-9]+ \(Linux edition\)$' ;;
    *) want='^Usage: kavix \[option\]\.\.\.$' ;;
  esac
  for place in empty node; do
    label="$request in $place"
    if [ "$place" = empty ]; then dir="$work/empty/cwd" fd="$work/empty/fd"; else dir="$work/node" fd="$work/node"; fi
    before="$(snapshot "$work/empty")$(snapshot "$work/node")"
    run_request "$dir" "$fd" "$request"
    status=$?
    after="$(snapshot "$work/empty")$(snapshot "$work/node")"
    [ "$status" -eq 0 ] || fail "status $status"
    [ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"
    head -n 1 "$work/out" | grep -qE "$want" || fail "first line: $(head -n 1 "$work/out")"
    [ "$before" = "$after" ] || { fail "files changed"; diff <(echo "$before") <(echo "$after"); }
  done
done
label=""

# The usage text names the options, the environment and the exit statuses.
run_request "$work/empty/cwd" "$work/empty/fd" --help
for piece in '/L name' '/UPDATE' 'KAVIX_NETMAIL' 'TERM' 'Exit status:' '  66 ' '  255 '; do
  grep -qF -- "$piece" "$work/out" || fail "--help does not show '$piece'"
done
# The README shows the same text.
sed -n '/prints the summary below/,/^## /p' "$source_dir/README.md" | sed -n '/^```$/,/^```$/p' | sed '1d;$d' > "$work/readme-help"
cmp -s "$work/readme-help" "$work/out" || { fail "the README's copy of --help differs"; diff "$work/readme-help" "$work/out"; }
# The help request wins wherever it stands, after DOS options too.
run_request "$work/node" "$work/node" /A -m --help
[ $? -eq 0 ] && grep -q '^Usage: kavix' "$work/out" || fail "/A -m --help is not the usage"
[ -e "$work/node/Costs.KVX" ] && fail "/A -m --help ran a scan"

# In a terminal: the answer is plain text, the terminal is never set up (no escape sequence, no
# alternate screen), and no key is awaited.
for request in --help --version; do
  label="$request in a terminal"
  (cd "$work/empty/cwd" && FD="$work/empty/fd" TERM=xterm timeout 20 \
    script -qec "$(printf '%q ' "$binary" "$request")" /dev/null) < /dev/null > "$work/tty" 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "status $status"
  grep -q $'\e' "$work/tty" && fail "escape sequences written: $(od -c "$work/tty" | head -3)"
  grep -qE '^(Usage: kavix|kavix [0-9])' "$work/tty" || fail "no answer: $(head -3 "$work/tty")"
done
label=""
[ -z "$(ls -A "$work/empty/cwd" "$work/empty/fd" "$work/empty/home" "$work/empty/tmp" | grep -v ':$' | grep -v '^$')" ] ||
  fail "files were created: $(ls -AR "$work/empty")"

# --- the DOS options through the built program, in both forms. Each run works on its own copy
# of the example node; the costs reports from their "Report on" line on must be the same.
dos_run() {  # name, arguments...
  local name=$1
  shift
  mkdir -p "$work/dos/$name"
  cp "$examples"/FD.LOG "$examples"/KAVIX.SYS "$examples"/KAVIX.CFG "$examples"/KAVIX.INF "$work/dos/$name"/
  (cd "$work/dos/$name" && FD="$work/dos/$name" timeout 60 "$binary" "$@") < /dev/null \
    > "$work/dos/$name.screen" 2> "$work/dos/$name.err"
}
body() { sed -n '/Report on  :/,$p' "$1"; }

label="/A and -a"
dos_run slash /A
status_slash=$?
dos_run dash -a
status_dash=$?
[ "$status_slash" -eq 0 ] && [ "$status_dash" -eq 0 ] || fail "statuses $status_slash and $status_dash"
grep -q 'Total Charge' "$work/dos/slash/Costs.KVX" || fail "/A wrote no costs report"
[ "$(body "$work/dos/slash/Costs.KVX")" = "$(body "$work/dos/dash/Costs.KVX")" ] || fail "the reports differ"
grep -qF "Expo'92 Sevilla" "$work/dos/dash.screen" || fail "-a did not end as an automatic run"

label="/L and -l with another log"
for form in /L -l; do
  name=log${form//\//slash}
  mkdir -p "$work/dos/$name"
  cp "$examples"/KAVIX.SYS "$examples"/KAVIX.CFG "$examples"/KAVIX.INF "$work/dos/$name"/
  cp "$examples"/FD.LOG "$work/dos/$name/MAIL.LOG"
  (cd "$work/dos/$name" && FD="$work/dos/$name" timeout 60 "$binary" -A "$form" mail.log) < /dev/null \
    > "$work/dos/$name.screen" 2> "$work/dos/$name.err"
  [ $? -eq 0 ] || fail "$form: status $?"
  [ "$(body "$work/dos/$name/Costs.KVX")" = "$(body "$work/dos/slash/Costs.KVX")" ] || fail "$form: the report differs"
  grep -qa 'Working in automatic mode' "$work/dos/$name/MAIL.LOG" || fail "$form: no status line in MAIL.LOG"
  [ -e "$work/dos/$name/FD.LOG" ] && fail "$form: FD.LOG was created"
done

label="/E and -e"
dos_run spanish_slash /A /E
dos_run spanish_dash -A -e
for name in spanish_slash spanish_dash; do
  grep -q 'Total Factura' "$work/dos/$name.screen" || fail "$name: the screen is not in Spanish"
done

label="a request word as the log's name"
dos_run logname /A /L -h
[ $? -eq 66 ] || fail "status (a missing log ends an automatic run with 66)"
grep -q 'Usage: kavix' "$work/dos/logname.screen" && fail "the usage was shown"
grep -qF 'The FD LOG file -H has not been found!!' "$work/dos/logname.screen" || fail "the log -H was not looked for"
label=""

if [ "$failures" -gt 0 ]; then
  echo "--- last output:"; cat "$work/out" 2>/dev/null; echo "--- last errors:"; cat "$work/err" 2>/dev/null
fi
finish "help and version in an empty directory, a node and a terminal; the DOS options in both forms"
