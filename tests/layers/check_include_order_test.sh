#!/usr/bin/env bash
# Runs the include-order check on each small source tree under FIXTURES and compares the outcome
# with the tree's file "expected": "pass", or "fail FILE:LINE" (the check must fail and name that
# place, and only that one). A tree without a CMakeLists.txt of its own is laid over a copy of
# the tree fixture_base beside FIXTURES (three layers, platform, middle and top, that follow the
# order), so that it holds only what it adds or changes.
#
# Usage: check_include_order_test.sh CHECK_SCRIPT FIXTURES
set -uo pipefail

check=${1:?usage: check_include_order_test.sh CHECK_SCRIPT FIXTURES}
fixtures=${2:?usage: check_include_order_test.sh CHECK_SCRIPT FIXTURES}
base="$fixtures/../fixture_base"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
cases=0
for tree in "$fixtures"/*/; do
  tree=${tree%/}
  name=${tree##*/}
  cases=$((cases + 1))
  read -r outcome place <"$tree/expected"
  root=$tree
  if [[ ! -e $tree/CMakeLists.txt ]]; then
    root="$scratch/$name"
    cp -R "$base" "$root" && cp -R "$tree"/. "$root"/
  fi
  output=$(bash "$check" "$root" 2>&1)
  status=$?
  case $outcome in
    pass)
      if ((status != 0)); then
        echo "FAIL $name: expected the check to pass, it exited $status:"
        echo "$output"
        failed=$((failed + 1))
      else
        echo "ok $name: passes"
      fi
      ;;
    fail)
      reported=$(grep -c "^[^ ]*:[0-9]*: " <<<"$output")
      if ((status != 1)); then
        echo "FAIL $name: expected the check to fail with status 1, it exited $status:"
        echo "$output"
        failed=$((failed + 1))
      elif ! grep -q "^$place: " <<<"$output" || ((reported != 1)); then
        echo "FAIL $name: expected exactly one report, at $place; the check said:"
        echo "$output"
        failed=$((failed + 1))
      else
        echo "ok $name: $(grep "^$place: " <<<"$output")"
      fi
      ;;
    *)
      echo "FAIL $name: unreadable expected file"
      failed=$((failed + 1))
      ;;
  esac
done

if ((cases == 0)); then
  echo "no fixture trees under $fixtures"
  exit 1
fi
if ((failed > 0)); then
  echo "$failed of $cases fixture trees gave the wrong outcome"
  exit 1
fi
echo "all $cases fixture trees gave the expected outcome"
