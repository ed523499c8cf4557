#!/bin/sh
# Makes docs/check-16.png and docs/check-40.png: what the pocket computer's screen shows after
# the sixteen lines and after the forty full-width lines of the bundled example, as
# tamrilo-convert --check draws it, three times enlarged like the window's preview; and
# docs/preview.png, the preview of the same file cut from docs/screenshot.png.
# Usage: scripts/check-pictures.sh [BUILD_DIR]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
CONVERT="$BUILD/tamrilo-convert"
EXAMPLE="$ROOT/examples/tamrilo.pcx"

"$CONVERT" "$EXAMPLE" 2>/dev/null | "$CONVERT" --check - | pnmenlarge 3 | pnmtopng >"$ROOT/docs/check-16.png"
"$CONVERT" --full-width "$EXAMPLE" 2>/dev/null | "$CONVERT" --check - | pnmenlarge 3 |
    pnmtopng >"$ROOT/docs/check-40.png"
convert "$ROOT/docs/screenshot.png" -crop 721x97+24+72 +repage "$ROOT/docs/preview.png"
echo "docs/check-16.png docs/check-40.png docs/preview.png"
