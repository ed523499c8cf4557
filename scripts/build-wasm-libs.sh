#!/bin/sh
# Builds the picture libraries the converter links (zlib, libpng, libjpeg-turbo, giflib,
# Little CMS 2) for the web page, with emscripten, from Debian 12's source packages, so that
# the page decodes with the same code as the converter. Built once per machine into a cache
# named after the versions; later calls only print the folder. apt works with a source list
# and state of its own here: the machine's apt set-up is never touched.
#
# Usage: scripts/build-wasm-libs.sh        prints the folder that holds include/ and lib/
# The cache is ${TAMRILO_WASM_LIBS:-${XDG_CACHE_HOME:-$HOME/.cache}/tamrilo/wasm-libs}.
set -eu

# Raised whenever the way the libraries are built changes, so that an old build is not used.
RECIPE=1
PACKAGES="zlib libpng1.6 libjpeg-turbo giflib lcms2"
ARCHIVE=${TAMRILO_DEBIAN_ARCHIVE:-http://deb.debian.org/debian}

cache=${TAMRILO_WASM_LIBS:-${XDG_CACHE_HOME:-$HOME/.cache}/tamrilo/wasm-libs}
mkdir -p "$cache"

say() { echo "build-wasm-libs: $*" >&2; }
fail() {
    say "FEHLER: $*"
    [ -z "${work:-}" ] || say "Arbeitsordner zum Nachsehen: $work"
    trap - EXIT
    exit 1
}

# A build finished before: no network needed.
if [ -f "$cache/current" ]; then
    built=$cache/$(cat "$cache/current")
    if [ -f "$built/complete" ]; then
        echo "$built"
        exit 0
    fi
fi

for tool in emcc emcmake emconfigure emmake emar apt-get dpkg-source flock; do
    command -v "$tool" >/dev/null || fail "$tool fehlt (scripts/install-deps.sh run)"
done

# One build at a time per machine; a second caller waits and then takes the first one's.
exec 9>"$cache/lock"
flock 9
if [ -f "$cache/current" ] && [ -f "$cache/$(cat "$cache/current")/complete" ]; then
    echo "$cache/$(cat "$cache/current")"
    exit 0
fi

work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/apt/lists/partial" "$work/apt/parts" "$work/apt/cache/archives/partial" "$work/src"
echo "deb-src $ARCHIVE bookworm main" >"$work/apt/sources.list"
apt() {
    # As root apt would hand the download to its own user, who cannot write here.
    apt-get -q -o Dir::Etc::SourceList="$work/apt/sources.list" \
        -o Dir::Etc::SourceParts="$work/apt/parts" -o Dir::State::Lists="$work/apt/lists" \
        -o Dir::Cache="$work/apt/cache" -o APT::Sandbox::User="$(id -un)" "$@"
}
say "Quellpakete von $ARCHIVE (bookworm) …"
apt update >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "Debians Archiv ist nicht erreichbar: ohne die Quellpakete kann die Webseite nicht gebaut werden"
}
(cd "$work/src" && for p in $PACKAGES; do apt source --download-only "$p"; done) \
    >>"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "die Quellpakete lassen sich nicht laden"
}

# The versions name the build, so that a new Debian point release builds afresh.
versions=""
for dsc in "$work"/src/*.dsc; do
    versions="$versions $(basename "$dsc" .dsc)"
done
key=r$RECIPE-$(echo "$versions" | tr ' ' '\n' | sort | sed '/^$/d' | tr '\n' '+' | sed 's/+$//' |
    tr ':~' '__')
prefix=$cache/$key
if [ -f "$prefix/complete" ]; then
    echo "$key" >"$cache/current"
    echo "$prefix"
    exit 0
fi

build=$work/prefix
mkdir -p "$build/include" "$build/lib"
for dsc in "$work"/src/*.dsc; do
    (cd "$work/src" && dpkg-source -x "$dsc") >>"$work/apt.log" 2>&1 ||
        fail "$(basename "$dsc") lässt sich nicht auspacken"
done
src() { # PACKAGE: its unpacked folder
    find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1
}
jobs=$(nproc 2>/dev/null || echo 2)
# Nothing of the builds lands beside the caller.
cd "$work"
# The same optimisation as the page's core; no debug information.
export CFLAGS="-O2"
# Emscripten's JavaScript optimiser needs Debian's Node modules when another node comes first
# on the PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
log=$work/build.log

step() { # NAME COMMAND...: runs it, and shows the log when it fails
    say "$1 …"
    shift
    "$@" >>"$log" 2>&1 || {
        tail -60 "$log" >&2
        fail "Bau fehlgeschlagen (Protokoll oben)"
    }
}

cmake_lib() { # SOURCE BUILD CMAKE-OPTIONS...
    s=$1
    b=$2
    shift 2
    emcmake cmake -S "$s" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$build" \
        -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" "$@" &&
        cmake --build "$b" --parallel "$jobs" && cmake --install "$b"
}

# Debian's zlib source lacks what its CMake build names; its own configure is the usual way.
zlib=$(src zlib)
step zlib sh -c "cd '$zlib' && CHOST=wasm32 emconfigure ./configure --static --prefix='$build' &&
    emmake make -j '$jobs' libz.a && emmake make install"

step libpng cmake_lib "$(src libpng1.6)" "$work/b-png" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_INCLUDE_DIR="$build/include" -DZLIB_LIBRARY="$build/lib/libz.a" -DSKIP_INSTALL_PROGRAMS=ON

# CMake's type-size check gives nonsense under emscripten; wasm32's sizes are known.
step libjpeg-turbo cmake_lib "$(src libjpeg-turbo)" "$work/b-jpeg" -DENABLE_SHARED=OFF \
    -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
    -DCMAKE_INSTALL_LIBDIR="$build/lib" -DCMAKE_INSTALL_INCLUDEDIR="$build/include" \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4

gif=$(src giflib)
step giflib sh -c "cd '$gif' && emmake make -j '$jobs' CC=emcc AR=emar OFLAGS=-O2 libgif.a &&
    cp gif_lib.h '$build/include/' && cp libgif.a '$build/lib/'"

lcms=$(src lcms2)
# Without threads: the page's module has no shared memory.
step lcms2 sh -c "cd '$lcms' && emconfigure ./configure --host=wasm32 \
    --prefix='$build' --disable-shared --enable-static --without-threads --without-jpeg \
    --without-tiff --without-zlib && emmake make -j '$jobs' -C src install &&
    emmake make -C include install"

for lib in libz.a libpng16.a libjpeg.a libgif.a liblcms2.a; do
    [ -f "$build/lib/$lib" ] || fail "$lib fehlt nach dem Bau"
done
echo "$versions" | tr ' ' '\n' | sed '/^$/d' >"$build/versions"
touch "$build/complete"
rm -rf "$prefix"
mv "$build" "$prefix"
echo "$key" >"$cache/current"
say "gebaut: $(tr '\n' ' ' <"$prefix/versions")"
echo "$prefix"
