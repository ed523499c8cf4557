#!/bin/sh
# Makes docs/screenshot.png, the window after loading the bundled example, and
# docs/file-dialog.png, the file dialog in German (it shows the example's folder), under Xvfb.
# Usage: scripts/screenshot.sh [BUILD_DIR]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
. "$ROOT/tests/e2e/xsession.sh"
WORK=$(mktemp -d)
trap 'stop_x; rm -rf "$WORK"' EXIT

start_x
APP="$BUILD/app/tamrilo"
"$APP" >/dev/null 2>&1 &
APP_PID=$!
press "$(wait_window "$APP")" Return
main=$(wait_window "Tamrilo v0.4ß")
load_through_dialog "$main" "$ROOT/examples/tamrilo.pcx"
sleep 0.5
import -window "$main" "$ROOT/docs/screenshot.png"
echo "docs/screenshot.png"

press "$main" ctrl+o
dialog=$(wait_window "Grafik laden")
sleep 0.5
import -window "$dialog" "$ROOT/docs/file-dialog.png"
press "$dialog" Escape
echo "docs/file-dialog.png"
