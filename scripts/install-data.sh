#!/usr/bin/env bash
# Fills the data directory from the data the build generated. The files a
# player or level designer changes (levels, scores, pictures, the display
# configuration) are theirs: once there they are never overwritten.
set -eu
src=$1
mkdir -p "$2"
dst=$(cd "$2" && pwd)  # absolute: the copying runs inside $src
[ -d "$src" ] || exit 0
keep_if_present() {
  case "$1" in
    RESOURCE.LVL|RESOURCE.HI|RESOURCE.CFG|PICTURES|PICTURES/*) return 0 ;;
  esac
  return 1
}
cd "$src"
find . -type f | sed 's|^\./||' | while read -r rel; do
  target="$dst/$rel"
  if [ -e "$target" ] && keep_if_present "$rel"; then
    continue
  fi
  mkdir -p "$(dirname "$target")"
  cp "$rel" "$target"
done
