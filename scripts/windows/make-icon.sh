#!/usr/bin/env bash
# Draws src/app/windows/varneth.ico, the Windows program's icon: the shapes of
# src/app/install/varneth.svg (a screen with a subtitle's two lines on a stand), drawn at 256 px
# with ImageMagick and scaled down to each size Windows asks for. The .ico is kept in the
# repository, so the build needs no drawing tool; run this again after changing the picture.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# ImageMagick 6 has no SVG renderer without librsvg: the same shapes in its own drawing language,
# at four times the SVG's 64-unit grid.
convert -size 256x256 xc:none \
    -fill '#0060c0' -draw 'roundrectangle 16,32 239,199 20,20' \
    -fill '#c0c0c0' -draw 'roundrectangle 36,52 219,179 8,8' \
    -fill '#00ffff' -draw 'roundrectangle 52,120 203,139 8,8' \
    -fill '#00ffff' -draw 'roundrectangle 72,152 183,167 8,8' \
    -fill '#004080' -draw 'polygon 104,200 152,200 168,232 88,232' \
    -fill '#0060c0' -draw 'circle 128,84 128,104' \
    png32:"$work/256.png"
sizes=(16 24 32 48 64 256)
for s in "${sizes[@]}"; do
    [ "$s" = 256 ] || convert "$work/256.png" -filter Lanczos -resize "${s}x${s}" png32:"$work/$s.png"
done
files=()
for s in "${sizes[@]}"; do files+=("$work/$s.png"); done
convert "${files[@]}" "$top/src/app/windows/varneth.ico"
echo "$top/src/app/windows/varneth.ico"
