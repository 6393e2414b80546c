#!/usr/bin/env bash
# Installs, on a Debian machine, the packages Kavix needs to build (cmake, g++, ncursesw,
# GoogleTest); with --tests also those the tests and the benchmark use (the table test_needs
# below, and headless Chromium); with --fuzz also clang and its sanitizer and libFuzzer runtime
# (for fuzz/run.sh).
# Installs nothing that is already there, and fails when something is still missing after the
# installation (a test that lacks its tool is skipped, so a machine where the installation failed
# would otherwise pass its tests by skipping them).
#
# Usage: ./install-deps.sh [--tests | --fuzz] [--check]
#   --check  installs nothing: names what is missing, and exits 1 when anything is.
set -euo pipefail

# What the tests and the benchmark use, one line each: how to tell it is there ("command NAME" on
# the PATH, "package NAME" installed, or "file PATH"), then the Debian package that brings it.
test_needs=(
  "command tmux              tmux"          # the terminal tests
  "package ncurses-term      ncurses-term"  # terminfo of tmux-256color and others
  "package locales           locales"
  "command script            bsdutils"      # --help in a terminal
  # The manual page's lint (groff, mandoc, man-db's lexgrog and man) and the package's
  # dependencies (dpkg-shlibdeps).
  "command groff             groff-base"
  "command mandoc            mandoc"
  "command lexgrog           man-db"
  "command man               man-db"
  "command dpkg-shlibdeps    dpkg-dev"
  # The netmail test: crashmail packs the message, Python 3 takes the packet apart; Python 3
  # also reads the spreadsheet export back.
  "command crashmail         crashmail"
  "command python3           python3"
  # A temporary file held as a live writer holds it (flock), and a log unreadable to the user
  # running the program (setpriv, to run as nobody when the tests run as root).
  "command flock             util-linux"
  "command setpriv           util-linux"
  # The benchmark (bench/run.sh, and its smoke test) reads peak memory from GNU time.
  "file    /usr/bin/time     time"
  # The monthly page's browser test draws text: a font (headless Chromium itself: see below).
  "package fonts-dejavu-core fonts-dejavu-core"
)

build_needs=(
  "command cmake                          cmake"
  "command g++                            g++"
  "file    /usr/include/ncursesw/curses.h libncurses-dev"
  "package libncursesw6                   libncursesw6"
  "file    /usr/include/gtest/gtest.h     libgtest-dev"
)

fuzz_needs=(
  "command clang++ clang"
)

# True when the thing one table line names is there.
present() {
  local kind=$1 name=$2
  case $kind in
    command) command -v "$name" >/dev/null 2>&1 ;;
    package) dpkg -s "$name" >/dev/null 2>&1 ;;
    file) [ -e "$name" ] ;;
    *) echo "install-deps.sh: unknown kind '$kind' in a table line" >&2; exit 2 ;;
  esac
}

mode=build check=no
for arg in "$@"; do
  case $arg in
    --tests) mode=tests ;;
    --fuzz) mode=fuzz ;;
    --check) check=yes ;;
    *) echo "usage: ./install-deps.sh [--tests | --fuzz] [--check]" >&2; exit 2 ;;
  esac
done

needs=("${build_needs[@]}")
[ "$mode" = tests ] && needs+=("${test_needs[@]}")
[ "$mode" = fuzz ] && needs+=("${fuzz_needs[@]}")

# The browser of the monthly page's test: Debian's headless Chromium, else the whole browser. A
# test tool like the others wherever Debian has one for this machine; where it has neither (an
# architecture without it), the test is skipped and says so. Which one Debian has is known from
# the package lists, which are fetched first when they do not name either.
offered() { apt-cache policy "$1" 2>/dev/null | grep -Eq '^ *Candidate: [^(]'; }
if [ "$mode" = tests ] && ! present command chromium-headless-shell && ! present command chromium; then
  if [ "$check" = no ] && ! offered chromium-headless-shell && ! offered chromium; then
    if [ "$(id -u)" = 0 ]; then apt-get update -qq || true; else sudo apt-get update -qq || true; fi
  fi
  if offered chromium-headless-shell; then
    needs+=("command chromium-headless-shell chromium-headless-shell")
  elif offered chromium; then
    needs+=("command chromium chromium")
  else
    echo "install-deps.sh: Debian has no Chromium for this machine: the browser test of MONTHLY.HTM will be skipped" >&2
  fi
fi

# The packages of the lines whose thing is missing (each package once), and the lines themselves.
missing_packages() {
  local line kind name package seen=" "
  for line in "${needs[@]}"; do
    read -r kind name package <<<"$line"
    if ! present "$kind" "$name" && [[ $seen != *" $package "* ]]; then
      seen+="$package "
      printf '%s\n' "$package"
    fi
  done
}
missing_things() {
  local line kind name package
  for line in "${needs[@]}"; do
    read -r kind name package <<<"$line"
    present "$kind" "$name" || printf '  %s %s (Debian package %s)\n' "$kind" "$name" "$package"
  done
}

install() {
  [ $# -gt 0 ] || return 0
  echo "Installing $* ..."
  local sudo=
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
}

if [ "$check" = no ]; then
  mapfile -t packages < <(missing_packages)
  install "${packages[@]}"
  if [ "$mode" = fuzz ]; then
    # The runtime of the clang that is installed (Debian: libclang-rt-14-dev for clang 14).
    major=$(clang++ -dumpversion | cut -d. -f1)
    if [ ! -e "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-$(uname -m).a" ] &&
      ! dpkg -s "libclang-rt-$major-dev" >/dev/null 2>&1; then
      install "libclang-rt-$major-dev"
    fi
  fi
fi

still=$(missing_things)
if [ -n "$still" ]; then
  if [ "$check" = yes ]; then
    echo "install-deps.sh: missing:"
  else
    echo "install-deps.sh: still missing after the installation:"
  fi
  echo "$still"
  exit 1
fi
