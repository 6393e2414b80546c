#!/usr/bin/env bash
# The scan benchmark: for each log size (in MB of 2^20 bytes; default 10 100 1024), `kavix /A`
# on a generated node, `wc -l` and `cat >/dev/null` on the same log, from a warm page cache;
# then the same scan in a real terminal (tmux, 80 x 25).
#
#   bench/run.sh [MB ...]          e.g. bench/run.sh 10 100   for a quicker run
#
# Environment:
#   KAVIX_BENCH_DIR   where the generated nodes live (default /tmp/kavix-bench); a node is made
#                     once per size and seed and kept for later runs
#   KAVIX_BUILD_DIR   the build tree with kavix and kavix_log_generator (default <repo>/build;
#                     built there, Release, when missing)
#   KAVIX_BINARY      the kavix to measure (default $KAVIX_BUILD_DIR/kavix)
#   KAVIX_BENCH_RUNS  runs per figure, the best one kept (default 3)
#   KAVIX_BENCH_SEED  the generator's seed (default 1995)
#   KAVIX_BENCH_TERMINAL=0  leaves out the terminal runs
#
# Every kavix run is a first scan: the history files and reports of the previous run are
# removed, so all transfer records are written and the call lists cover the whole history.
# Reports are written in the node's directory, on the same file system as the log.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${KAVIX_BUILD_DIR:-$repo/build}
bench_dir=${KAVIX_BENCH_DIR:-/tmp/kavix-bench}
runs=${KAVIX_BENCH_RUNS:-3}
seed=${KAVIX_BENCH_SEED:-1995}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 100 1024)

die() {
  echo "bench/run.sh: $*" >&2
  exit 1
}

for size in "${sizes[@]}"; do
  [[ $size =~ ^[0-9]+([.][0-9]+)?$ ]] && [ "$size" != 0 ] || die "a size is a number of megabytes, not '$size'"
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "KAVIX_BENCH_RUNS must be a positive number"
[ -x /usr/bin/time ] || die "/usr/bin/time is missing: run ./install-deps.sh --tests (Debian package 'time')"

generator=$build/bench/kavix_log_generator
binary=${KAVIX_BINARY:-$build/kavix}
if [ ! -x "$generator" ] || [ ! -x "$binary" ]; then
  echo "Building kavix and the log generator in $build ..." >&2
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" --target kavix kavix_log_generator >/dev/null
fi
[ -x "$generator" ] || die "no log generator at $generator"
[ -x "$binary" ] || die "no kavix at $binary"
mkdir -p "$bench_dir"
bench_dir=$(cd "$bench_dir" && pwd)

export LANG=C.UTF-8 LC_ALL=C.UTF-8

# Seconds since the epoch with microseconds, from bash itself (no process started).
now() { echo "${EPOCHREALTIME/,/.}"; }

# best_of COMMAND...: runs the command $runs times (output to /dev/null) and sets best_wall
# (seconds), best_cpu (user + system seconds) and best_rss (KB of peak resident memory), each
# of the run with the best wall time.
best_of() {
  local start end wall rss cpu i
  best_wall=""
  best_rss=""
  best_cpu=""
  for ((i = 0; i < runs; i++)); do
    [ -n "${before_each:-}" ] && $before_each
    start=$(now)
    /usr/bin/time -f '%M %U %S' -o "$bench_dir/time.out" "$@" >/dev/null 2>"$bench_dir/stderr.out" ||
      die "'$*' failed: $(tail -n 3 "$bench_dir/stderr.out")"
    end=$(now)
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
    read -r rss cpu < <(tail -n 1 "$bench_dir/time.out" | awk '{ printf "%s %.2f\n", $1, $2 + $3 }')
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
      best_wall=$wall
      best_rss=$rss
      best_cpu=$cpu
    fi
  done
}

# The node's output of the previous run goes, so that every run is a first scan.
fresh_node() {
  rm -f "$node"/KAVIXi.HIS "$node"/KAVIXo.HIS "$node"/COSTS.KVX "$node"/FILEO.KVX "$node"/FILEI.KVX
}

