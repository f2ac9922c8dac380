#!/bin/bash
# The picture fit measured: for each test picture (tests/pictures), the fit's mean ΔE beside
# blurring until the nearest colours fit and beside the nearest colours with no budget
# (bench/picture_fit.cpp); then `zintool picture` end to end on a 1024x768 photo-like picture
# made with ImageMagick (the best of three runs: wall time, processor time, peak memory).
# Usage: bench/picture_fit.sh [BUILD_DIR]   (default build/)
set -euo pipefail
build=${1:-build}
here=$(dirname "$0")
"$build/bench/picture_fit" "$here"/../tests/pictures/*.png
zintool=$(realpath "$build/tools/zintool")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -seed 3 -size 1024x768 plasma: "$work/photo.png"
for palette in intro main; do
  best=
  for run in 1 2 3; do
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" \
      "$zintool" picture "$work/photo.png" -o "$work/out.png" --palette $palette --fit >"$work/said"
    read -r seconds user system kib <"$work/time"
    if [ -z "$best" ] || (($(echo "$seconds < $best" | bc))); then
      best=$seconds
      cpu=$(echo "$user + $system" | bc)
      peak=$kib
    fi
  done
  printf '1024x768 plasma, %-5s %5.2f s (CPU %5.2f s)  peak %5.1f MiB  %s\n' $palette "$best" "$cpu" \
    "$(echo "$peak / 1024" | bc -l)" "$(sed -n 2p "$work/said" | sed 's/^ *//')"
done
