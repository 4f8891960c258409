#!/bin/bash
# Builds the web version into build/web/: the page (web/), the program
# (pairpix.js and pairpix.wasm) and its data set (pairpix.data), with the
# licence notices. The data set and the icon come from a native build
# (build/release, or the one WEB_NATIVE names: `make test` gives its debug
# build); SDL2, adplug's emulators, libzip and zlib are compiled from
# Debian's source packages, fetched once into build/web-src; their objects
# stay in build/web-cmake between runs.
#
#   scripts/web-build.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-4}
root=$PWD

native=${WEB_NATIVE:-build/release}
if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$native" -j "$jobs" --target data icons
native=$(cd "$native" && pwd)

scripts/web-sources.sh build/web-src libsdl2 adplug zlib libzip

# The optimizer of Debian's emscripten needs acorn, which node finds only
# in Debian's own module folder.
acorn=$(dpkg -L node-acorn 2>/dev/null | grep -m 1 '/acorn/package.json$' || true)
if [ -n "$acorn" ]; then
    export NODE_PATH=$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}
fi

emcmake cmake -S . -B build/web-cmake -DCMAKE_BUILD_TYPE=Release \
    -DPAIRPIX_WEB_SOURCES="$root/build/web-src" \
    -DPAIRPIX_WEB_DATA="$native/data" \
    -DPAIRPIX_WEB_ICON="$native/icons/hicolor/32x32/apps/org.pairpix.pairpix.png" \
    -DPAIRPIX_WEB_OUTPUT="$root/build/web" >/dev/null
cmake --build build/web-cmake -j "$jobs"
echo "web build: build/web/"
