#!/usr/bin/env bash
# The built program's ends on expected conditions and on errors: a missing log, a missing
# KAVIX.SYS (the keyboard input ending at the creation dialog, the creation refused, automatic
# mode), FD naming a file or a missing directory, a corrupt or short KAVIX.SYS, closed standard
# streams, a costs report that cannot be created, and a printer that cannot take output. Each gives its message and exit status, and leaves no file changed or half
# written: the log keeps its bytes, no report, history or settings file appears.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
fixture="$source_dir/tests/e2e/fixtures/node"

# A fresh copy of the fixture node.
new_node() {
  rm -rf "$work/node"
  mkdir "$work/node"
  cp "$fixture"/FD.LOG "$fixture"/KAVIX.SYS "$fixture"/KAVIX.CFG "$fixture"/KAVIX.INF "$work/node"/
}

# Writes `text` at `offset` of KAVIX.SYS over a field of `width` bytes (zero-padded).
patch_field() {
  local offset=$1 width=$2 text=$3
  head -c "$width" /dev/zero | dd of="$work/node/KAVIX.SYS" bs=1 seek="$offset" conv=notrunc 2>/dev/null
  printf '%s' "$text" | dd of="$work/node/KAVIX.SYS" bs=1 seek="$offset" conv=notrunc 2>/dev/null
}

# Runs the program in the node with the keys on standard input and the given arguments.
run() {
  local keys=$1
  shift
  printf '%b' "$keys" | (cd "$work/node" && FD="$work/node" "$binary" "$@") > "$work/out" 2> "$work/err"
  status=$?
}

expect_status() { [ "$status" -eq "$1" ] || fail "status $status, not $1 (stderr: $(cat "$work/err"))"; }
expect_screen() { grep -qF -- "$1" "$work/out" || { fail "the screen does not show '$1'"; cat "$work/out"; }; }
expect_stderr() { grep -qF -- "$1" "$work/err" || fail "standard error does not say '$1': $(cat "$work/err")"; }

# Only the files the node started with are there; the log and the settings have their bytes.
expect_untouched() {
  local names
  names=$(cd "$work/node" && ls | tr '\n' ' ')
  [ "$names" = "$1" ] || fail "files in the node: '$names', not '$1'"
  [ ! -e "$work/node/FD.LOG" ] || cmp -s "$fixture/FD.LOG" "$work/node/FD.LOG" || fail "FD.LOG was changed"
}

# Unattended, the message is said on standard error too, with the path looked for, and the
# status is 66; in a terminal the screen says it and the end is an ordinary one. Nothing is
# written either way: no report, no history file.
label="missing log"
new_node
rm "$work/node/FD.LOG"
printf 'the report of the last good run\r\n' > "$work/node/Costs.KVX"
run "" /A
expect_status 66
expect_screen "The FD LOG file FD.LOG has not been found!!"
expect_screen "Program aborted!"
expect_stderr "kavix: the mailer log was not found: there is no file $work/node/FD.LOG"
[ -e "$work/node/FD.LOG" ] && fail "the status lines created the log"
[ "$(cat "$work/node/Costs.KVX")" = $'the report of the last good run\r' ] || fail "the last report was replaced"
expect_untouched "Costs.KVX KAVIX.CFG KAVIX.INF KAVIX.SYS "

