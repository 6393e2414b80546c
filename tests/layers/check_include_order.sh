#!/usr/bin/env bash
# Checks that no source file includes a folder above its own.
#
# Usage: check_include_order.sh SOURCE_ROOT
#
# The order of the folders, bottom to top, is the list KAVIX_LAYERS in SOURCE_ROOT/CMakeLists.txt
# (one "set(KAVIX_LAYERS ...)" line); app/ sits above all of them. Every .h and .cpp directly in
# one of those folders (and in app/) is read; an include written as "folder/file.h" of a listed
# folder above the file's own folder is reported as FILE:LINE with both folders, and the check
# then fails. Includes of app/ from any folder fail too. tests/ and the other folders are not
# checked: they may include anything. A curses or POSIX header outside platform/ fails as well.
set -euo pipefail

root=${1:?usage: check_include_order.sh SOURCE_ROOT}
cmake_file="$root/CMakeLists.txt"
if [[ ! -r $cmake_file ]]; then
  echo "check_include_order: cannot read $cmake_file" >&2
  exit 2
fi

layer_line=$(grep -E '^[[:space:]]*set\(KAVIX_LAYERS[[:space:]]' "$cmake_file" | head -n 1 || true)
if [[ -z $layer_line ]]; then
  echo "check_include_order: no set(KAVIX_LAYERS ...) line in $cmake_file" >&2
  exit 2
fi
layer_line=${layer_line#*KAVIX_LAYERS}
layer_line=${layer_line%%)*}
read -r -a layers <<<"$layer_line"
layers+=(app)
if ((${#layers[@]} < 2)); then
  echo "check_include_order: KAVIX_LAYERS is empty in $cmake_file" >&2
  exit 2
fi

declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

# Headers that only the emulated PC may use: the terminal library and the host system's own.
host_headers='^(n?curses(w)?|ncursesw/.*|term|termios|unistd|fcntl|signal|poll|dirent|pwd|grp|sys/.*|arpa/.*|netinet/.*)\.h$'

failures=0
checked=0
for layer in "${layers[@]}"; do
  dir="$root/$layer"
  [[ -d $dir ]] || continue
  own=${rank[$layer]}
  shopt -s nullglob
  for file in "$dir"/*.h "$dir"/*.cpp; do
    checked=$((checked + 1))
    line_no=0
    while IFS= read -r line || [[ -n $line ]]; do
      line_no=$((line_no + 1))
      [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
      quote=${BASH_REMATCH[1]}
      target=${BASH_REMATCH[2]}
      where="${file#"$root"/}:$line_no"
      if [[ $quote == '<' ]]; then
        if [[ $layer != platform && $target =~ $host_headers ]]; then
          echo "$where: $layer/ includes the host header <$target>, which only platform/ may use"
          failures=$((failures + 1))
        fi
        continue
      fi
      [[ $target == */* ]] || continue
      folder=${target%%/*}
      [[ -n ${rank[$folder]+set} ]] || continue
      if ((rank[$folder] > own)); then
        echo "$where: $layer/ includes $target from $folder/, a folder above its own"
        failures=$((failures + 1))
      fi
    done <"$file"
  done
done

if ((checked == 0)); then
  echo "check_include_order: no source file found under $root" >&2
  exit 2
fi
if ((failures > 0)); then
  echo "check_include_order: $failures include(s) against the order: ${layers[*]}"
  exit 1
fi
echo "check_include_order: $checked files follow the order: ${layers[*]}"
