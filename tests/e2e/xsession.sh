# Shell helpers for driving the window in a private X server (Debian's Xvfb, xdotool, xclip).
# Source this file after setting ROOT to the source tree; it defines e2e_begin and install_app
# for the end-to-end tests, and start_x, wait_window, press, load_through_dialog and stop_x.

# The tools and scripts here read and type UTF-8 whatever the caller's locale; a program under
# test that should see another locale is started with its own environment.
export LC_ALL=C.UTF-8
E2E_DIR="${ROOT:?}/tests/e2e"

# start_x: a private X server, of XSCREEN size (WIDTHxHEIGHTxDEPTH, 1024x768x24 unless set).
start_x() {
    XDISPLAY=""
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            XDISPLAY=":$n"
            break
        fi
    done
    [ -n "$XDISPLAY" ] || { echo "kein freies X-Display" >&2; return 1; }
    Xvfb "$XDISPLAY" -screen 0 "${XSCREEN:-1024x768x24}" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY="$XDISPLAY"
    # A bus that is not there: with dbus-x11 installed, the program's D-Bus connection would
    # otherwise launch a session bus of its own and leave its files in HOME.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=${WORK:-/nonexistent}/no-bus"
    for _ in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "Xvfb startet nicht" >&2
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

stop_x() {
    [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null
    [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    return 0
}

# has_window TITLE: prints the id of the program's (APP_PID) visible window with exactly that
# title, or fails.
has_window() {
    "$E2E_DIR/find-window.py" "$APP_PID" "$1" 2>/dev/null
}

# wait_window TITLE: waits for the program's (APP_PID) visible window with exactly that title
# and prints its id.
wait_window() {
    for _ in $(seq 1 150); do
        if id=$(has_window "$1"); then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "Fenster »$1« erscheint nicht" >&2
    return 1
}

# press WINDOW KEYS...: gives the window the focus and sends the keys.
press() {
    w=$1
    shift
    xdotool windowfocus --sync "$w" key --clearmodifiers "$@"
}

# load_through_dialog MAIN FILE: presses "Grafik Laden" and types FILE into the real dialog.
load_through_dialog() {
    press "$1" alt+g
    dialog=$(wait_window "Grafik laden") || return 1
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool type --delay 5 "$2"
    xdotool key Return
    for _ in $(seq 1 50); do
        has_window "Grafik laden" >/dev/null || return 0
        sleep 0.1
    done
    echo "der Dialog schließt nicht" >&2
    return 1
}
