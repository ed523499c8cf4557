#!/bin/sh
# End to end with a window manager (Debian's openbox) in a real X server: the framed window
# and the info message at start are centred on the screen, and at scale factor 2, where the
# window's form is larger than the 1024 x 768 screen, the framed window takes the screen and
# lies wholly on it (its form scrolls inside).
# Usage: tests/e2e/placement-e2e.sh BUILD_DIR
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tests/e2e/xsession.sh"
e2e_begin "$1"
install_app "$WORK/prefix"

# wait_one_window [NOT]: the id of a visible window of the program, other than NOT.
visible_windows() {
    for id in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && echo "$id"
    done
}
wait_one_window() {
    for _ in $(seq 1 150); do
        ids=$(visible_windows)
        if [ -n "$ids" ] && [ "$ids" != "${1:-}" ]; then
            echo "$ids" | head -1
            return 0
        fi
        sleep 0.1
    done
    fail "kein Fenster"
}

# centred WHAT WINDOW SLACK: the frame's centre lies within SLACK pixels of the screen's.
centred() {
    set -- "$1" "$3" $(frame "$2")
    dx=$(( $3 * 2 + $5 - 1024 )); dy=$(( $4 * 2 + $6 - 768 ))
    [ "${dx#-}" -le $(( $2 * 2 )) ] && [ "${dy#-}" -le $(( $2 * 2 )) ] ||
        fail "$1 nicht mittig: Rahmen $3,$4 ${5}x$6"
}

# inside WHAT WINDOW: the whole frame lies on the screen.
inside() {
    set -- "$1" $(frame "$2")
    [ "$2" -ge 0 ] && [ "$3" -ge 0 ] && [ $(($2 + $4)) -le 1024 ] && [ $(($3 + $5)) -le 768 ] ||
        fail "$1 reicht über den Bildschirm: Rahmen $2,$3 ${4}x$5"
}

# on_screen WHAT WINDOW: the frame's top-left corner, with the title bar, is on the screen.
on_screen() {
    set -- "$1" $(frame "$2")
    [ "$2" -ge 0 ] && [ "$3" -ge 0 ] && [ "$2" -lt 1024 ] && [ "$3" -lt 768 ] ||
        fail "$1 beginnt außerhalb des Bildschirms: $2,$3"
}

start_x
start_wm

for scale in 1 2; do
    QT_SCALE_FACTOR=$scale "$APP" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    info=$(wait_one_window)
    wait_settled "$info" || fail "die Info-Meldung kommt nicht zur Ruhe"
    # Qt learns the frame of a message box only once the window manager has put it round
    # the box; on a busy machine that may come after the box was placed, which leaves it
    # off by up to the title bar's height.
    centred "die Info-Meldung" "$info" 24
    on_screen "die Info-Meldung" "$info"
    xdotool windowactivate --sync "$info" key Return
    main=$(wait_one_window "$info")
    wait_settled "$main" || fail "das Fenster kommt nicht zur Ruhe"
    if [ "$scale" -eq 1 ]; then
        centred "das Fenster" "$main" 1
    else
        inside "das Fenster" "$main"
    fi
    echo "ok: Faktor $scale, Fenster mit Rahmen bei $(frame "$main")"
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
done
