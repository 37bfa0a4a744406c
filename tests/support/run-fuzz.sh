#!/usr/bin/env bash
# Fuzzes a libFuzzer target briefly, from a fixed seed, starting from the committed corpus; what it
# finds on the way is thrown away, a crash is kept beside the target.
# Arguments: the fuzz target, the corpus, the seconds to run.
set -euo pipefail
target=$1 corpus=$2 seconds=$3

found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
"$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$(dirname "$target")/" -print_final_stats=1 "$found" "$corpus"
