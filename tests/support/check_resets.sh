#!/usr/bin/env bash
# Checks that the one reset of the whole program (tests/support/program_state.h) calls every
# module's reset: each "void resetX();" declared in a header of a layer folder (the folders of
# KAVIX_LAYERS in SOURCE_ROOT/CMakeLists.txt) must be called there. A reset left out lets one
# test see what another left behind.
#
# Usage: check_resets.sh SOURCE_ROOT
set -euo pipefail

root=${1:?usage: check_resets.sh SOURCE_ROOT}
state="$root/tests/support/program_state.h"
layer_line=$(grep -E '^[[:space:]]*set\(KAVIX_LAYERS[[:space:]]' "$root/CMakeLists.txt" | head -n 1 || true)
if [[ -z $layer_line || ! -r $state ]]; then
  echo "check_resets: no layer list in $root/CMakeLists.txt or no $state" >&2
  exit 2
fi
layer_line=${layer_line#*KAVIX_LAYERS}
layer_line=${layer_line%%)*}
read -r -a layers <<<"$layer_line"

missing=0
found=0
for layer in "${layers[@]}"; do
  for header in "$root/$layer"/*.h; do
    [[ -e $header ]] || continue
    while IFS=: read -r line_no name; do
      found=$((found + 1))
      if ! grep -Eq "^[[:space:]]*$name\(\);" "$state"; then
        echo "${header#"$root"/}:$line_no: $name() is not called by resetWholeProgram in tests/support/program_state.h"
        missing=$((missing + 1))
      fi
    done < <(grep -nE '^void reset[A-Z][A-Za-z0-9]*\(\);' "$header" | sed -E 's/^([0-9]+):void (reset[A-Za-z0-9]*)\(\);.*/\1:\2/')
  done
done

if ((found == 0)); then
  echo "check_resets: no module reset found under $root" >&2
  exit 2
fi
if ((missing > 0)); then
  echo "check_resets: $missing of $found module resets missing from the whole-program reset"
  exit 1
fi
echo "check_resets: all $found module resets are in the whole-program reset"
