#!/usr/bin/env bash
# Builds a fuzz target with clang and fuzzes it briefly, from a fixed seed, starting from the
# committed corpus; what it finds on the way is thrown away.
# Arguments: the fuzz project, its build folder, the target's name, the corpus, the seconds to run.
set -euo pipefail
project=$1 build=$2 target=$3 corpus=$4 seconds=$5

CXX=clang++ cmake -S "$project" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" >/dev/null

found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
"$build/$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/" -print_final_stats=1 "$found" "$corpus"
