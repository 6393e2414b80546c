#!/usr/bin/env bash
# Installs what the build and the tests need (on a Debian machine), builds Kavix and runs every
# test; then builds again with AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests
# once more there. After each run it says how many tests ran and how many were skipped, with the
# reason each skipped test gave (the line it printed that begins "SKIP: "). It fails when
# install-deps.sh leaves a test tool missing, and when a test was skipped for want of a tool all
# the same: a machine where the installation failed must not pass by skipping.
#
# Usage: ./test.sh
set -euo pipefail
cd "$(dirname "$0")"

./install-deps.sh --tests

summaries=()
tool_skips=0

# Runs ctest in build directory $1 (further arguments go to ctest), then prints the count of tests
# run and skipped and each skipped test's reason. Returns ctest's status.
run_tests() {
  local dir=$1 status=0
  shift
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)" "$@") | tee "$dir/ctest-output.txt" || status=$?
  local total skipped names
  total=$(grep -oE 'tests passed, [0-9]+ tests failed out of [0-9]+' "$dir/ctest-output.txt" | grep -oE '[0-9]+$' || echo 0)
  names=$(sed -n '/^The following tests did not run:/,/^$/p' "$dir/ctest-output.txt" |
    grep -E '\(Skipped\)$' | sed -E 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/\1/' || true)
  skipped=$(grep -c . <<<"$names" || true)
  echo
  echo "test.sh: $dir: $total tests, $skipped skipped"
  local name reason
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    # The test's output in ctest's log: from its "Test: NAME" line to the end of its output.
    reason=$(awk -v name="$name" '
      $0 ~ "^[0-9]+/[0-9]+ Test: " && $3 == name { inside = 1; next }
      inside && /^<end of output>/ { exit }
      inside && /^SKIP: / { print; exit }' "$dir/Testing/Temporary/LastTest.log")
    echo "  skipped: $name: ${reason:-SKIP: (the test gave no reason)}"
    if [[ $reason == "SKIP: missing tool"* ]]; then
      tool_skips=$((tool_skips + 1))
    fi
  done <<<"$names"
  summaries+=("$dir: $total tests, $skipped skipped")
  return "$status"
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
run_tests build

# Every test once more under AddressSanitizer and UndefinedBehaviorSanitizer. The one test that
# crashes its child on purpose (a real SIGSEGV, to see the terminal restored) is left to the run
# above: the sanitizers catch that crash themselves.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVIX_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_tests build-sanitize -E '^TerminalRestore\.ShouldRestoreTheTerminalOnEveryWayOut$'

echo
printf 'test.sh: %s\n' "${summaries[@]}"
if [ "$tool_skips" -gt 0 ]; then
  echo "test.sh: $tool_skips test(s) skipped for want of a tool (see above): ./install-deps.sh --tests must install it"
  exit 1
fi
