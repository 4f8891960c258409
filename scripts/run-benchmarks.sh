#!/usr/bin/env bash
# Runs every benchmark program of a build directory and prints its figures.
set -eu
build=$1
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
