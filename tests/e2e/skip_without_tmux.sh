# Without tmux on the PATH, every end-to-end test that needs it is reported by ctest as skipped,
# never as passed. The tests that need tmux (the scripts that source support/tmux_session.sh or
# ask for tmux with need_tools) are taken as this build registered them (their lines of the build's
# tests/CTestTestfile.cmake, copied to a scratch folder so that this ctest run leaves the build's
# own test log alone) and run by ctest with a PATH that holds every command of the usual one but
# tmux: ctest must report each as skipped, and each must say "SKIP: missing tool: tmux".
. "$(dirname "$0")/support/prologue.sh"

build_dir="${KAVIX_BUILD_DIR:?KAVIX_BUILD_DIR is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"

# A PATH without tmux: one directory of links to every command of the usual PATH but tmux (the
# first of each name, as the shell would find it).
mkdir "$work/bin"
IFS=: read -r -a path_dirs <<<"$PATH"
for dir in "${path_dirs[@]}"; do
  [ -d "$dir" ] || continue
  for command in "$dir"/*; do
    name=${command##*/}
    [ "$name" != tmux ] && [ -x "$command" ] && [ ! -e "$work/bin/$name" ] && ln -s "$command" "$work/bin/$name"
  done
done
PATH="$work/bin" command -v tmux >/dev/null && fail "tmux is still on the PATH made without it"

names=$(grep -lE '(support/tmux_session\.sh|need_tools .*\btmux\b|SKIP: missing tool: tmux)' "$source_dir"/tests/e2e/*.sh |
  grep -v "/skip_without_tmux\.sh$" | sed -E 's|.*/(.*)\.sh$|e2e_\1|')
[ -n "$names" ] || fail "no end-to-end script needs tmux: the search above no longer finds them"

# Their registration in this build, in a test file of their own.
mkdir "$work/ctest"
for name in $names; do
  grep -F "[=[$name]=]" "$build_dir/tests/CTestTestfile.cmake" >> "$work/ctest/CTestTestfile.cmake" ||
    fail "$name is not registered in $build_dir/tests/CTestTestfile.cmake"
done

(cd "$work/ctest" && PATH="$work/bin" timeout 300 ctest --output-on-failure) > "$work/ctest.out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "ctest ended with status $status"
for name in $names; do
  grep -qE "Test +#[0-9]+: $name \.* *\*+Skipped" "$work/ctest.out" || fail "ctest did not report $name as skipped"
  # Its own words, in ctest's log of the run.
  awk -v name="$name" '$0 ~ "^[0-9]+/[0-9]+ Test: " && $3 == name { inside = 1; next }
    inside && /^<end of output>/ { exit } inside' "$work/ctest/Testing/Temporary/LastTest.log" |
    grep -q '^SKIP: missing tool: tmux' || fail "$name does not say that tmux is missing"
done

cat "$work/ctest.out"
finish "without tmux, ctest reports the terminal tests as skipped: $(echo $names)"
