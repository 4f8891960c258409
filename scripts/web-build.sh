#!/bin/bash
# Builds the web version into build/web/: the page (web/), the program
# (pairpix.js and pairpix.wasm) and its data set (pairpix.data), with the
# licence notices. The data set and the icon come from the native release
# build; SDL2 and adplug's emulators are compiled from Debian's source
# packages, fetched once into build/web-src; their objects stay in
# build/web-cmake between runs.
#
#   scripts/web-build.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-4}
root=$PWD

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs" --target data icons

scripts/web-sources.sh build/web-src libsdl2 adplug

# The optimizer of Debian's emscripten needs acorn, which node finds only
# in Debian's own module folder.
acorn=$(dpkg -L node-acorn 2>/dev/null | grep -m 1 '/acorn/package.json$' || true)
if [ -n "$acorn" ]; then
    export NODE_PATH=$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}
fi

emcmake cmake -S . -B build/web-cmake -DCMAKE_BUILD_TYPE=Release \
    -DPAIRPIX_WEB_SOURCES="$root/build/web-src" \
    -DPAIRPIX_WEB_DATA="$root/build/release/data" \
    -DPAIRPIX_WEB_ICON="$root/build/release/icons/hicolor/32x32/apps/org.pairpix.pairpix.png" \
    -DPAIRPIX_WEB_OUTPUT="$root/build/web" >/dev/null
cmake --build build/web-cmake -j "$jobs"
echo "web build: build/web/"
