#!/usr/bin/env bash
# `kavix --check` on the built program, and what an unattended run says about the list.
#
# - A table of faulty destination lists (the example node's settings: two tariffs in use): each
#   fault is named on standard output as PATH:LINE: message, the status is 1, nothing goes to
#   standard error, no file of the node is created or changed, nothing is drawn.
# - A clean list: status 0 and no output at all. The settings' own faults (missing, corrupt, an
#   old format, hours no tariff covers) are named as PATH: message; a list that cannot be read
#   gives the I/O error.
# - 141 entries in /A: the run prices as usual, standard error says once how many doubtful places
#   the list has (entries past the 140th among them) and to run kavix --check, --check names the
#   141st entry's line, and the final screen keeps "Only the first 140 destinations ...".
# - An argument the program does not know is named once on standard error, and the run goes on.
. "$(dirname "$0")/support/prologue.sh"

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"
examples="$source_dir/examples"
crlf() { printf '%s\r\n' "$@"; }

node="$work/node"
new_node() {
  rm -rf "$node"
  mkdir "$node"
  cp "$examples"/FD.LOG "$examples"/KAVIX.SYS "$examples"/KAVIX.CFG "$examples"/KAVIX.INF "$node"/
}
# Every file of the node with its size, contents and modification time.
snapshot() { (cd "$node" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
check() {  # runs kavix --check in the node; $status, $work/out, $work/err
  local before
  before=$(snapshot)
  (cd "$node" && FD="$node" TERM=xterm timeout 30 "$binary" --check) < /dev/null > "$work/out" 2> "$work/err"
  status=$?
  [ "$before" = "$(snapshot)" ] || fail "--check changed the node's files"
  grep -q $'\e' "$work/out" && fail "--check drew on the screen"
}
expect_line() {  # an exact line of the output
  grep -qxF -- "$1" "$work/out" || fail "no line '$1' in: $(cat "$work/out")"
}

# --- faulty lists: the list's lines, then the lines --check must print (the path left out).
list="$node/KAVIX.CFG"
declare -a names lists wants
add_case() { names+=("$1"); lists+=("$2"); wants+=("$3"); }
add_case "a comma for a decimal point" \
  "$(crlf '; my list' '%Hub_Barcelona  1,50  180  360')" \
  ':2: entry "%Hub_Barcelona": its initial charge "1,50" is not a number and counts as 0'
add_case "a letter O for a zero" \
  "$(crlf '%La_Taberna_BBS  8.40  3O  48')" \
  ':1: entry "%La_Taberna_BBS": its figure for tariff 1 "3O" is not a number and counts as 0'
add_case "fewer figures than the tariffs" \
  "$(crlf '%Valencia_Sur  8.40  30' '%Hub_Barcelona  8.40  180  360')" \
  ':1: entry "%Valencia_Sur" has 2 figures of 3 (the initial charge and one per tariff, 2 tariffs in use): the missing ones count as 0'
add_case "a name without its %" \
  "$(crlf '%Hub_Barcelona  8.40  180  360' '' 'Valencia_Sur  8.40  30  60')" \
  ':3: text outside any entry is ignored: "Valencia_Sur 8.40 30 60" (an entry begins with "%")'
add_case "a name given twice" \
  "$(crlf '%Hub_Barcelona  8.40  180  360' '%Valencia_Sur  8.40  30  60' '%HUB_BARCELONA  1.00  10  20')" \
  ':3: entry "%HUB_BARCELONA": the same name as the entry of line 1, which is the one used; this one never is'
add_case "a name of 26 characters" \
  "$(crlf '%Archivo_Libre_de_Valencias  8.40  24  48')" \
  ':1: entry "%Archivo_Libre_de_Valencias": the name has 26 characters, and a system'"'"'s name in the log is read to 25, so it never matches'
entries=$(for i in $(seq 1 141); do crlf "%Node_$i  1.00  30  60"; done)
add_case "141 entries" "$entries" \
  ':141: entry "%Node_141" is the 141st: the list holds 140 entries, so neither this one nor any after it is used'

for i in "${!names[@]}"; do
  label="--check: ${names[$i]}"
  new_node
  printf '%s' "${lists[$i]}" > "$list"
  check
  [ "$status" -eq 1 ] || fail "status $status, not 1"
  [ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"
  [ "$(wc -l < "$work/out")" -eq 1 ] || fail "not one line: $(cat "$work/out")"
  expect_line "$node/KAVIX.CFG${wants[$i]}"
done

label="--check: several faults, each with its line"
new_node
crlf '; my list' '%Hub_Barcelona  1,50  180  360' 'Taberna 8.40 24 48' '%Valencia_Sur  8.40  3O  60' \
     '%hub_barcelona 1 2 3' > "$list"
check
[ "$status" -eq 1 ] || fail "status $status, not 1"
[ "$(cut -d: -f2 "$work/out" | tr '\n' ' ')" = "2 3 4 5 " ] || fail "the lines are not 2, 3, 4, 5: $(cat "$work/out")"

label="--check: a clean list"
new_node
check
[ "$status" -eq 0 ] || fail "status $status, not 0"
[ -s "$work/out" ] && fail "output: $(cat "$work/out")"
[ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"

label="--check: FD unset, the current directory"
(cd "$node" && env -u FD timeout 30 "$binary" --check) < /dev/null > "$work/out" 2> "$work/err"
[ $? -eq 0 ] && [ ! -s "$work/out" ] || fail "status $?, output $(cat "$work/out")"

label="--check: the settings"
new_node
rm "$node/KAVIX.SYS"
check
[ "$status" -eq 1 ] || fail "no settings: status $status"
expect_line "$node/KAVIX.SYS: no settings file: run kavix once in a terminal, without /A, to create it"
[ -e "$node/KAVIX.SYS" ] && fail "KAVIX.SYS was created"
new_node
printf 'zarpo' | dd of="$node/KAVIX.SYS" bs=1 conv=notrunc 2>/dev/null
check
[ "$status" -eq 1 ] || fail "corrupt: status $status"
grep -qF "$node/KAVIX.SYS: not a settings file (too short, or a wrong signature)" "$work/out" || fail "corrupt: $(cat "$work/out")"
new_node
printf '\x03' | dd of="$node/KAVIX.SYS" bs=1 seek=5 conv=notrunc 2>/dev/null
check
expect_line "$node/KAVIX.SYS: an old format (version 3): every run warns about it; run kavix /UPDATE to bring it up to date"
# Tariff 2 (offsets 200..227) taken off Saturday (its entry at 200 + 5 x 4): nights and
# weekends had it alone.
new_node
printf '\x00\x00\x00\x20' | dd of="$node/KAVIX.SYS" bs=1 seek=220 conv=notrunc 2>/dev/null
check
[ "$status" -eq 1 ] || fail "uncovered hours: status $status"
expect_line "$node/KAVIX.SYS: Saturday 00:00-23:59: no tariff covers these hours, so a call then is charged its initial charge alone"
new_node
rm "$node/KAVIX.CFG"
check
expect_line "$node/KAVIX.CFG: no destination list: every call is charged nothing; the next run creates an example"
[ -e "$node/KAVIX.CFG" ] && fail "KAVIX.CFG was created"

label="--check: a list that cannot be read"
new_node
rm "$node/KAVIX.CFG"
mkdir "$node/KAVIX.CFG"
check
[ "$status" -eq 5 ] || fail "status $status, not 5"
grep -qF "I/O error 5" "$work/err" || fail "standard error: $(cat "$work/err")"

# --- /A with 141 entries: the run prices as usual; the places told on standard error, once.
label="/A with 141 entries"
new_node
for i in $(seq 1 137); do crlf "%Filler_$i  1.00  30  60"; done >> "$list"
(cd "$node" && FD="$node" timeout 60 "$binary" /A) < /dev/null > "$work/screen" 2> "$work/err"
[ $? -eq 0 ] || fail "status $?"
[ "$(cat "$work/err")" = "kavix: $node/KAVIX.CFG: 1 doubtful place (entries past the 140th are not used); run kavix --check" ] ||
  fail "standard error: $(cat "$work/err")"
grep -qF "│Only the first 140 destinations of KAVIX.CFG are used." "$work/screen" ||
  fail "the final screen does not keep the warning: $(cat "$work/screen")"
grep -qF "Expo'92 Sevilla" "$work/screen" || fail "the run did not end as an automatic run"
grep -qaE '^06 Jan 10:15:00 .* 22\.50'$'\r''$' "$node/Costs.KVX" || fail "the costs report does not price as usual"
check
[ "$status" -eq 1 ] || fail "--check: status $status"
expect_line "$node/KAVIX.CFG:150: entry \"%Filler_137\" is the 141st: the list holds 140 entries, so neither this one nor any after it is used"

label="/A with three doubtful places"
new_node
crlf 'Taberna 1 2 3' '%Extra  1 2 3 4' '%Short 1' >> "$list"
(cd "$node" && FD="$node" timeout 60 "$binary" /A) < /dev/null > "$work/screen" 2> "$work/err"
[ $? -eq 0 ] || fail "status $?"
[ "$(cat "$work/err")" = "kavix: $node/KAVIX.CFG: 3 doubtful places; run kavix --check" ] ||
  fail "standard error: $(cat "$work/err")"
grep -qF "Only the first" "$work/screen" && fail "the limit warning without entries past it"

label="/A with a clean list"
new_node
(cd "$node" && FD="$node" timeout 60 "$binary" /A) < /dev/null > "$work/screen" 2> "$work/err"
[ $? -eq 0 ] && [ ! -s "$work/err" ] || fail "status $?, standard error: $(cat "$work/err")"

# --- an argument the program does not know: named once, ignored.
for arg in /AUTO --chek; do
  label="unknown argument $arg"
  new_node
  (cd "$node" && FD="$node" timeout 60 "$binary" /A "$arg") < /dev/null > "$work/screen" 2> "$work/err"
  [ $? -eq 0 ] || fail "status $?"
  [ "$(cat "$work/err")" = "kavix: ignoring unknown argument $arg" ] || fail "standard error: $(cat "$work/err")"
  grep -qF "Expo'92 Sevilla" "$work/screen" || fail "the run did not go on"
done
label="a known argument and the log's name after /L"
new_node
cp "$node/FD.LOG" "$node/OTHER.LOG"
(cd "$node" && FD="$node" timeout 60 "$binary" -a /l other.log /I) < /dev/null > "$work/screen" 2> "$work/err"
[ $? -eq 0 ] && [ ! -s "$work/err" ] || fail "status $?, standard error: $(cat "$work/err")"

finish "kavix --check on faulty and clean lists and settings; /A tells the list's doubtful places; unknown arguments named"
