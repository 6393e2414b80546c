#!/usr/bin/env bash
# Installs what the build and the tests need (on a Debian machine), builds Kavix and runs every
# test. Usage: ./test.sh
set -euo pipefail
cd "$(dirname "$0")"

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v tmux >/dev/null || need+=(tmux)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/ncursesw/curses.h ] || [ -f /usr/include/ncurses.h ] || need+=(libncurses-dev)
dpkg -s libncursesw6 >/dev/null 2>&1 || need+=(libncursesw6)
dpkg -s ncurses-term >/dev/null 2>&1 || need+=(ncurses-term)
dpkg -s locales >/dev/null 2>&1 || need+=(locales)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  else
    sudo apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
  fi
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
(cd build && ctest --output-on-failure -j"$(nproc)")

# Every test once more under AddressSanitizer and UndefinedBehaviorSanitizer. The one test that
# crashes its child on purpose (a real SIGSEGV, to see the terminal restored) is left to the run
# above: the sanitizers catch that crash themselves.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVIX_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)"
(cd build-sanitize &&
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$(nproc)" -E '^TerminalRestore\.ShouldRestoreTheTerminalOnEveryWayOut$')
