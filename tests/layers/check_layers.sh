#!/usr/bin/env bash
# The layers as the build sees them agree with the README's layout table: the product is configured
# alone in a scratch folder with `cmake --graphviz`, and every link between our targets must be one the
# table lists in its "uses" column and lead to a row below (or to the same row), while every use the
# table lists must be a link. Targets of our own missing from the table fail too, and so does the source
# folder itself on an include path, which would let any file include any other.
# Arguments: the source folder.
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/build"

# The object library that qt_add_resources makes for a target's resources is part of that target.
echo 'set(GRAPHVIZ_IGNORE_TARGETS "_resources_[0-9]+$")' >"$scratch/build/CMakeGraphVizOptions.cmake"
cmake -S "$source_dir" -B "$scratch/build" -G Ninja -DBUILD_TESTING=OFF --graphviz="$scratch/layers.dot" \
    >"$scratch/configure.log" || { cat "$scratch/configure.log"; exit 1; }

# "row target" for each target in the table, and "row used" for each use; rows count from the top.
awk -F'|' '
    /^### Layers/ { table = 1; next }
    table && /^#/ { exit }
    table && /^\| `/ {
        ++row
        n = split($3, targets, "`"); for (i = 2; i <= n; i += 2) print row, "target", targets[i]
        n = split($4, uses, "`");    for (i = 2; i <= n; i += 2) print row, "uses", uses[i]
    }' "$source_dir/README.md" >"$scratch/table"
[ -s "$scratch/table" ] || { echo "README.md has no layer table under '### Layers'"; exit 1; }

# "from to" for each link in the graph (its edges are commented "// from -> to").
sed -n 's@.*"node[0-9]*" -> "node[0-9]*".*// \(.*\) -> \(.*\)$@\1 \2@p' "$scratch/layers.dot" >"$scratch/links"
# Our own targets: every node whose name has no "::" (imported targets do).
sed -n 's@.*"node[0-9]*" \[ label = "\([^"]*\)".*@\1@p' "$scratch/layers.dot" | grep -v '::' | sort -u >"$scratch/own"

status=0
declare -A row_of
while read -r row kind name; do [ "$kind" = target ] && row_of[$name]=$row; done <"$scratch/table"
while read -r target; do
    [ -n "${row_of[$target]:-}" ] || { echo "target $target is in no row of the README's layer table"; status=1; }
done <"$scratch/own"

# The uses each row has in the graph, as "row used"; links inside a row are free.
while read -r from to; do
    [ -n "${row_of[$from]:-}" ] && [ -n "${row_of[$to]:-}" ] || continue
    if [ "${row_of[$to]}" -lt "${row_of[$from]}" ]; then
        echo "upward dependency: $from (row ${row_of[$from]}) links $to (row ${row_of[$to]})" >&2
    elif [ "${row_of[$to]}" -gt "${row_of[$from]}" ]; then
        echo "${row_of[$from]} $to"
    fi
done <"$scratch/links" 2>"$scratch/upward" | sort -u >"$scratch/linked"
[ -s "$scratch/upward" ] && { cat "$scratch/upward"; status=1; }
awk '$2 == "uses" { print $1, $3 }' "$scratch/table" | sort -u >"$scratch/listed"

while read -r row used; do
    echo "the build links row $row to $used, which the README's table does not list"; status=1
done < <(comm -23 "$scratch/linked" "$scratch/listed")
while read -r row used; do
    echo "the README's table lists $used as used by row $row, which the build does not link"; status=1
done < <(comm -13 "$scratch/linked" "$scratch/listed")
root=$(cd "$source_dir" && pwd)
if grep -Eq -- "-(I|isystem) ?$root([\" ]|/?\\\")" "$scratch/build/compile_commands.json"; then
    echo "the source folder $root is on an include path"
    status=1
fi
exit $status
