#!/usr/bin/env bash
# `-DVANTREL_TEST_KINDS` takes any list of kinds: each kind alone, and a pair, configures in a scratch
# folder and registers tests of those kinds only, at least one of each.
# Arguments: the source folder.
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
for kinds in unit window e2e proof fuzz install "unit;window"; do
    build="$scratch/${kinds//;/-}"
    if ! cmake -S "$source_dir" -B "$build" -G Ninja -DBUILD_TESTING=ON "-DVANTREL_TEST_KINDS=$kinds" \
        -DVANTREL_BENCH=OFF >"$build.log" 2>&1; then
        echo "FAIL: '$kinds' does not configure:" && grep -A5 'CMake Error' "$build.log" | head -30
        status=1
        continue
    fi
    total=$(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: //p')
    of_kinds=0
    for kind in ${kinds//;/ }; do
        count=$(ctest --test-dir "$build" -N -L "^$kind\$" | sed -n 's/^Total Tests: //p')
        [ "$count" -gt 0 ] || { echo "FAIL: '$kinds' registers no test of kind $kind"; status=1; }
        of_kinds=$((of_kinds + count))
    done
    # A test carries one kind: the counts of the kinds asked for add up to every test registered.
    [ "$of_kinds" -eq "$total" ] || { echo "FAIL: '$kinds' registers $total tests, $of_kinds of those kinds"; status=1; }
    echo "$kinds: $total tests"
done
exit $status
