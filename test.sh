#!/usr/bin/env bash
# Installs what the build and the tests need (on a Debian machine), builds Kavix and runs every
# test. Usage: ./test.sh
set -euo pipefail
cd "$(dirname "$0")"

./install-deps.sh --tests

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)")
# The one test that needs a program the machine may not offer says so when it was skipped.
if ! command -v chromium-headless-shell >/dev/null && ! command -v chromium >/dev/null; then
  echo "test.sh: no Chromium could be installed: e2e_html_page (MONTHLY.HTM in a browser) was skipped"
fi

# Every test once more under AddressSanitizer and UndefinedBehaviorSanitizer. The one test that
# crashes its child on purpose (a real SIGSEGV, to see the terminal restored) is left to the run
# above: the sanitizers catch that crash themselves.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVIX_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)"
(cd build-sanitize &&
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$(nproc)" -E '^TerminalRestore\.ShouldRestoreTheTerminalOnEveryWayOut$')
