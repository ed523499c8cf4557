#!/bin/sh
# Times the whole tamrilo-convert process against netpbm's pcxtoppm on the same file and
# prints the ratio of the medians (below 1 means tamrilo-convert is faster).
# Usage: bench/compare-pcxtoppm.sh [BUILD_DIR] [PCX_FILE]
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
FILE=${2:-examples/tamrilo.pcx}
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT

hyperfine -N --warmup 50 --runs 1000 --export-json "$OUT" \
    "$BUILD/tamrilo-convert $FILE" "pcxtoppm $FILE" >/dev/null 2>&1

python3 - "$OUT" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
ours, theirs = r[0]["median"], r[1]["median"]
print(f"tamrilo-convert median {ours * 1e6:8.1f} µs")
print(f"pcxtoppm        median {theirs * 1e6:8.1f} µs")
print(f"ratio tamrilo-convert / pcxtoppm: {ours / theirs:.2f}")
PY