# Runs kavix /A in a tmux terminal of 80 x 25 and sets term_wall (seconds of the scan, measured
# inside the terminal) and term_status.
terminal_run() {
  local socket="kavix-bench-$$" conf="$bench_dir/tmux.conf" script="$bench_dir/terminal-run.sh" i
  printf 'set -g status off\nset -g default-terminal screen\n' > "$conf"
  cat > "$script" <<EOF
cd '$node' || exit 1
start=\${EPOCHREALTIME/,/.}
FD='$node' '$binary' /A
status=\$?
end=\${EPOCHREALTIME/,/.}
echo "\$start \$end \$status" > '$bench_dir/terminal.out'
EOF
  term_wall=""
  for ((i = 0; i < runs; i++)); do
    fresh_node
    rm -f "$bench_dir/terminal.out"
    tmux -u -L "$socket" -f "$conf" new-session -d -x 80 -y 25 \
      "env TERM=screen bash --norc --noprofile '$script'; tmux -L '$socket' wait-for -S kavix-bench-done"
    tmux -L "$socket" wait-for kavix-bench-done
    tmux -L "$socket" kill-server >/dev/null 2>&1 || true
    [ -s "$bench_dir/terminal.out" ] || die "the terminal run left no timing"
    local start end status wall
    read -r start end status < "$bench_dir/terminal.out"
    [ "$status" = 0 ] || die "kavix /A in the terminal ended with status $status"
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
    if [ -z "$term_wall" ] || awk -v a="$wall" -v b="$term_wall" 'BEGIN { exit !(a < b) }'; then
      term_wall=$wall
    fi
  done
}

row() {  # size command wall cpu megabytes reference_wall rss_kb [note]
  awk -v size="$1" -v cmd="$2" -v wall="$3" -v cpu="$4" -v mb="$5" -v ref="$6" -v rss="$7" -v note="${8:-}" 'BEGIN {
    ratio = ref > 0 ? sprintf("%8.1f", wall / ref) : "       -"
    mbs = wall > 0 ? sprintf("%9.1f", mb / wall) : "        -"
    mem = rss == "-" ? "        -" : sprintf("%6.1f MB", rss / 1024)
    cpus = cpu == "-" ? "       -" : sprintf("%8.2f", cpu)
    printf "%8s  %-22s %8.3f %s %s %s %s  %s\n", size " MB", cmd, wall, cpus, mbs, ratio, mem, note
  }'
}

echo "nproc: $(nproc)   load: $(cut -d' ' -f1-3 /proc/loadavg)   runs per figure: $runs (best kept)   nodes in: $bench_dir"
printf '%8s  %-22s %8s %8s %9s %8s %9s\n' size command "wall s" "cpu s" "MB/s" "x wc -l" "peak RSS"
declare -A kavix_wall
for size in "${sizes[@]}"; do
  node="$bench_dir/node-$size-$seed"
  if [ ! -s "$node/FD.LOG" ] || [ ! -f "$node/made" ] || [ "$generator" -nt "$node/made" ]; then
    rm -rf "$node"
    mkdir -p "$node"
    "$generator" "$node" "$size" "$seed" || die "the generator failed for $size MB"
    touch "$node/made"
  fi
  log="$node/FD.LOG"
  megabytes=$(awk -v b="$(stat -c %s "$log")" 'BEGIN { printf "%.3f", b / 1048576 }')
  cat "$log" > /dev/null  # warm cache

  before_each=""
  best_of wc -l "$log"
  wc_wall=$best_wall wc_rss=$best_rss wc_cpu=$best_cpu
  best_of cat "$log"
  cat_wall=$best_wall cat_rss=$best_rss cat_cpu=$best_cpu
  before_each=fresh_node
  cd "$node"
  best_of env FD="$node" "$binary" /A
  cd - >/dev/null
  before_each=""
  kavix_wall[$size]=$best_wall

  row "$size" "kavix /A" "$best_wall" "$best_cpu" "$megabytes" "$wc_wall" "$best_rss"
  row "$size" "wc -l" "$wc_wall" "$wc_cpu" "$megabytes" "$wc_wall" "$wc_rss"
  row "$size" "cat >/dev/null" "$cat_wall" "$cat_cpu" "$megabytes" "$wc_wall" "$cat_rss"
  if [ "${KAVIX_BENCH_TERMINAL:-1}" = 0 ]; then
    :
  elif command -v tmux >/dev/null 2>&1; then
    terminal_run
    note=$(awk -v t="$term_wall" -v h="$best_wall" 'BEGIN { printf "x headless %.2f", (h > 0 ? t / h : 0) }')
    row "$size" "kavix /A, tmux 80x25" "$term_wall" "-" "$megabytes" "$wc_wall" "-" "$note"
  else
    echo "$(printf '%8s' "$size MB")  kavix /A, tmux 80x25   skipped: tmux is not installed"
  fi
done

# Growth from each size to the next: time ratio against size ratio.
prev=""
for size in "${sizes[@]}"; do
  if [ -n "$prev" ]; then
    awk -v a="$prev" -v b="$size" -v ta="${kavix_wall[$prev]}" -v tb="${kavix_wall[$size]}" 'BEGIN {
      printf "growth %s MB -> %s MB: size x %.1f, kavix time x %.1f\n", a, b, b / a, (ta > 0 ? tb / ta : 0) }'
  fi
  prev=$size
done
rm -f "$bench_dir/time.out" "$bench_dir/stderr.out" "$bench_dir/terminal.out" "$bench_dir/terminal-run.sh" "$bench_dir/tmux.conf"
