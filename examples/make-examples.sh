#!/bin/sh
# Draws the bundled example pictures with ImageMagick and encodes them with netpbm's ppmtopcx.
# Needs the Debian packages imagemagick, netpbm and fonts-dejavu-core.
set -eu
cd "$(dirname "$0")"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# Black is dark on the pocket computer: -monochrome keeps it as the PBM's 1 bits.
convert -size 240x32 xc:white -font "$FONT" -pointsize 22 -fill black \
    -annotate +6+25 'Tamrilo E500' -monochrome pbm:- | ppmtopcx > tamrilo.pcx

convert -size 240x32 xc:white -fill none -stroke black -strokewidth 1 \
    -draw 'rectangle 0,0 239,31' -draw 'line 0,0 239,31' -draw 'line 0,31 239,0' \
    -draw 'circle 48,16 48,4' -fill black -draw 'rectangle 90,8 110,24' \
    -monochrome pbm:- | ppmtopcx > frame.pcx
