#!/bin/bash
# Makes the test pictures in tests/pictures with ImageMagick (seeded, so the same each time):
# photo-like pictures at 320x240, which `zintool picture --fit` scales up to 640x480, and a
# screenshot and a drawing at 640x480 as they are.
# Usage: bench/picture_corpus.sh [FOLDER]   (default tests/pictures)
set -euo pipefail
out=${1:-$(dirname "$0")/../tests/pictures}
mkdir -p "$out"
cd "$out"
small=320x240
convert -seed 7 -size $small plasma: -depth 8 plasma.png
convert -size 240x320 gradient:navy-gold -rotate 90 -seed 3 -attenuate 0.5 +noise Gaussian \
  -depth 8 gradient_noise.png
convert -size $small gradient:'#6a7f99'-'#2b2f3a' \
  -fill '#3a2a20' -draw "ellipse 160 250 95 60 0 360" \
  -fill '#d9a27e' -draw "ellipse 160 110 52 66 0 360" \
  -fill '#4a3020' -draw "ellipse 160 62 56 30 180 360" \
  -fill '#2a1a10' -draw "ellipse 140 105 6 4 0 360" -draw "ellipse 180 105 6 4 0 360" \
  -fill '#a0524a' -draw "ellipse 160 148 14 5 0 360" \
  -blur 0x2 -seed 5 -attenuate 0.2 +noise Gaussian -depth 8 portrait.png
convert -seed 11 -size $small plasma:orange-purple -blur 0x3 \
  -font DejaVu-Sans-Bold -pointsize 40 -fill '#00000080' -annotate +32+142 'SUMMER 94' \
  -fill white -annotate +28+138 'SUMMER 94' \
  -font DejaVu-Sans -pointsize 16 -annotate +30+170 'the issue of the long evenings' \
  -depth 8 text_on_picture.png
convert -size 640x480 xc:'#c0c0c0' \
  -fill '#000080' -draw "rectangle 0 0 639 28" \
  -fill white -font DejaVu-Sans-Bold -pointsize 16 -annotate +10+20 'Settings - Display' \
  -fill white -draw "rectangle 20 50 400 400" -fill black -font DejaVu-Sans -pointsize 15 \
  -annotate +32+76 'Resolution:  640 x 480' -annotate +32+100 'Colours:  16' \
  -annotate +32+124 'Refresh:  70 Hz' -annotate +32+148 'Font:  8 x 16' \
  -fill '#808080' -draw "rectangle 440 50 620 90" -fill '#e0e0e0' -draw "rectangle 438 48 616 86" \
  -fill black -annotate +512+74 'OK' \
  -fill '#808080' -draw "rectangle 440 110 620 150" \
  -fill '#e0e0e0' -draw "rectangle 438 108 616 146" -fill black -annotate +500+134 'Cancel' \
  -fill '#008080' -draw "rectangle 20 420 620 462" -depth 8 screenshot.png
convert -size 640x480 xc:white -stroke black -strokewidth 5 -fill none \
  -draw "circle 200 240 200 80" -draw "line 40 440 600 40" -draw "rectangle 360 200 580 400" \
  -stroke '#1060c0' -draw "bezier 40 80 240 480 400 -80 600 320" -depth 8 drawing.png
ls -l "$out"
