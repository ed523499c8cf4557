# Shell helpers for driving the window in a private X server (Debian's Xvfb, xdotool, xclip).
# Source this file after setting ROOT to the source tree; it defines e2e_begin and install_app
# for the end-to-end tests, and start_x, start_wm, wait_window, frame, wait_settled, press,
# copy_until, load_through_dialog and stop_x.

# The tools and scripts here read and type UTF-8 whatever the caller's locale; a program under
# test that should see another locale is started with its own environment.
export LC_ALL=C.UTF-8
E2E_DIR="${ROOT:?}/tests/e2e"

# start_x: a private X server, of XSCREEN size (WIDTHxHEIGHTxDEPTH, 1024x768x24 unless set).
start_x() {
    # The X server picks a free display itself, so that tests starting at the same moment
    # never share one.
    : >"$WORK/display"
    Xvfb -displayfd 3 -screen 0 "${XSCREEN:-1024x768x24}" -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 100); do
        # Only a whole line: a number read while the server writes it may lack a digit
        # and name another test's display.
        n=""
        [ "$(wc -l <"$WORK/display")" -ge 1 ] && n=$(head -n 1 "$WORK/display")
        if [ -n "$n" ]; then
            export DISPLAY=":$n"
            xdpyinfo >/dev/null 2>&1 && { start_bus; return; }
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "Xvfb startet nicht" >&2
    return 1
}

