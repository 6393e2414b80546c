#!/usr/bin/env bash
# Checks that every include goes down the layers, and that only the host part of platform/ reaches
# the host system.
#
# Usage: check_include_order.sh SOURCE_ROOT
#
# The layers, bottom to top, are the list KAVIX_LAYERS in SOURCE_ROOT/CMakeLists.txt (one
# "set(KAVIX_LAYERS ...)" line). Every .h and .cpp under these folders is read, and under these:
#   tests/LAYER     the tests of LAYER: they may include LAYER, the layers below it, the tests of
#                   those (their fixtures and helpers), and tests/support.
#   tests/support   the support every test shares: it may include any layer, nothing of tests/
#                   but itself.
#   app, fuzz, bench, tests/programs, tests/e2e
#                   programs of their own (the program, the fuzz targets, the benchmark, the
#                   helper programs that tests run, and any source the end-to-end scripts may
#                   build): each may include any layer and tests/support, and nothing includes
#                   them.
# A layer includes only its own folder and the layers below it, never tests/ or a program.
#
# An include is resolved as the compiler finds it: "x.h" and "../x.h" from the including file's
# folder first, then from SOURCE_ROOT (and from tests/ for a test), and <folder/x.h> like "folder/x.h"
# when folder is one of the above; so a relative include or a project folder in angle brackets is
# held to the same order.
#
# The host: in the layers and app/, only the host part (host_part below) may include a header that
# reaches the host system (the terminal library, POSIX and the C library's system headers, and the
# C++ headers of signals, time, locales, files, streams and threads) or call the host's
# environment, clock, time zone, locale, shell or signals (getenv, time, localtime_r, tzset,
# std::chrono's clocks, setlocale, system, signal, ...). <chrono> itself is allowed: its durations
# are plain numbers. Comments and string literals are not read for calls.
#
# Each breach is reported as FILE:LINE with what was included or called, and the check fails.
# SOURCE_ROOT/tests/layers/allowances.txt, when it exists, lists breaches that stand for now, one a
# line: FILE, what (as the report writes it: <header>, "folder/file.h" or name()), and the
# reason. Those are printed as "allowed: ..." and do not fail; an allowance that no breach uses any
# more fails the check, so the list only shrinks.

set -euo pipefail

# The part of the tree that may reach the host: the host services of platform/ (the emulated PC,
# platform/pc, reaches it only through them).
host_part=platform/host

# Folders that hold programs of their own (see above).
programs=(app fuzz bench tests/programs tests/e2e)

host_c_headers='^(n?curses(w)?|ncursesw/.*|term|termios|unistd|fcntl|signal|poll|dirent|pwd|grp|time|locale|langinfo|pthread|threads|spawn|dlfcn|stdio_ext|sys/.*|arpa/.*|netinet/.*)\.h$'
host_cxx_headers='^(csignal|ctime|clocale|filesystem|fstream|iostream|thread|future|condition_variable|stop_token|semaphore)$'
# Functions of the host (called as name(...)) and the std::chrono clocks (any use).
host_calls='getenv|secure_getenv|setenv|unsetenv|putenv|clearenv|time|localtime|localtime_r|gmtime|gmtime_r|mktime|timegm|tzset|clock_gettime|gettimeofday|setlocale|system|popen|signal|raise'
host_clocks='system_clock|steady_clock|high_resolution_clock|file_clock|utc_clock|tai_clock|gps_clock'