label="missing log, interactive"
new_node
rm "$work/node/FD.LOG"
run "RW"
expect_status 0
expect_screen "The FD LOG file FD.LOG has not been found!!"
[ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"
expect_untouched "KAVIX.CFG KAVIX.INF KAVIX.SYS "

label="missing log given with /L, Spanish"
new_node
run "" /A /E /L nolog.log
expect_status 66
expect_screen "El fichero de LOG del FD NOLOG.LOG no ha sido encontrado"
expect_screen "Programa abortado."
expect_stderr "kavix: the mailer log was not found: there is no file $work/node/NOLOG.LOG"
[ -e "$work/node/NOLOG.LOG" ] && fail "the status lines created the log"

label="/L given no name"
new_node
run "" /A /L
expect_status 66
expect_screen "has not been found!!"
expect_stderr "kavix: the mailer log was not found: /L was given no file name"
expect_untouched "FD.LOG KAVIX.CFG KAVIX.INF KAVIX.SYS "

label="missing KAVIX.SYS, keyboard input ends"
new_node
rm "$work/node/KAVIX.SYS" "$work/node/KAVIX.INF"
run ""
expect_status 66
expect_stderr "keyboard input ended"
expect_screen "Idiom to use English/Spanish [I/S]??"
expect_screen "¿Idioma a usar? Inglés/Español [I/S]"
expect_untouched "FD.LOG KAVIX.CFG "

# Unattended, nothing can be asked: the message names the file, the directory and the way to
# create it, and the status is 78.
label="missing KAVIX.SYS, automatic mode"
new_node
rm "$work/node/KAVIX.SYS" "$work/node/KAVIX.INF"
run "" /A
expect_status 78
expect_stderr "kavix: KAVIX.SYS not found: there is no file $work/node/KAVIX.SYS"
expect_stderr "KAVIX.SYS is looked for in the directory named by FD (FD=$work/node): $work/node"
expect_stderr "run kavix there once in a terminal, without /A: cd $work/node && FD=$work/node kavix"
grep -q "Idiom to use" "$work/out" && fail "the language question was asked in automatic mode"
expect_untouched "FD.LOG KAVIX.CFG "

label="FD names a file, automatic mode"
new_node
printf '' | (cd "$work/node" && FD="$work/node/FD.LOG" "$binary" /A) > "$work/out" 2> "$work/err"
status=$?
expect_status 78
expect_stderr "kavix: FD names $work/node/FD.LOG, which is not a directory"
expect_stderr "set FD to the node's directory"
expect_untouched "FD.LOG KAVIX.CFG KAVIX.INF KAVIX.SYS "

label="FD names a missing directory, automatic mode"
new_node
printf '' | (cd "$work/node" && FD="$work/no-such-dir" "$binary" /A) > "$work/out" 2> "$work/err"
status=$?
expect_status 78
expect_stderr "kavix: the directory $work/no-such-dir cannot be used: No such file or directory"
[ -e "$work/no-such-dir" ] && fail "the missing directory was created"
expect_untouched "FD.LOG KAVIX.CFG KAVIX.INF KAVIX.SYS "

label="missing KAVIX.SYS, creation refused"
new_node
rm "$work/node/KAVIX.SYS" "$work/node/KAVIX.INF"
run "in"
expect_status 0
expect_screen "KAVIX.SYS not found!"
expect_screen "Create a new Kavix.SYS file? [y/n] :"
expect_untouched "FD.LOG KAVIX.CFG "

label="missing KAVIX.SYS, creation refused in Spanish"
new_node
rm "$work/node/KAVIX.SYS" "$work/node/KAVIX.INF"
run "SN"
expect_status 0
expect_screen "¡KAVIX.SYS no encontrado!"
expect_screen "¿Crear un nuevo Kavix.SYS?   [s/n] :"
expect_untouched "FD.LOG KAVIX.CFG "

# Interactive, the screen says it and, the way out (the file kept aside) refused, the end is an
# ordinary one; unattended, nobody sees the screen, so standard error says it too and the status
# is 78. (The way out taken: corrupt_settings.sh.)
for mode in interactive automatic; do
  label="corrupt KAVIX.SYS, $mode"
  new_node
  printf 'zarpo' | dd of="$work/node/KAVIX.SYS" bs=1 conv=notrunc 2>/dev/null
  cp "$work/node/KAVIX.SYS" "$work/corrupt.sys"
  if [ "$mode" = automatic ]; then
    run "" /A
    expect_status 78
    expect_stderr "kavix: KAVIX.SYS is corrupt (too short, or not a settings file): $work/node/KAVIX.SYS"
  else
    run "n"
    expect_status 0
  fi
  expect_screen "¡KAVIX.SYS corrupto!"
  cmp -s "$work/corrupt.sys" "$work/node/KAVIX.SYS" || fail "the corrupt KAVIX.SYS was changed"
  expect_untouched "FD.LOG KAVIX.CFG KAVIX.INF KAVIX.SYS "
done

label="short KAVIX.SYS"
new_node
head -c 100 "$fixture/KAVIX.SYS" > "$work/node/KAVIX.SYS"
run "" /A
expect_status 78
expect_screen "¡KAVIX.SYS corrupto!"
expect_stderr "kavix: KAVIX.SYS is corrupt"
[ "$(wc -c < "$work/node/KAVIX.SYS")" -eq 100 ] || fail "the short KAVIX.SYS was changed"
expect_untouched "FD.LOG KAVIX.CFG KAVIX.INF KAVIX.SYS "

# Closed standard streams are opened on /dev/null before any file: no file or pipe of the program
# takes descriptor 0, 1 or 2 (a pipe of its own at 0 made it wait for keys from itself for ever).
label="standard input closed, interactive"
new_node
(cd "$work/node" && FD="$work/node" "$binary" <&-) > "$work/out" 2> "$work/err"
status=$?
expect_status 66
expect_stderr "kavix: keyboard input ended"
expect_untouched "FD.LOG KAVIX.CFG KAVIX.INF KAVIX.SYS "

label="standard input closed, automatic mode"
new_node
(cd "$work/node" && FD="$work/node" "$binary" /A <&-) > "$work/out" 2> "$work/err"
status=$?
expect_status 0
expect_screen "Expo'92 Sevilla"
cmp -s "$work/node/COSTS.KVX" "$fixture/expected/COSTS.KVX" || fail "the costs report differs from the expected one"

label="standard output and error closed, automatic mode"
new_node
(cd "$work/node" && FD="$work/node" "$binary" /A < /dev/null >&- 2>&-)
status=$?
expect_status 0
cmp -s "$work/node/COSTS.KVX" "$fixture/expected/COSTS.KVX" || fail "the costs report differs from the expected one"

label="costs report in a missing directory"
new_node
patch_field 39 40 'NODIR\COSTS.KVX'
run "" /A
expect_status 2
expect_stderr "I/O error 2: creating $work/node/NODIR/COSTS.KVX: No such file or directory"
expect_untouched "FD.LOG KAVIX.CFG KAVIX.INF KAVIX.SYS "

label="costs report on a printer that takes nothing"
new_node
patch_field 39 40 'LPT1'
# No print spooler on the PATH.
printf '' | (cd "$work/node" && PATH="$work/no-such-dir" FD="$work/node" "$binary" /A) > "$work/out" 2> "$work/err"
status=$?
expect_status 0
expect_screen "      Device Write Fault"
expect_untouched "FD.LOG KAVIX.CFG KAVIX.INF KAVIX.SYS "

finish "missing log, missing, refused, corrupt and short KAVIX.SYS, FD not a directory, closed standard streams, uncreatable report, printer fault"
