# The start and the end that every end-to-end and packaging script shares. Source it first:
#   . "$(dirname "$0")/support/prologue.sh"            (from tests/e2e/)
#   . "$(dirname "$0")/../e2e/support/prologue.sh"     (from tests/packaging/)
#
# It sets `set -u` and LANG and LC_ALL to C.UTF-8, and gives:
#   work             a scratch folder of the script's own, removed at the end (kept, and named
#                    on standard output, when KAVIX_KEEP_WORK is set). A script that needs a
#                    short path sets work_template (a mktemp template) before sourcing this.
#   failures, label  the count of failures so far (0), and the name of the case being checked
#                    (empty at first), which the script sets as it goes.
#   fail MESSAGE     prints "FAIL [label]: MESSAGE" (without the brackets when label is empty)
#                    and counts it; then calls the script's function show_on_fail, if it has one
#                    (the screen, the output: what helps read the failure).
#   at_exit COMMAND  runs COMMAND (a string, evaluated) at the end, before the scratch folder is
#                    removed; the last one given runs first. The end comes with the script's exit,
#                    or with SIGINT, SIGTERM or SIGHUP.
#   need_tools TOOL...  skips the test unless every TOOL is there: a command on the PATH, or an
#                    executable file when TOOL is a path. A skip prints
#                    "SKIP: missing tool: TOOL ..." and exits 77, which ctest counts as skipped
#                    (every script is registered with SKIP_RETURN_CODE 77), and which test.sh
#                    fails on: ./install-deps.sh --tests must install every tool a test needs.
#   skip REASON      skips the test for another reason: prints "SKIP: REASON", exits 77.
#   wait_until SECONDS COMMAND [ARG...]
#                    runs COMMAND every 0.05 s until it succeeds (status 0), or until SECONDS (a
#                    whole number) seconds have passed (status 1). Tests wait for what they check with this,
#                    never with a fixed sleep.
#   finish TEXT      the end of the script: with failures, prints "N failure(s)" and exits 1;
#                    otherwise prints "ok: TEXT" and exits 0.

set -u
export LANG=C.UTF-8 LC_ALL=C.UTF-8

failures=0
label=""

fail() {
  echo "FAIL${label:+ [$label]}: $*"
  failures=$((failures + 1))
  if declare -F show_on_fail >/dev/null; then show_on_fail; fi
}

skip() {
  echo "SKIP: $*"
  exit 77
}

need_tools() {
  local tool missing=()
  for tool in "$@"; do
    if [[ $tool == */* ]]; then
      [ -x "$tool" ] || missing+=("$tool")
    else
      command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    fi
  done
  [ ${#missing[@]} -eq 0 ] || skip "missing tool: ${missing[*]} (./install-deps.sh --tests installs the tools)"
}

# The clock in microseconds (bash's EPOCHREALTIME without its decimal point).
_now_us() { local t=${EPOCHREALTIME/[.,]/}; echo $((10#$t)); }

wait_until() {
  local seconds=$1
  shift
  local deadline=$(($(_now_us) + seconds * 1000000))
  while :; do
    "$@" && return 0
    [ "$(_now_us)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "ok: $*"
  exit 0
}

_exit_commands=()
at_exit() { _exit_commands=("$1" "${_exit_commands[@]}"); }
_at_end() {
  local command
  for command in "${_exit_commands[@]}"; do eval "$command"; done
  if [ -n "${KAVIX_KEEP_WORK:-}" ]; then
    echo "scratch folder kept: $work"
  else
    rm -rf "$work"
  fi
}
if [ -n "${work_template:-}" ]; then
  work=$(mktemp -d "$work_template")
else
  work=$(mktemp -d)
fi
trap _at_end EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
