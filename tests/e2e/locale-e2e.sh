#!/bin/sh
# The program under every locale a user may have: none at all, C, POSIX, and a UTF-8 locale
# that is not generated on the machine. The installed converter and window live in a folder
# with umlauts in its name; for each locale the converter's German texts and a file name with
# umlauts come out as UTF-8, and the window shows its info box (titled with the program's
# path) and then itself under its title.
# Usage: tests/e2e/locale-e2e.sh BUILD_DIR
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tests/e2e/xsession.sh"
e2e_begin "$1"
install_app "$WORK/Prüfung äöü"
cp "$ROOT/examples/tamrilo.pcx" "$WORK/Grüße.pcx"
"$CONVERT" "$ROOT/examples/tamrilo.pcx" >"$WORK/expected" 2>/dev/null
fail() { echo "FEHLER ($1): $2" >&2; exit 1; }

start_x
for setting in unset C POSIX de_DE.UTF-8; do
    if [ "$setting" = unset ]; then
        locale_env=""
    else
        locale_env="LANG=$setting"
    fi
    # Only what a bare login has, and DISPLAY and the test's session bus for the window.
    # Called in a subshell, so that the exec makes the program the process whose id $! gives.
    run() {
        # shellcheck disable=SC2086
        exec env -i HOME="$WORK" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
            DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" $locale_env "$@"
    }

    (run "$CONVERT" --help) >"$WORK/help"
    grep -q "^Rückgabewert:$" "$WORK/help" || fail "$setting" "--help ist nicht UTF-8"
    (run "$CONVERT" "$WORK/Grüße.pcx") >"$WORK/lines" 2>"$WORK/report"
    cmp -s "$WORK/expected" "$WORK/lines" || fail "$setting" "Zeilen für Grüße.pcx"
    status=0
    (run "$CONVERT" "$WORK/Fehlt ß.pcx") 2>"$WORK/error" || status=$?
    [ "$status" -eq 1 ] || fail "$setting" "Status $status für eine fehlende Datei"
    grep -q "Fehlt ß.pcx: Datei kann nicht gelesen werden: " "$WORK/error" ||
        fail "$setting" "Meldung: $(cat "$WORK/error")"

    (run "$APP") >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    info=$(wait_window "$APP") || fail "$setting" "keine Info-Meldung mit dem Programmpfad als Titel"
    press "$info" Return
    main=$(wait_window "Tamrilo v0.4ß") || fail "$setting" "kein Fenster »Tamrilo v0.4ß«"
    close_app "$main"
    [ "$STATUS" -eq 0 ] || fail "$setting" "Ende mit Status $STATUS: $(cat "$WORK/app.log")"
    echo "ok: ${setting}"
done
