#!/bin/bash
# Fetches the sources of Debian packages into a folder of the build, for the
# builds that compile a library themselves (the web build: SDL2, adplug's
# chip emulators, zlib, ...). Uses an apt configuration of its own (deb-src
# entries of the system's own mirrors, its own lists and cache) so the
# system's apt set-up is left as it is.
#
#   scripts/web-sources.sh DEST PACKAGE...
#
# Each PACKAGE ends up unpacked in DEST/PACKAGE (a link to the unpacked
# folder); a package already there is not fetched again.
set -euo pipefail

dest=$1
shift
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
apt_dir=$dest/.apt

wanted=()
for package in "$@"; do
    [ -e "$dest/$package/.fetched" ] || wanted+=("$package")
done
[ ${#wanted[@]} -eq 0 ] && exit 0

# The system's deb entries, as deb-src entries of the private configuration.
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d"
: > "$apt_dir/sources.list.d/src.sources"
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$file" >> "$apt_dir/sources.list.d/src.sources"
    echo >> "$apt_dir/sources.list.d/src.sources"
done
: > "$apt_dir/sources.list"
if [ -f /etc/apt/sources.list ]; then
    sed -n -e 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt_dir/sources.list"
fi
cat > "$apt_dir/apt.conf" <<EOF
Dir::Etc::sourcelist "$apt_dir/sources.list";
Dir::Etc::sourceparts "$apt_dir/sources.list.d";
Dir::State::lists "$apt_dir/lists";
Dir::Cache::archives "$apt_dir/archives";
Dir::Cache "$apt_dir/cache";
Dir::State::status "/var/lib/dpkg/status";
APT::Sandbox::User "root";
EOF
mkdir -p "$apt_dir/cache"
export APT_CONFIG=$apt_dir/apt.conf

# A mirror without sources only warns: apt-get source says whether the
# packages wanted came.
if [ ! -e "$apt_dir/lists/.updated" ]; then
    if ! apt-get update -qq; then
        echo "web-sources: some source lists could not be read (see above)" >&2
    fi
    touch "$apt_dir/lists/.updated"
fi

for package in "${wanted[@]}"; do
    work=$dest/.unpack-$package
    rm -rf "$work"
    mkdir -p "$work"
    (cd "$work" && apt-get source -qq --only-source "$package" >/dev/null)
    unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    if [ -z "$unpacked" ]; then
        echo "web-sources: no source of $package came" >&2
        exit 1
    fi
    rm -rf "${dest:?}/$package"
    mv "$unpacked" "$dest/$package"
    rm -rf "$work"
    touch "$dest/$package/.fetched"
done
