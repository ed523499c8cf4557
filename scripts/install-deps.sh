#!/bin/sh
# Installs the Debian 12 packages that are missing, one short line per step.
#   scripts/install-deps.sh run     building and running the window (and the converter)
#   scripts/install-deps.sh test    the above, and the tools that ./test uses
#   scripts/install-deps.sh bench   the above, and the timing tools of bench/
# The package manager's chatter goes to a log; on a failure its end is shown.
set -eu

SET=${1:-run}

# Each step: "why|packages". The converter alone needs only the first step (and the second
# for PNG, JPEG, GIF, WebP, TIFF, HEIC/AVIF, and for colour profiles).
RUN_STEPS="
Compiler und CMake|cmake make g++
Bildbibliotheken für PNG, JPEG, GIF und Farbprofile|libpng-dev libjpeg62-turbo-dev libgif-dev liblcms2-dev
Bildbibliotheken für WebP, TIFF, HEIC und AVIF|libwebp-dev libtiff-dev libheif-dev
Qt 6 für das Fenster|qt6-base-dev qt6-qpa-plugins libgl-dev
Schrift und deutsche Qt-Texte des Fensters|fonts-dejavu-core qt6-translations-l10n
"
TEST_STEPS="
GoogleTest und Formatprüfung|libgtest-dev clang-format
clang für Sanitizer und Fuzzer|clang libclang-rt-14-dev
Google Benchmark, damit ./test auch bench/ baut|libbenchmark-dev
X-Server, Werkzeuge und Sitzungsbus für den Fenstertest|xvfb xauth xclip xdotool x11-utils python3-xlib dbus-daemon
Fenstermanager für den Fenstertest mit Rahmen|openbox
Bildwerkzeuge für Testbilder|netpbm imagemagick python3-pil
Paketprüfung|desktop-file-utils man-db dpkg-dev file
Emscripten und Debians Quellpakete der Bildbibliotheken für die Webseite|emscripten dpkg-dev
Chromium und Selenium für den Test der Webseite|chromium chromium-driver python3-selenium
"
BENCH_STEPS="
Google Benchmark und Zeitmessung|libbenchmark-dev hyperfine time
"

case "$SET" in
    run) STEPS=$RUN_STEPS ;;
    test) STEPS="$RUN_STEPS$TEST_STEPS" ;;
    bench) STEPS="$RUN_STEPS$TEST_STEPS$BENCH_STEPS" ;;
    *)
        echo "Aufruf: $0 run|test|bench" >&2
        exit 2
        ;;
esac

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
fi
LOG=$(mktemp)
trap 'rm -f "$LOG"' EXIT
UPDATED=no

apt() {
    if ! $SUDO env DEBIAN_FRONTEND=noninteractive apt-get "$@" >>"$LOG" 2>&1; then
        echo "FEHLER: apt-get $* ist fehlgeschlagen:" >&2
        tail -n 30 "$LOG" >&2
        exit 1
    fi
}

printf '%s\n' "$STEPS" | while IFS='|' read -r why packages; do
    [ -n "$why" ] || continue
    missing=""
    for p in $packages; do
        installed "$p" || missing="$missing $p"
    done
    [ -n "$missing" ] || continue
    if [ "$UPDATED" = no ]; then
        echo "Paketlisten werden aktualisiert"
        apt update
        UPDATED=yes
    fi
    echo "Installiere $why:$missing"
    # shellcheck disable=SC2086
    apt install -y --no-install-recommends $missing
done
