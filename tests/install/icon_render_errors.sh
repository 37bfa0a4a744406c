#!/usr/bin/env bash
# The icon renderer refuses what it cannot draw, says why, and leaves no output behind, so a
# bad picture or rule stops the build instead of installing a wrong icon.
# Arguments: the renderer, the program's 32 x 32 picture.
source "$(dirname "$0")/common.sh"
render=$1
picture=$2

convert -size 32x16 xc:red "$scratch/wide.png"

while IFS='|' read -r what input output size; do
    [ -n "$what" ] || continue
    args=("${input//@/$scratch}" "${output//@/$scratch}")
    [ -z "$size" ] || args+=("$size")
    if "$render" "${args[@]}" 2>"$scratch/stderr"; then fail "$what: accepted"; fi
    grep -q '^vantrel-icon-render: ' "$scratch/stderr" || fail "$what: no message"
    [ ! -e "${output//@/$scratch}" ] || fail "$what: left ${output//@/$scratch} behind"
done <<EOT
size zero|$picture|@/a.png|0
size beyond the largest|$picture|@/a.png|513
size not a number|$picture|@/a.png|big
no size for a PNG|$picture|@/a.png|
a size for an SVG|$picture|@/a.svg|64
unknown output kind|$picture|@/a.bmp|64
missing picture|@/none.xpm|@/a.png|64
picture not square|@/wide.png|@/a.png|64
PNG into a missing folder|$picture|@/no/a.png|64
SVG into a missing folder|$picture|@/no/a.svg|
EOT
echo "icon renderer: every bad call refused"
