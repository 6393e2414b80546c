#!/usr/bin/env bash
# Runs Kavix on the sample node in this folder and shows the costs report it writes.
#
#   examples/run-example.sh [DIR]
#
# Builds the program when needed (installing cmake, g++, ncursesw and GoogleTest on a Debian
# machine that lacks them), copies the sample node (FD.LOG, KAVIX.SYS, KAVIX.CFG, KAVIX.INF) to
# DIR (default: a new temporary directory), runs `kavix /A` there with FD pointing at it, and
# prints the final screen and then the costs report, converted from CP437 to UTF-8 with CR LF
# shown as plain lines. The sample files in this folder are never changed; everything the run
# writes (reports, call lists, history files, the lines appended to FD.LOG) stays in DIR.
#
# KAVIX_BINARY=path uses an already built program instead of building one. Installed with the
# program (in /usr/share/doc/kavix/examples, where there is no source to build), the script runs
# the `kavix` found on the PATH.
set -euo pipefail
examples=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$examples")

kavix=${KAVIX_BINARY:-}
if [ -z "$kavix" ] && [ ! -f "$top/CMakeLists.txt" ]; then
  kavix=$(command -v kavix) || {
    echo "run-example.sh: kavix is not on the PATH; set KAVIX_BINARY to the program" >&2
    exit 1
  }
fi
if [ -z "$kavix" ]; then
  "$top/install-deps.sh"
  echo "Building Kavix in $top/build ..."
  cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$top/build" --target kavix -j"$(nproc)" >/dev/null
  kavix=$top/build/kavix
fi

node=${1:-}
if [ -z "$node" ]; then
  node=$(mktemp -d "${TMPDIR:-/tmp}/kavix-example.XXXXXX")
else
  mkdir -p "$node"
fi
cp "$examples"/FD.LOG "$examples"/KAVIX.SYS "$examples"/KAVIX.CFG "$examples"/KAVIX.INF "$node"/

echo "Running: cd $node && FD=$node kavix /A"
echo
(cd "$node" && FD="$node" "$kavix" /A)
echo
echo "Costs report ($node/Costs.KVX):"
echo
iconv -f CP437 -t UTF-8 "$node/Costs.KVX" | tr -d '\r\f'
echo
echo "The call lists (FileO.KVX, FileI.KVX) and the history files are in $node too."