# start_bus: a session bus of the test's own for every program started after it. Without one,
# a machine with dbus-x11 lets the program's D-Bus connection launch a bus itself, which
# writes into the program's HOME and outlives the test. The bus and the services it starts
# (such as the accessibility bus) keep their files in WORK, not in the program's HOME.
start_bus() {
    mkdir -p "$WORK/bus/home" "$WORK/bus/runtime"
    chmod 700 "$WORK/bus/runtime"
    set -- $(HOME="$WORK/bus/home" XDG_RUNTIME_DIR="$WORK/bus/runtime" \
        dbus-daemon --session --address="unix:path=$WORK/bus/socket" --fork \
        --print-address=1 --print-pid=1)
    [ $# -eq 2 ] || { echo "kein D-Bus-Sitzungsbus" >&2; return 1; }
    export DBUS_SESSION_BUS_ADDRESS="$1"
    BUS_PID=$2
}

# start_wm: starts openbox and waits until it manages the screen, within 30 s.
start_wm() {
    openbox >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 1 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        kill -0 "$WM_PID" 2>/dev/null || break
        sleep 0.1
    done
    xvfb="läuft"
    kill -0 "$XVFB_PID" 2>/dev/null || xvfb="ist beendet"
    echo "der Fenstermanager startet nicht auf $DISPLAY (Xvfb $xvfb): $(cat "$WORK/openbox.log")" >&2
    return 1
}

# e2e_begin BUILD_DIR: sets BUILD and a scratch folder WORK, and on every exit stops the
# program, the window manager (WM_PID) and the X server and removes WORK.
e2e_begin() {
    BUILD=$(cd "$1" && pwd)
    WORK=$(mktemp -d)
    trap 'stop_x; rm -rf "$WORK"' EXIT
}

fail() { echo "FEHLER: $*" >&2; exit 1; }

# install_app PREFIX: installs the build there, as a user would, and sets APP and CONVERT.
install_app() {
    cmake --install "$BUILD" --prefix "$1" >/dev/null
    APP="$1/bin/tamrilo"
    CONVERT="$1/bin/tamrilo-convert"
}

# Each kill may find its process gone already; under set -e a failing kill must not end the
# clean-up before the rest.
stop_x() {
    for pid in "${APP_PID:-}" "${WM_PID:-}" "${BUS_PID:-}" "${XVFB_PID:-}"; do
        [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null
    return 0
}

# ended: whether the program (APP_PID) has ended (a zombie not yet waited for counts).
ended() {
    state=$(sed 's/.*) //' "/proc/$APP_PID/stat" 2>/dev/null | cut -c1)
    [ -z "$state" ] || [ "$state" = Z ]
}

# wait_app: waits for the program (APP_PID) to end, for 30 s at the most (then it is killed),
# and sets STATUS to its exit status.
wait_app() {
    for _ in $(seq 1 300); do
        ended && break
        sleep 0.1
    done
    ended || {
        echo "das Programm endet nicht" >&2
        kill "$APP_PID" 2>/dev/null || true
    }
    STATUS=0
    wait "$APP_PID" || STATUS=$?
    APP_PID=""
}

# close_app WINDOW: asks the window to close, as the window manager's close button does, until
# the program ends, and sets STATUS as wait_app does. On a loaded machine a request that comes
# while the window is still starting up may be passed over, as a click then would be.
close_app() {
    for _ in $(seq 1 10); do
        "$E2E_DIR/close-window.py" "$1" 2>/dev/null || true
        for _ in $(seq 1 20); do
            ended && break 2
            sleep 0.1
        done
    done
    wait_app
}

# has_window TITLE: prints the id of the program's (APP_PID) visible window with exactly that
# title, or fails.
has_window() {
    "$E2E_DIR/find-window.py" "$APP_PID" "$1" 2>/dev/null
}

# wait_window TITLE: waits for the program's (APP_PID) visible window with exactly that title,
# and for it to be placed and sized (wait_settled), and prints its id.
wait_window() {
    for _ in $(seq 1 150); do
        if id=$(has_window "$1"); then
            wait_settled "$id" || return 1
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "Fenster »$1« erscheint nicht" >&2
    return 1
}

# frame WINDOW: prints "LEFT TOP WIDTH HEIGHT" of the window with its decoration, from the
# X server's own figures (xdotool's position is off under a reparenting window manager).
frame() {
    info=$(xwininfo -id "$1") || return 1
    x=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
    w=$(echo "$info" | sed -n 's/.*Width: *//p')
    h=$(echo "$info" | sed -n 's/.*Height: *//p')
    set -- $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //; s/,//gp')
    [ $# -eq 4 ] || set -- 0 0 0 0
    echo "$((x - $1)) $((y - $3)) $((w + $1 + $2)) $((h + $3 + $4))"
}

# wait_settled WINDOW: waits until the window manager has placed and sized the window: its
# frame (extents, place and size) the same over five polls 0.1 s apart, within 15 s. A
# window is moved again once its frame is known, and a loaded machine takes its time.
wait_settled() {
    last=""
    same=0
    for _ in $(seq 1 150); do
        now=$(frame "$1") || now=""
        if [ -n "$now" ] && [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 4 ] && return 0
        else
            same=0
        fi
        last=$now
        sleep 0.1
    done
    echo "das Fenster $1 kommt nicht zur Ruhe: zuletzt $last" >&2
    return 1
}

# copy_until WINDOW FILE WHAT KEYS...: sends KEYS (which must do the same each time, such as
# ctrl+a alt+k) until the real clipboard holds exactly FILE's bytes, within 10 s: a load or a
# copy takes its time on a busy machine.
copy_until() {
    w=$1
    expected=$2
    what=$3
    shift 3
    for _ in $(seq 1 50); do
        press "$w" "$@"
        sleep 0.2
        timeout 5 xclip -o -selection clipboard >"$WORK/clipboard" 2>/dev/null &&
            cmp -s "$expected" "$WORK/clipboard" && return 0
    done
    diff "$expected" "$WORK/clipboard" >&2 || true
    echo "FEHLER: die Zwischenablage hält nicht $what" >&2
    exit 1
}

# press WINDOW KEYS...: gives the window the focus and sends the keys. The wait for the focus
# is bounded: xdotool would wait for ever on a window that never takes it.
press() {
    w=$1
    shift
    for _ in 1 2 3; do
        if timeout 5 xdotool windowfocus --sync "$w"; then
            xdotool key --clearmodifiers "$@"
            return
        fi
    done
    echo "FEHLER: das Fenster $w nimmt den Fokus nicht" >&2
    return 1
}

# load_through_dialog MAIN FILE: presses "Grafik Laden" and types FILE into the real dialog.
load_through_dialog() {
    press "$1" alt+g
    dialog=$(wait_window "Grafik laden") || return 1
    timeout 5 xdotool windowfocus --sync "$dialog" || return 1
    xdotool type --delay 5 "$2"
    xdotool key Return
    for _ in $(seq 1 50); do
        has_window "Grafik laden" >/dev/null || return 0
        sleep 0.1
    done
    echo "der Dialog schließt nicht" >&2
    return 1
}
