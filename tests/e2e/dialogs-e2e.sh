#!/bin/sh
# End to end with a window manager (Debian's openbox) on small screens at a large scale: at
# scale factor 2 on 1280 x 800 and on 1024 x 600 the file dialogs (load and save) and the send
# dialog lie wholly on the screen, their frames included, so that every control of them is
# reachable.
# Usage: tests/e2e/dialogs-e2e.sh BUILD_DIR
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tests/e2e/xsession.sh"
e2e_begin "$1"
install_app "$WORK/prefix"

# frame WINDOW: prints "LEFT TOP WIDTH HEIGHT" of the window with its decoration.
frame() {
    info=$(xwininfo -id "$1")
    x=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    w=$(echo "$info" | sed -n 's/.*Width: *//p')
    h=$(echo "$info" | sed -n 's/.*Height: *//p')
    set -- $(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    [ $# -eq 4 ] || set -- 0 0 0 0
    echo "$((x - $1)) $((y - $3)) $((w + $1 + $2)) $((h + $3 + $4))"
}

# inside WHAT WINDOW: the whole frame lies on the screen.
inside() {
    set -- "$1" $(frame "$2")
    [ "$2" -ge 0 ] && [ "$3" -ge 0 ] && [ $(($2 + $4)) -le $WIDTH ] &&
        [ $(($3 + $5)) -le $HEIGHT ] ||
        fail "$1 reicht über den Bildschirm: Rahmen $2,$3 ${4}x$5"
    echo "ok: $1 mit Rahmen bei $2,$3 ${4}x$5"
}

# dialog_inside KEY TITLE: opens the dialog with the key, checks it once it has settled and
# closes it with Escape.
dialog_inside() {
    press "$MAIN" "$1"
    dialog=$(wait_window "$2") || fail "kein Dialog »$2«"
    sleep 1.5
    inside "»$2«" "$dialog"
    xdotool windowfocus --sync "$dialog" key Escape
    for _ in $(seq 1 50); do
        has_window "$2" >/dev/null || return 0
        sleep 0.1
    done
    fail "»$2« schließt nicht"
}

for screen in 1280x800 1024x600; do
    WIDTH=${screen%x*}
    HEIGHT=${screen#*x}
    XSCREEN=${screen}x24 start_x
    openbox >/dev/null 2>&1 &
    WM_PID=$!
    sleep 1
    HOME="$WORK" QT_SCALE_FACTOR=2 "$APP" "$ROOT/examples/tamrilo.pcx" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    info=$(wait_window "$APP")
    xdotool windowactivate --sync "$info" key Return
    MAIN=$(wait_window "Tamrilo v0.4ß")
    sleep 1
    echo "$screen:"
    dialog_inside ctrl+o "Grafik laden"
    dialog_inside ctrl+s "Als BASIC-Datei speichern"
    dialog_inside ctrl+t "An den PC-E500 senden"
    stop_x
    APP_PID=""
    WM_PID=""
    XVFB_PID=""
done
