#!/usr/bin/env bash
# scripts/ctest-verdict on a real CTest run of a small project, run in parallel as ./test runs: a
# pass, a failure, a skip by exit status 77, a Qt Test whose initTestCase skipped (the pattern
# vantrel_add_test gives every Qt Test), and one that passed with a case skipped; each is counted
# once, as what it is.
# Arguments: the verdict script.
set -euo pipefail
verdict=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$scratch/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(verdict NONE)
enable_testing()
add_test(NAME passes COMMAND true)
add_test(NAME fails COMMAND false)
add_test(NAME exits_77 COMMAND sh -c "echo 'no memory control group here'; exit 77")
set_tests_properties(exits_77 PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME qt_skipped COMMAND printf "SKIP   : T::initTestCase() no sample\nTotals: 0 passed, 0 failed, 1 skipped, 0 blacklisted, 1ms\n")
add_test(NAME qt_partly COMMAND printf "PASS   : T::a()\nSKIP   : T::b(row) not as root\nSKIP   : T::c() nor here\nTotals: 1 passed, 0 failed, 2 skipped, 0 blacklisted, 1ms\n")
set_tests_properties(qt_skipped qt_partly PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : [A-Za-z0-9_]+::initTestCase\\(\\)")
CMAKE
cmake -S "$scratch" -B "$scratch/build" >/dev/null
ctest --test-dir "$scratch/build" -j 5 >"$scratch/build/ctest.log" 2>&1 || true
dir="$scratch/build"
expected="passed 2
skipped $dir: exits_77
skipped $dir: qt_skipped
partly $dir: qt_partly: 2 cases skipped (T::b(row) not as root)
failure $dir: fails"
actual=$("$verdict" "$dir" | LC_ALL=C sort)
diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") >&2 || fail "the verdict differs (< expected, > found)"

# A run that ended before its summary is a failure, not a pass.
head -3 "$dir/ctest.log" >"$dir/ctest.log.cut" && mv "$dir/ctest.log.cut" "$dir/ctest.log"
[ "$("$verdict" "$dir")" = "failure $dir: ctest gave no summary" ] || fail "a run without a summary was not a failure"
echo "verdict: $(echo "$actual" | wc -l) lines as expected"
