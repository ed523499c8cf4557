#!/bin/sh
# End to end in a real X server: --help, --version and a wrong call without a display; then
# install, start, close the info message, load the example through the real file dialog, mark
# everything, press "Kopieren", read the real clipboard; load another picture by clicking
# "Grafik Laden", and Ctrl+Z with the focus on the button takes that load back.
# Usage: tests/e2e/window-e2e.sh BUILD_DIR
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tests/e2e/xsession.sh"
e2e_begin "$1"
install_app "$WORK/prefix"
EXAMPLE="$ROOT/examples/tamrilo.pcx"
FRAME="$ROOT/examples/frame.pcx"

# Without a display: the call is answered before the window system would be needed.
(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$APP" --help) >"$WORK/help" 2>&1 ||
    { cat "$WORK/help" >&2; echo "FEHLER: --help ohne Display" >&2; exit 1; }
grep -q "DATEI" "$WORK/help" || { echo "FEHLER: --help: $(cat "$WORK/help")" >&2; exit 1; }
(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$APP" --version) >"$WORK/version" 2>&1 ||
    { echo "FEHLER: --version ohne Display: $(cat "$WORK/version")" >&2; exit 1; }
status=0
(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$APP" --gibtsnicht) 2>"$WORK/wrong" || status=$?
[ "$status" -eq 2 ] || { echo "FEHLER: Status $status für eine falsche Option" >&2; exit 1; }

# What the clipboard must hold: the report line and the sixteen lines, as the converter
# writes them.
"$CONVERT" "$EXAMPLE" >"$WORK/lines" 2>"$WORK/report"
"$CONVERT" "$FRAME" >"$WORK/frame-lines" 2>/dev/null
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
copy_until "$main" "$WORK/expected" "den Bericht und die sechzehn Zeilen" ctrl+a alt+k

# Nothing marked; "Grafik Laden" clicked with the mouse loads the frame, and "Kopieren" gives
# its lines.
xdotool mousemove --window "$main" 300 400 click 1
press "$main" ctrl+End
xdotool mousemove --window "$main" 64 19 click 1
dialog=$(wait_window "Grafik laden")
timeout 5 xdotool windowfocus --sync "$dialog"
xdotool type --delay 5 "$FRAME"
xdotool key Return
copy_until "$main" "$WORK/frame-lines" "die Zeilen des Rahmens" alt+k
# Ctrl+Z with the focus on a button takes the whole load back: "Kopieren" gives the example's
# lines again; Ctrl+Shift+Z brings the frame back.
press "$main" ctrl+z
copy_until "$main" "$WORK/lines" "nach Strg+Z die Zeilen des Beispiels" alt+k
press "$main" ctrl+shift+z
copy_until "$main" "$WORK/frame-lines" "nach Strg+Umschalt+Z wieder die Zeilen des Rahmens" alt+k

# Closing the window ends the program with status 0.
close_app "$main"
if [ "$STATUS" -ne 0 ]; then
    echo "FEHLER: Ende mit Status $STATUS" >&2
    exit 1
fi
echo "ok: --help ohne Display; Zwischenablage richtig nach dem Laden, nach Strg+Z und" \
    "Strg+Umschalt+Z; Ende mit Status 0"
