#!/usr/bin/env bash
# Builds one fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs it for a number of seconds. See fuzz/README.md.
#
#   fuzz/run.sh TARGET SECONDS [LIBFUZZER OPTION ...]
#
# TARGET is one of: scan settings destinations history keys netmail line_form. Installs clang and
# its runtime when missing (./install-deps.sh --fuzz), builds in build-fuzz/ beside the source,
# and fuzzes with the seed corpus fuzz/corpus/TARGET/ (never changed) and a working corpus
# build-fuzz/corpus/TARGET/ (kept between runs). An input that crashes is written to
# build-fuzz/findings/TARGET/ and the run ends with a non-zero status.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
targets="scan settings destinations history keys netmail line_form"

usage() {
  echo "usage: fuzz/run.sh TARGET SECONDS [LIBFUZZER OPTION ...]   (TARGET: ${targets// /, })" >&2
  exit 2
}
[ $# -ge 2 ] || usage
target=$1 seconds=$2
shift 2
[[ " $targets " == *" $target "* ]] || usage
[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage

"$top/install-deps.sh" --fuzz

build=$top/build-fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKAVIX_FUZZ=ON -DKAVIX_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target "fuzz_$target" -j"$(nproc)"

# The targets write their files in a scratch directory under TMPDIR: memory is quicker than disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

work=$build/corpus/$target findings=$build/findings/$target
mkdir -p "$work" "$findings"
echo "Fuzzing $target for $seconds s (working corpus $work, findings in $findings)"
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$findings/" "$@" "$work" "$top/fuzz/corpus/$target"