root=${1:?usage: check_include_order.sh SOURCE_ROOT}
root=${root%/}
cmake_file="$root/CMakeLists.txt"
allowances_file="tests/layers/allowances.txt"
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
if ((${#layers[@]} == 0)); then
  echo "check_include_order: KAVIX_LAYERS is empty in $cmake_file" >&2
  exit 2
fi

# Every place: its kind (layer, test, support, program) and, for layers and tests, the layer's rank.
declare -A kind rank module
for i in "${!layers[@]}"; do
  layer=${layers[$i]}
  kind[$layer]=layer rank[$layer]=$i module[$layer]=$layer
  kind[tests/$layer]=test rank[tests/$layer]=$i module[tests/$layer]=$layer
done
kind[tests/support]=support
for program in "${programs[@]}"; do kind[$program]=program; done

# The place a path (relative to the root) lies in: its longest folder prefix that is a place.
place_of() {
  local dir=$1
  place=""
  while [[ $dir == */* ]]; do
    dir=${dir%/*}
    if [[ -n ${kind[$dir]+set} ]]; then
      place=$dir
      return
    fi
  done
}

# The path with "." and ".." taken out; empty when it leaves the root.
normalized() {
  local part out=()
  local IFS=/
  for part in $1; do
    case $part in
      '' | .) ;;
      ..) ((${#out[@]} > 0)) || { normal=""; return; }; unset 'out[${#out[@]}-1]' ;;
      *) out+=("$part") ;;
    esac
  done
  normal="${out[*]}"
}

# Where an include of `target` from a file in folder `dir` (both relative to the root) lands.
resolved_include() {
  local dir=$1 target=$2 quote=$3 candidate
  local candidates=()
  [[ $quote == '"' ]] && candidates+=("$dir/$target")
  candidates+=("$target")
  [[ $dir == tests || $dir == tests/* ]] && candidates+=("tests/$target")
  for candidate in "${candidates[@]}"; do
    normalized "$candidate"
    if [[ -n $normal && -e $root/$normal ]]; then
      resolved=$normal
      return
    fi
  done
  if [[ $target == ./* || $target == ../* ]]; then normalized "$dir/$target"; else normalized "$target"; fi
  resolved=$normal
}

# How a place is named in a report.
described() {
  case ${kind[$1]} in
    layer) echo "$1/" ;;
    test) echo "a test of ${module[$1]}/" ;;
    support) echo "tests/support/" ;;
    program) echo "the program $1/" ;;
  esac
}

# Why an include from place `from` of place `to` breaks the order; empty when it does not.
breach() {
  local from=$1 to=$2
  [[ $from == "$to" ]] && return
  case ${kind[$from]}:${kind[$to]} in
    layer:layer | test:layer | test:test)
      ((rank[$to] <= rank[$from])) || echo "a folder above its $([[ ${kind[$from]} == layer ]] && echo own || echo module)" ;;
    layer:test | layer:support) echo "a test folder, which the program never includes" ;;
    support:test) echo "a test folder, which the shared support never includes" ;;
    *:program) echo "a program of its own, which nothing includes" ;;
    test:support | support:layer | program:layer | program:support) ;;
    program:test) echo "a test folder, which a program never includes" ;;
  esac
}

# Allowances: "FILE WHAT" -> its line in the allowances file.
declare -A allowance used
if [[ -r $root/$allowances_file ]]; then
  line_no=0
  while IFS= read -r line || [[ -n $line ]]; do
    line_no=$((line_no + 1))
    [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
    read -r a_file a_what a_reason <<<"$line"
    if [[ -z ${a_reason:-} ]]; then
      echo "$allowances_file:$line_no: an allowance needs FILE, what it includes or calls, and the reason"
      exit 2
    fi
    allowance["$a_file $a_what"]=$line_no
  done <"$root/$allowances_file"
fi

failures=0
allowed=0
# Reports one breach at FILE:LINE of WHAT, unless an allowance covers it.
report() {
  local file=$1 line=$2 what=$3 message=$4
  local key="$file $what"
  if [[ -n ${allowance[$key]+set} ]]; then
    used[$key]=1
    allowed=$((allowed + 1))
    echo "allowed: $file:$line: $message ($allowances_file:${allowance[$key]})"
  else
    echo "$file:$line: $message"
    failures=$((failures + 1))
  fi
}

# The files, each with its place.
files=()
for place in "${!kind[@]}"; do
  [[ -d $root/$place ]] || continue
  while IFS= read -r -d '' path; do
    files+=("${path#"$root"/}")
  done < <(find "$root/$place" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done
if ((${#files[@]} == 0)); then
  echo "check_include_order: no source file found under $root" >&2
  exit 2
fi
mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u)

host_checked=()
for file in "${files[@]}"; do
  place_of "$file"
  own=$place
  [[ -n $own ]] || continue
  reaches_host=no
  if [[ ${kind[$own]} == layer || $own == app ]] && [[ $file != "$host_part"/* ]]; then
    reaches_host=yes
    host_checked+=("$file")
  fi
  while IFS= read -r hit; do
    line_no=${hit%%:*}
    line=${hit#*:}
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
    quote=${BASH_REMATCH[1]}
    target=${BASH_REMATCH[2]}
    if [[ $quote == '<' && $reaches_host == yes ]] && [[ $target =~ $host_c_headers || $target =~ $host_cxx_headers ]]; then
      report "$file" "$line_no" "<$target>" "$(described "$own") includes the host header <$target>, which only $host_part/ may use"
      continue
    fi
    resolved_include "${file%/*}" "$target" "$quote"
    [[ -n $resolved ]] || continue
    place_of "$resolved"
    [[ -n $place ]] || continue
    why=$(breach "$own" "$place")
    [[ -z $why ]] && continue
    if [[ $quote == '<' ]]; then shown="<$target>"; else shown="\"$target\""; fi
    [[ $resolved == "$target" ]] || shown+=" ($resolved)"
    report "$file" "$line_no" "${shown%% (*}" "$(described "$own") includes $shown from $place/, $why"
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$root/$file" || true)
done

# Calls of the host, read with comments, string and character literals taken out.
if ((${#host_checked[@]} > 0)); then
  while IFS=$'\t' read -r file line_no what; do
    place_of "$file"
    if [[ $what == *"()" ]]; then verb=calls; else verb=uses; fi
    report "$file" "$line_no" "$what" "$(described "$place") $verb $what, which only $host_part/ may use"
  done < <(cd "$root" && awk -v calls="$host_calls" -v clocks="$host_clocks" -v q="'" '
    BEGIN { char_literal = q "(\\\\.|[^" q "\\\\])" q }
    FNR == 1 { block = 0 }
    {
      s = $0
      if (block) {
        if (match(s, /\*\//)) { s = substr(s, RSTART + 2); block = 0 } else next
      }
      gsub(char_literal, "0", s)
      gsub(/"(\\.|[^"\\])*"/, "\"\"", s)
      gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, " ", s)
      sub(/\/\/.*/, "", s)
      if (match(s, /\/\*/)) { s = substr(s, 1, RSTART - 1); block = 1 }
      # name( as a call: after std:: or a global ::, or after anything but a name, a member
      # access or a scope; after a name only when that name is a keyword (a name before it
      # makes it a declaration, "int time() const").
      rest = s
      while (match(rest, "(^|[^A-Za-z0-9_.>:]|std::|(^|[^A-Za-z0-9_]):: *)(" calls ")[ \t]*\\(")) {
        found = substr(rest, RSTART, RLENGTH)
        head = substr(rest, 1, RSTART)
        rest = substr(rest, RSTART + RLENGTH)
        if (found !~ /::/ && match(head, /[A-Za-z0-9_][ \t]*$/)) {
          match(head, /[A-Za-z_][A-Za-z0-9_]*[ \t]*$/)
          word = substr(head, RSTART)
          gsub(/[ \t]/, "", word)
          if (word !~ /^(return|co_return|throw|case|else|do|and|or|not)$/) continue
        }
        sub(/^[^A-Za-z_]*(std::|::)? */, "", found)
        sub(/[ \t]*\($/, "", found)
        print FILENAME "\t" FNR "\t" found "()"
      }
      rest = s
      while (match(rest, "(^|[^A-Za-z0-9_])(" clocks ")($|[^A-Za-z0-9_])")) {
        found = substr(rest, RSTART, RLENGTH)
        gsub(/[^A-Za-z0-9_]/, "", found)
        print FILENAME "\t" FNR "\t" "std::chrono::" found
        rest = substr(rest, RSTART + RLENGTH)
      }
    }' "${host_checked[@]}")
fi

for key in "${!allowance[@]}"; do
  if [[ -z ${used[$key]+set} ]]; then
    echo "$allowances_file:${allowance[$key]}: $key is allowed, but no longer found there: remove the line"
    failures=$((failures + 1))
  fi
done

if ((failures > 0)); then
  echo "check_include_order: $failures place(s) against the order (${layers[*]}) or reaching the host outside $host_part/"
  exit 1
fi
summary="check_include_order: ${#files[@]} files follow the order (${layers[*]}); only $host_part/ reaches the host"
((allowed == 0)) || summary+="; $allowed place(s) allowed for now ($allowances_file)"
echo "$summary"
