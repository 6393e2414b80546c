#!/usr/bin/env bash
# The monthly page (MONTHLY.HTM) in a real browser, headless Chromium: the page of the example node
# in English (/I) and in Spanish (/E), and of a node whose 3 MB log comes from the benchmark's
# generator, with two systems added to its list and its log under hostile names
# (<script>alert(1)</script> and " onload="x). tests/e2e/support/page_check.py loads each page
# from a server on 127.0.0.1 and checks what the browser builds and draws: no request but the page
# itself, no script or "on..." attribute, the totals the costs report's, one bar per month and per
# system shown, the hostile names as text, nothing wider than 400 or 1024 pixels, screenshots that
# are not blank in light and dark mode, and the example's page printed on at most two A4 pages.
#
# Exit status 77 (skipped) when there is no Chromium: "missing tool" where Debian has one for this
# machine (./install-deps.sh --tests installs it, and test.sh fails on such a skip), a skip of its
# own where it has none. Set KAVIX_PAGE_SHOTS to a directory to keep the screenshots.
. "$(dirname "$0")/support/prologue.sh"
need_tools python3

binary="${KAVIX_BINARY:?KAVIX_BINARY is not set}"
build="${KAVIX_BUILD_DIR:?KAVIX_BUILD_DIR is not set}"
source_dir="${KAVIX_SOURCE_DIR:?KAVIX_SOURCE_DIR is not set}"

browser=$(command -v chromium-headless-shell || command -v chromium || true)
if [ -z "$browser" ]; then
  # A missing tool where Debian has it for this machine (test.sh fails on that); a skip of its own
  # where it has none.
  for name in chromium-headless-shell chromium; do
    apt-cache policy "$name" 2>/dev/null | grep -Eq '^ *Candidate: [^(]' && need_tools "$name"
  done
  skip "Debian has no Chromium (chromium-headless-shell or chromium) for this machine: MONTHLY.HTM is not checked in a browser"
fi

# kavix /A in a node directory, with the options given.
scan() {
  local node=$1
  shift
  (cd "$node" && FD="$node" "$binary" /A "$@" < /dev/null > "$work/screen" 2> "$work/err")
  local status=$?
  [ "$status" -eq 0 ] || fail "kavix /A $* in $node ended with status $status: $(cat "$work/err")"
  [ -f "$node/MONTHLY.HTM" ] || fail "no MONTHLY.HTM in $node"
}

# The example node in both languages.
for language in I E; do
  node="$work/example-$language"
  mkdir "$node"
  cp "$source_dir"/examples/{FD.LOG,KAVIX.SYS,KAVIX.CFG,KAVIX.INF} "$node"/
  scan "$node" "/$language"
done

# The generated node, with the two hostile systems called at the end of its last day.
generator="$build/bench/kavix_log_generator"
node="$work/generated"
if [ ! -x "$generator" ]; then
  fail "$generator has not been built"
else
  mkdir "$node"
  "$generator" "$node" 3 1995 > /dev/null || fail "the log generator failed"
  printf '%s\r\n' '%<script>alert(1)</script>  5.00  30  60' '%"_onload="x  3.00  20  40' >> "$node/KAVIX.CFG"
  header=$(grep -a '^----------' "$node/FD.LOG" | tail -n 1 | tr -d '\r')
  printf '%s\r\n' "$header" \
    "+ 23:58:00  Calling 2:999/1, <script>alert(1)</script>" \
    "+ 23:58:20  2:999/1, <script>alert(1)</script>" \
    "~ 23:58:20  SysOp: Mallory" \
    "~ 23:58:20  Using: Evil 6.66" \
    "\$ 23:59:00  Summary To 2:999/1, 00:40, 0 files" \
    "  23:59:01  Hangup" \
    "+ 23:59:10  Calling 2:999/2, \" onload=\"x" \
    "+ 23:59:20  2:999/2, \" onload=\"x" \
    "~ 23:59:20  SysOp: Mallory" \
    "~ 23:59:20  Using: Evil 6.66" \
    "\$ 23:59:50  Summary To 2:999/2, 00:30, 0 files" >> "$node/FD.LOG"
  scan "$node"
fi

if [ "$failures" -eq 0 ]; then
  python3 "$source_dir/tests/e2e/support/page_check.py" "$browser" "$work" \
    "example-en=$work/example-I,print" "example-es=$work/example-E,print" "generated=$node,hostile" ||
    failures=$((failures + 1))
fi

finish "the monthly page checked in $("$browser" --version 2>/dev/null | head -n 1)"
