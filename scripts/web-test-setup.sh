#!/bin/bash
# Installs the browser tests' npm packages (tests/web/package-lock.json)
# into build/web-tests/node_modules with `npm ci`; again only when the lock
# file changed.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=build/web-tests
mkdir -p "$dest"
if [ -d "$dest/node_modules" ] && cmp -s tests/web/package-lock.json "$dest/package-lock.json"; then
    exit 0
fi
cp tests/web/package.json tests/web/package-lock.json "$dest/"
(cd "$dest" && npm ci --no-audit --no-fund --loglevel=error)
