#!/bin/sh
# End to end in a real X server, as a desktop user meets the window: started with a file on
# the command line under the C locale, "Kopieren" with nothing marked, Tab in the text area,
# Ctrl+S through the real save dialog, Ctrl+Q; and afterwards a private HOME and
# XDG_CONFIG_HOME hold nothing but the saved file.
# Usage: tests/e2e/desktop-e2e.sh BUILD_DIR
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tests/e2e/xsession.sh"
e2e_begin "$1"
install_app "$WORK/prefix"

# The picture in a folder whose name is not ASCII, outside the private home.
mkdir -p "$WORK/Bilder ä" "$WORK/home" "$WORK/config"
PICTURE="$WORK/Bilder ä/tamrilo.pcx"
cp "$ROOT/examples/tamrilo.pcx" "$PICTURE"
"$CONVERT" "$PICTURE" >"$WORK/lines" 2>"$WORK/report"
cat "$WORK/report" "$WORK/lines" >"$WORK/all"
printf '%s' "$(cat "$WORK/all")" >"$WORK/all"  # the whole text area, without a last line end

# wait_gone WINDOW: waits until the window is no longer on the screen.
wait_gone() {
    for _ in $(seq 1 50); do
        xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 0
        sleep 0.1
    done
    fail "das Fenster $1 schließt nicht"
}

# The session bus is the test's own (start_x), as a desktop session gives one: with none, a
# machine with dbus-x11 would start a bus that writes into the private HOME.
start_x
# No session bus: with dbus-x11 installed, libdbus would start one and leave it in HOME.
HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" LANG=C LC_ALL=C DBUS_SESSION_BUS_ADDRESS=disabled: \
    "$APP" "$PICTURE" >"$WORK/app.log" 2>&1 &
APP_PID=$!
info=$(wait_window "$APP")
press "$info" Return
main=$(wait_window "Tamrilo v0.4ß")

# The file from the command line is loaded: the report line and the sixteen lines.
xdotool mousemove --window "$main" 300 400 click 1
copy_until "$main" "$WORK/all" "den Bericht und die sechzehn Zeilen" ctrl+a alt+k

# Nothing marked: exactly the sixteen lines, as plain text only.
xdotool mousemove --window "$main" 300 400 click 1
copy_until "$main" "$WORK/lines" "genau die sechzehn Zeilen" ctrl+End alt+k
targets=$(timeout 5 xclip -o -selection clipboard -t TARGETS)
echo "$targets" | grep -qx 'text/plain' || fail "kein text/plain: $targets"
if echo "$targets" | grep -Eiq 'html|markdown|opendocument|richtext'; then
    fail "mehr als Text in der Zwischenablage: $targets"
fi

# Tab leaves the text area: what is typed then does not land in the text.
xdotool mousemove --window "$main" 300 400 click 1
press "$main" ctrl+End Tab
xdotool type --delay 5 "zzz"
xdotool mousemove --window "$main" 300 400 click 1
copy_until "$main" "$WORK/all" "den unveränderten Text nach Tab" ctrl+a alt+k

# Ctrl+S with nothing marked, through the real save dialog, into the private home.
xdotool mousemove --window "$main" 300 400 click 1
press "$main" ctrl+End ctrl+s
dialog=$(wait_window "Als BASIC-Datei speichern")
timeout 5 xdotool windowfocus --sync "$dialog"
xdotool key ctrl+a
xdotool type --delay 5 "$WORK/home/zeilen.bas"
xdotool key Return
wait_gone "$dialog"
# The window writes the file once the dialog has gone; the name appears with all its bytes.
for _ in $(seq 1 50); do
    [ -e "$WORK/home/zeilen.bas" ] && break
    sleep 0.1
done
cmp -s "$WORK/lines" "$WORK/home/zeilen.bas" || {
    ls -la "$WORK/home" >&2
    fail "die gespeicherte Datei hält nicht die Zeilen"
}

# Ctrl+Q ends the program with status 0.
press "$main" ctrl+q
wait_app
[ "$STATUS" -eq 0 ] || fail "Ende mit Status $STATUS"

left=$(cd "$WORK" && find home config -mindepth 1 ! -path home/zeilen.bas)
[ -z "$left" ] || fail "Dateien hinterlassen: $left"
echo "ok: Befehlszeile, Kopieren ohne Markierung (nur text/plain), Tab, Strg+S, Strg+Q;" \
    "keine Datei außer der gespeicherten"
