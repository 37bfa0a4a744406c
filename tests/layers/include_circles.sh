#!/usr/bin/env bash
# No two files of one folder of the product include each other in a circle, directly or through others
# of that folder: a file stands for its .h and .cpp together, and it uses another of its folder when
# one of its files has `#include "Other.h"`. tsort finds a circle in each folder's graph of uses.
# Arguments: the source folder.
set -euo pipefail
source_dir=$1
status=0
while read -r folder; do
    uses=$(cd "$source_dir/$folder" && for file in *.h *.cpp; do
        [ -e "$file" ] || continue
        sed -n 's/^#include "\([^"/]*\)\.h".*/\1/p' "$file" | while read -r used; do
            if [ "$used" != "${file%.*}" ] && [ -e "$used.h" ]; then echo "${file%.*} $used"; fi
        done
    done)
    [ -n "$uses" ] || continue
    if ! loop=$(tsort <<<"$uses" 2>&1 >/dev/null); then
        echo "files of $folder include each other in a circle:"
        sed -n 's/^tsort: \([^ ]*\)$/  \1/p' <<<"$loop"
        status=1
    fi
done < <(cd "$source_dir" && find about app packaging platform -name '*.h' -o -name '*.cpp' | xargs -n1 dirname | sort -u)
exit $status
