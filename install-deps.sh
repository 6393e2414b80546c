#!/usr/bin/env bash
# Installs, on a Debian machine, the packages Kavix needs to build (cmake, g++, ncursesw,
# GoogleTest); with --tests also those the tests and the benchmark use (tmux, the extra terminfo
# entries, locales, the manual page tools, dpkg-dev, crashmail, which reads the netmail messages,
# Python 3, which takes its packets apart and reads the spreadsheet export back, GNU time, and
# headless Chromium with a font, in which the monthly page is checked); with --fuzz also clang
# and its sanitizer and libFuzzer runtime (for fuzz/run.sh).
# Installs nothing that is already there. Usage: ./install-deps.sh [--tests | --fuzz]
set -euo pipefail

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/ncursesw/curses.h ] || [ -f /usr/include/ncurses.h ] || need+=(libncurses-dev)
dpkg -s libncursesw6 >/dev/null 2>&1 || need+=(libncursesw6)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
if [ "${1:-}" = "--tests" ]; then
  command -v tmux >/dev/null || need+=(tmux)
  dpkg -s ncurses-term >/dev/null 2>&1 || need+=(ncurses-term)
  dpkg -s locales >/dev/null 2>&1 || need+=(locales)
  # The manual page's lint (groff, mandoc, man-db's lexgrog and man) and the package's
  # dependencies (dpkg-shlibdeps).
  command -v groff >/dev/null || need+=(groff-base)
  command -v mandoc >/dev/null || need+=(mandoc)
  { command -v lexgrog && command -v man; } >/dev/null || need+=(man-db)
  command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
  # The netmail test: crashmail packs the message, Python 3 takes the packet apart; Python 3
  # also reads the spreadsheet export back.
  command -v crashmail >/dev/null || need+=(crashmail)
  command -v python3 >/dev/null || need+=(python3)
  # The benchmark (bench/run.sh, and its smoke test) reads peak memory from GNU time.
  [ -x /usr/bin/time ] || need+=(time)
  # The monthly page's browser test draws text: a font.
  dpkg -s fonts-dejavu-core >/dev/null 2>&1 || need+=(fonts-dejavu-core)
fi

install() {
  [ $# -gt 0 ] || return 0
  echo "Installing $* ..."
  local sudo=
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
}

if [ "${1:-}" = "--fuzz" ]; then
  command -v clang++ >/dev/null || need+=(clang)
fi
install "${need[@]}"

if [ "${1:-}" = "--tests" ] && ! command -v chromium-headless-shell >/dev/null && ! command -v chromium >/dev/null; then
  # The monthly page's browser test: Debian's headless Chromium, else the whole browser. Where
  # neither can be installed (an architecture or a release without them) the test is skipped, and
  # the run says so.
  if ! install chromium-headless-shell && ! install chromium; then
    echo "install-deps.sh: Chromium could not be installed: the browser test of MONTHLY.HTM (e2e_html_page) will be skipped" >&2
  fi
fi

if [ "${1:-}" = "--fuzz" ]; then
  # The runtime of the clang that is installed (Debian: libclang-rt-14-dev for clang 14).
  major=$(clang++ -dumpversion | cut -d. -f1)
  if [ ! -e "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-$(uname -m).a" ] &&
    ! dpkg -s "libclang-rt-$major-dev" >/dev/null 2>&1; then
    install "libclang-rt-$major-dev"
  fi
fi
