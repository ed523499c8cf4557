#!/bin/bash
# Tries the set-up as a new user would: makes a minimal Debian 12 root with mmdebstrap (from
# this machine's own apt sources), clones this repository into it, and runs ./run and then
# ./test there in a clean environment with no locale. Prints the exit status, wall time,
# packages installed, download and installed size of each. Takes minutes; needs root.
# Usage: scripts/check-fresh-machine.sh [KEEP_DIR]   (KEEP_DIR keeps the root for a look)
set -euo pipefail
REPO=$(cd "$(dirname "$0")/.." && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "check-fresh-machine.sh braucht root (chroot und Einhängepunkte)" >&2
    exit 2
fi
if ! command -v mmdebstrap >/dev/null; then
    echo "Installiere mmdebstrap"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap \
        >/dev/null
fi

KEEP=${1:-}
TARGET=${KEEP:-$(mktemp -d /var/tmp/tamrilo-fresh.XXXXXX)}
MOUNTS=()
# Every exit path comes here: the mounts go first, then (unless kept) the root.
cleanup() {
    for ((n = ${#MOUNTS[@]} - 1; n >= 0; n--)); do
        umount -l "${MOUNTS[n]}" 2>/dev/null || true
    done
    if [ -z "$KEEP" ]; then
        rm -rf --one-file-system "$TARGET"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The host's sources and its apt options (for example a snapshot's validity settings).
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$f" ] && sources+=("$f")
done
aptopts=()
for f in /etc/apt/apt.conf.d/*; do
    grep -q "Acquire::" "$f" 2>/dev/null && aptopts+=(--aptopt="$f")
done

echo "== Minimales Debian 12 in $TARGET"
rmdir "$TARGET" 2>/dev/null || true
mmdebstrap --quiet --variant=minbase --include=ca-certificates "${aptopts[@]}" bookworm \
    "$TARGET" "${sources[@]}"

mkdir -p "$TARGET/proc" "$TARGET/sys" "$TARGET/dev"
mount -t proc proc "$TARGET/proc" && MOUNTS+=("$TARGET/proc")
mount --rbind /sys "$TARGET/sys" && MOUNTS+=("$TARGET/sys")
mount --rbind /dev "$TARGET/dev" && MOUNTS+=("$TARGET/dev")
cp /etc/resolv.conf "$TARGET/etc/resolv.conf" 2>/dev/null || true
# The installer of every Debian machine writes this; mmdebstrap does not, and without it
# "localhost" (where the browser test's driver listens) has no address.
[ -e "$TARGET/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' \
    >"$TARGET/etc/hosts"

git clone --quiet "$REPO" "$TARGET/root/tamrilo"
# The whole logs outlive the root.
LOGS=$(mktemp -d /tmp/tamrilo-fresh-logs.XXXXXX)

in_root() {
    chroot "$TARGET" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb "$@"
}
packages() { in_root dpkg-query -W -f='${Status}\n' | grep -c "install ok installed"; }
installed_kb() {
    in_root dpkg-query -W -f='${Status} ${Installed-Size}\n' |
        awk '/install ok installed/ { s += $4 } END { print s }'
}
downloaded_kb() {
    du -sk --apparent-size "$TARGET/var/cache/apt/archives" | cut -f1
}

step() {
    local name=$1
    shift
    local before_p before_kb start status=0 end
    before_p=$(packages)
    before_kb=$(installed_kb)
    rm -f "$TARGET"/var/cache/apt/archives/*.deb
    start=$(date +%s)
    echo "== $name"
    in_root sh -c "cd /root/tamrilo && $*" >"$TARGET/root/$name.log" 2>&1 || status=$?
    end=$(date +%s)
    tail -n 25 "$TARGET/root/$name.log"
    cp "$TARGET/root/$name.log" "$LOGS/$name.log"
    printf '%s: Status %d, %d s, %d Pakete installiert, %d MB geladen, %d MB installiert\n' \
        "$name" "$status" $((end - start)) $(($(packages) - before_p)) \
        $(($(downloaded_kb) / 1024)) $((($(installed_kb) - before_kb) / 1024)) | tee -a "$TARGET/summary"
    return "$status"
}

run_status=0
step run ./run || run_status=$?
test_status=0
step test ./test || test_status=$?

echo "== Ergebnis (ganze Protokolle in $LOGS)"
cat "$TARGET/summary"
ok=yes
if [ "$run_status" -ne 1 ] || ! grep -q "tamrilo-convert" "$TARGET/root/run.log"; then
    echo "FEHLER: ./run soll ohne Bildschirm den Hinweis geben und mit 1 enden" >&2
    ok=no
fi
for stage in "== Release build and tests" "== AddressSanitizer" "== Fuzzing" "== Alle Tests bestanden"; do
    grep -q "^$stage" "$TARGET/root/test.log" || { echo "FEHLER: ./test ohne »$stage«" >&2; ok=no; }
done
[ "$test_status" -eq 0 ] || ok=no
[ "$ok" = yes ] && echo "ok: ./run und ./test auf einem frischen Debian 12"
[ "$ok" = yes ]
