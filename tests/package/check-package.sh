#!/bin/sh
# Checks the desktop entry, builds the Debian package, installs it into a scratch root (and,
# as root, into the machine and removes it again), runs the installed converter and renders
# the manual page. Usage: tests/package/check-package.sh BUILD_DIR
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FEHLER: $*" >&2; exit 1; }

desktop-file-validate "$ROOT/packaging/tamrilo.desktop" || fail "Desktop-Eintrag ungültig"
# "Open with" in a file manager: the files come as arguments, and PCX and other pictures
# are offered.
grep -qx 'Exec=tamrilo %F' "$ROOT/packaging/tamrilo.desktop" || fail "Exec ohne %F"
grep -q '^MimeType=image/x-pcx;image/vnd.zbrush.pcx;image/png;' "$ROOT/packaging/tamrilo.desktop" ||
    fail "MimeType fehlt"

(cd "$WORK" && cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/out" >/dev/null) ||
    fail "cpack"
DEB=$(ls "$WORK"/out/tamrilo_*.deb)
depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6widgets6 libstdc++6 qt6-translations-l10n; do
    echo "$depends" | grep -q "$lib" || fail "Abhängigkeit $lib fehlt"
done

dpkg -x "$DEB" "$WORK/root"
for f in usr/bin/tamrilo usr/bin/tamrilo-convert usr/share/applications/tamrilo.desktop \
    usr/share/icons/hicolor/32x32/apps/tamrilo.png usr/share/icons/hicolor/scalable/apps/tamrilo.svg \
    usr/share/man/man1/tamrilo-convert.1 usr/share/man/man1/tamrilo.1; do
    [ -f "$WORK/root/$f" ] || fail "$f fehlt im Paket"
done
# The web page, when this build made it: the same folder under share/tamrilo/web, its icon
# included.
if [ -f "$BUILD/web-build/web/page/index.html" ]; then
    for f in index.html tamrilo.js tamrilo.css tamrilo.png tamrilo.svg; do
        cmp -s "$BUILD/web-build/web/page/$f" "$WORK/root/usr/share/tamrilo/web/$f" ||
            fail "usr/share/tamrilo/web/$f fehlt im Paket oder weicht ab"
    done
fi
CONVERT="$WORK/root/usr/bin/tamrilo-convert"
"$CONVERT" --version | grep -q "^tamrilo-convert 0.4ß$" || fail "--version"
"$CONVERT" "$ROOT/examples/tamrilo.pcx" >"$WORK/installed.bas" 2>/dev/null
"$BUILD/tamrilo-convert" "$ROOT/examples/tamrilo.pcx" >"$WORK/built.bas" 2>/dev/null
cmp -s "$WORK/installed.bas" "$WORK/built.bas" || fail "installierter Konverter wandelt anders um"

# The manual page renders without warnings and names every option and exit status of --help.
MAN="$WORK/root/usr/share/man/man1/tamrilo-convert.1"
LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -l "$MAN" >"$WORK/man.txt" 2>"$WORK/man.err" ||
    fail "man -l"
[ ! -s "$WORK/man.err" ] || { cat "$WORK/man.err" >&2; fail "Warnungen beim Setzen der Handbuchseite"; }
LC_ALL=C.UTF-8 man --warnings -l "$WORK/root/usr/share/man/man1/tamrilo.1" >/dev/null 2>"$WORK/man.err" ||
    fail "man -l tamrilo.1"
[ ! -s "$WORK/man.err" ] || { cat "$WORK/man.err" >&2; fail "Warnungen in tamrilo.1"; }
tr -s ' \n' ' ' <"$WORK/man.txt" | sed 's/‐ //g' >"$WORK/man.flat"
"$CONVERT" --help | grep -E '^  ' | sed -E 's/^ +//' | while IFS= read -r line; do
    words=$(echo "$line" | sed -E 's/^(-[^ ]*,? ?)+ +//; s/^[0-9] +//')
    grep -qF -- "$words" "$WORK/man.flat" || fail "Handbuchseite nennt nicht: $line"
done

if [ "$(id -u)" -eq 0 ] && ! dpkg -s tamrilo >/dev/null 2>&1; then
    dpkg -i "$DEB" >/dev/null || fail "dpkg -i"
    /usr/bin/tamrilo-convert --version >/dev/null || fail "installiert: --version"
    dpkg -r tamrilo >/dev/null || fail "dpkg -r"
    [ ! -e /usr/bin/tamrilo-convert ] && [ ! -e /usr/bin/tamrilo ] ||
        fail "nach dpkg -r bleiben Dateien"
    echo "dpkg -i und dpkg -r sauber"
fi
echo "ok: $(basename "$DEB")"
