#!/bin/sh
# The window against a minimal Qt program in a private Xvfb: time from start to the first
# painted frame and resident memory after one load; then 1,000 loads in a row and a 10 GB
# sparse file against a small one. Usage: bench/compare-window.sh [BUILD_DIR] [RUNS]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${2:-30}
. "$ROOT/tests/e2e/xsession.sh"
e2e_begin "${1:-$ROOT/build}"
start_x

/usr/bin/python3 "$ROOT/bench/compare_window.py" "$BUILD/bench" "$ROOT/examples/tamrilo.pcx" "$RUNS"

cp "$ROOT/examples/tamrilo.pcx" "$WORK/huge.pcx"
truncate -s 10G "$WORK/huge.pcx"
echo
echo "1,000 loads into one window:"
"$BUILD/bench/window_bench" growth "$ROOT/examples/tamrilo.pcx" 1000
echo
echo "a 2 KB file against a 10 GB sparse file (same picture):"
"$BUILD/bench/window_bench" sparse "$ROOT/examples/tamrilo.pcx" "$WORK/huge.pcx"
