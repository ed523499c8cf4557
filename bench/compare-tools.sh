#!/bin/sh
# Whole-process conversion of the bundled pictures: tamrilo-convert against netpbm's pcxtoppm,
# ImageMagick's convert and Pillow's PCX reader, as median times, ratios and peak memory.
# Usage: bench/compare-tools.sh [BUILD_DIR] [RUNS]
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${2:-300}
exec /usr/bin/python3 bench/compare_tools.py "$BUILD/tamrilo-convert" "$RUNS" examples/tamrilo.pcx examples/frame.pcx
