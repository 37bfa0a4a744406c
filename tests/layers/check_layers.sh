#!/usr/bin/env bash
# The layers as the build sees them agree with the layer table of docs/architecture.md: the product
# is configured alone in a scratch folder with `cmake --graphviz`, and every link between our
# targets must be one the table lists in its "uses" column and lead to a row below (or to the same
# row), while every use the table lists must be a link. How far each row reaches into Qt and X
# through all its links must be what its "Qt" column says. Targets of our own missing from the table
# fail too, and so do the source folder itself on an include path, which would let any file include
# any other, and files of one folder that include each other in a circle. Configured with the tests
# as lint builds them (no shared precompiled headers), the product's targets must link as they do
# alone, and the socket tests reach no Gui.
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

# "row target" for each target in the table, "row used" for each use and "row qt level folder" for its
# Qt column; rows count from the top.
awk -F'|' '
    /^## Layers/ { table = 1; next }
    table && /^#/ { exit }
    table && /^\| `/ {
        ++row
        n = split($3, targets, "`"); for (i = 2; i <= n; i += 2) print row, "target", targets[i]
        n = split($4, uses, "`");    for (i = 2; i <= n; i += 2) print row, "uses", uses[i]
        qt = $5; gsub(/ /, "", qt); folder = $2; gsub(/[ `]/, "", folder); print row, "qt", qt, folder
    }' "$source_dir/docs/architecture.md" >"$scratch/table"
[ -s "$scratch/table" ] || { echo "docs/architecture.md has no layer table under '## Layers'"; exit 1; }

# "from to" for each link in the graph (its edges are commented "// from -> to").
sed -n 's@.*"node[0-9]*" -> "node[0-9]*".*// \(.*\) -> \(.*\)$@\1 \2@p' "$scratch/layers.dot" >"$scratch/links"
# Our own targets: every node whose name has no "::" (imported targets do).
sed -n 's@.*"node[0-9]*" \[ label = "\([^"]*\)".*@\1@p' "$scratch/layers.dot" | grep -v '::' | sort -u >"$scratch/own"

status=0
declare -A row_of
while read -r row kind name; do [ "$kind" = target ] && row_of[$name]=$row; done <"$scratch/table"
while read -r target; do
    [ -n "${row_of[$target]:-}" ] || { echo "target $target is in no row of the layer table"; status=1; }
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
    echo "the build links row $row to $used, which the layer table does not list"; status=1
done < <(comm -23 "$scratch/linked" "$scratch/listed")
while read -r row used; do
    echo "the layer table lists $used as used by row $row, which the build does not link"; status=1
done < <(comm -13 "$scratch/linked" "$scratch/listed")

# "target level" for each target in the file $2: what its links in the file $1 reach, followed through
# every target.
reach() {
    awk -v own="$2" '
        { next_[$1] = next_[$1] " " $2 }
        END {
            while ((getline target <own) > 0) {
                split("", seen); seen[target] = 1; queue[1] = target; head = 1; tail = 1; level = "–"
                while (head <= tail) {
                    node = queue[head++]
                    if (node ~ /^(Qt6::(Gui|Widgets)|X11::)/) level = "Gui"
                    else if (node == "Qt6::Core" && level == "–") level = "Core"
                    n = split(next_[node], parts, " ")
                    for (i = 1; i <= n; ++i) if (!(parts[i] in seen)) { seen[parts[i]] = 1; queue[++tail] = parts[i] }
                }
                print target, level
            }
        }' "$1"
}
reach "$scratch/links" "$scratch/own" >"$scratch/levels"
declare -A row_level
while read -r target level; do
    row=${row_of[$target]:-}
    [ -n "$row" ] || continue
    case "${row_level[$row]:-–} $level" in
        *" Gui" | "– Core") row_level[$row]=$level ;;
    esac
done <"$scratch/levels"
while read -r row kind level folder; do
    [ "$kind" = qt ] || continue
    [ "${row_level[$row]:-–}" = "$level" ] ||
        { echo "$folder (row $row) reaches Qt as far as ${row_level[$row]:-–}, the layer table says $level"; status=1; }
done <"$scratch/table"

mkdir "$scratch/tests"
cp "$scratch/build/CMakeGraphVizOptions.cmake" "$scratch/tests"
cmake -S "$source_dir" -B "$scratch/tests" -G Ninja -DBUILD_TESTING=ON -DVANTREL_SHARED_HEADERS=OFF \
    -DVANTREL_BENCH=OFF -DVANTREL_TEST_KINDS=unit --graphviz="$scratch/tests.dot" >"$scratch/tests.log" ||
    { cat "$scratch/tests.log"; exit 1; }
sed -n 's@.*"node[0-9]*" -> "node[0-9]*".*// \(.*\) -> \(.*\)$@\1 \2@p' "$scratch/tests.dot" >"$scratch/test-links"
product_links() { awk -v own="$scratch/own" 'BEGIN { while ((getline t <own) > 0) mine[t] = 1 }
                                             ($1 in mine) && ($2 in mine)' "$1" | sort -u; }
while read -r from to; do
    echo "with the tests, $from links $to, which it does not in the product alone"; status=1
done < <(comm -13 <(product_links "$scratch/links") <(product_links "$scratch/test-links"))
sed -n 's@.*"node[0-9]*" \[ label = "\([^"]*\)".*@\1@p' "$scratch/tests.dot" |
    grep -E '^tst_(socket_|notification_order$|reverse_lookup$)' | sort -u >"$scratch/socket-tests"
[ -s "$scratch/socket-tests" ] || { echo "the test build has no socket tests"; status=1; }
while read -r target level; do
    if [ "$level" = Gui ]; then echo "the socket test $target reaches Qt's Gui or X"; status=1; fi
done < <(reach "$scratch/test-links" "$scratch/socket-tests")

root=$(cd "$source_dir" && pwd)
if grep -Eq -- "-(I|isystem) ?$root([\" ]|/?\\\")" "$scratch/build/compile_commands.json"; then
    echo "the source folder $root is on an include path"
    status=1
fi
"$(dirname "$0")/include_circles.sh" "$source_dir" || status=1
exit $status
