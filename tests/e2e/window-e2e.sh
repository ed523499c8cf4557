#!/bin/sh
# End to end in a real X server: install, start, close the info message, load the example
# through the real file dialog, mark everything, press "Kopieren", read the real clipboard.
# Usage: tests/e2e/window-e2e.sh BUILD_DIR
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tests/e2e/xsession.sh"
e2e_begin "$1"
install_app "$WORK/prefix"
EXAMPLE="$ROOT/examples/tamrilo.pcx"

# What the clipboard must hold: the report line and the sixteen lines, as the converter
# writes them.
"$CONVERT" "$EXAMPLE" >"$WORK/lines" 2>"$WORK/report"
cat "$WORK/report" "$WORK/lines" | sed '$ s/$//' >"$WORK/expected"
printf '%s' "$(cat "$WORK/expected")" >"$WORK/expected"

start_x
"$APP" >"$WORK/app.log" 2>&1 &
APP_PID=$!

info=$(wait_window "$APP")
if has_window "Tamrilo v0.4ß" >/dev/null; then
    echo "FEHLER: das Fenster erscheint vor der Info-Meldung" >&2
    exit 1
fi
press "$info" Return
main=$(wait_window "Tamrilo v0.4ß")

# Centred on the 1024 x 768 screen, 747 x 507, and neither smaller nor larger allowed.
geometry=$(xdotool getwindowgeometry "$main")
echo "$geometry" | grep -q "Position: 138,130" || { echo "FEHLER: nicht mittig: $geometry" >&2; exit 1; }
echo "$geometry" | grep -q "Geometry: 747x507" || { echo "FEHLER: Größe: $geometry" >&2; exit 1; }
hints=$(xprop -id "$main" WM_NORMAL_HINTS)
for h in "minimum size: 747 by 507" "maximum size: 747 by 507"; do
    echo "$hints" | grep -q "$h" || { echo "FEHLER: Größe veränderbar: $hints" >&2; exit 1; }
done

load_through_dialog "$main" "$EXAMPLE"
xdotool mousemove --window "$main" 300 400 click 1
press "$main" ctrl+a
press "$main" alt+k
sleep 0.3
xclip -o -selection clipboard >"$WORK/clipboard"

if ! cmp -s "$WORK/expected" "$WORK/clipboard"; then
    echo "FEHLER: die Zwischenablage hält nicht den Bericht und die sechzehn Zeilen" >&2
    diff "$WORK/expected" "$WORK/clipboard" >&2 || true
    exit 1
fi

# Closing the window ends the program with status 0.
"$E2E_DIR/close-window.py" "$main"
status=0
wait "$APP_PID" || status=$?
APP_PID=""
if [ "$status" -ne 0 ]; then
    echo "FEHLER: Ende mit Status $status" >&2
    exit 1
fi
echo "ok: Zwischenablage hält $(wc -l <"$WORK/clipboard") Zeilenumbrüche, Ende mit Status 0"
