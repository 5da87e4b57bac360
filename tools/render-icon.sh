#!/usr/bin/env bash
# Renders the application icon from its one SVG source:
#   src/ui/resources/icon/MAINICON-<N>.png  (RGBA, N = 256 128 96 72 64 48 32 24 16)
#   src/ui/resources/icon/MAINICON.ico      (all of those sizes)
# Run it from the repository root. The build uses the committed results and
# does not call this script.
# Needs: rsvg-convert (Debian package librsvg2-bin) and ImageMagick 6 "convert".
set -euo pipefail

dir=src/ui/resources/icon
svg="$dir/tavrinel.svg"
sizes=(256 128 96 72 64 48 32 24 16)

for tool in rsvg-convert convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "render-icon.sh: '$tool' is missing (rsvg-convert: librsvg2-bin, convert: imagemagick)" >&2
        exit 1
    fi
done
if [[ ! -f "$svg" ]]; then
    echo "render-icon.sh: $svg not found; run me from the repository root" >&2
    exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

pngs=()
for n in "${sizes[@]}"; do
    out="$dir/MAINICON-$n.png"
    rsvg-convert -w "$n" -h "$n" -f png -o "$tmp/raw-$n.png" "$svg"
    # force 8-bit RGBA (colour type 6) whatever the renderer chose
    convert "$tmp/raw-$n.png" -strip -depth 8 -define png:color-type=6 "PNG32:$out"
    pngs+=("$out")
done

convert "${pngs[@]}" "$dir/MAINICON.ico"

echo "render-icon.sh: wrote ${#pngs[@]} PNG files and $dir/MAINICON.ico"
