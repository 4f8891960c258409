#!/usr/bin/env bash
# Runs every benchmark program of a build directory and prints its figures.
# The window benchmarks get an X server of their own (xvfb-run) when none is
# there, with SDL on its X11 driver.
set -eu
build=$1
if [ -z "${DISPLAY:-}" ] && [ -z "${PAIRPIX_BENCH_IN_XVFB:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  PAIRPIX_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
[ -n "${DISPLAY:-}" ] && export SDL_VIDEODRIVER=x11
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
# The web page's costs, when the web build and the browser tests' packages
# are there (make bench builds both).
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -f "$root/build/web/pairpix.wasm" ] && [ -d "$root/build/web-tests/node_modules" ]; then
  echo "== web page"
  PAIRPIX_WEB_SITE="$root/build/web" NODE_PATH="$root/build/web-tests/node_modules" node "$root/bench/web/page_bench.js"
fi
