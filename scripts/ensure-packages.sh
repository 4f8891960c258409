#!/usr/bin/env bash
# Installs the Debian packages of the named sections of scripts/packages.txt
# that are missing:
#   scripts/ensure-packages.sh [--dry-run] [--list FILE] SECTION...
#   scripts/ensure-packages.sh --check [--list FILE]
# With apt it refreshes the package lists and installs them (through sudo
# when not root); without apt it says what to install and fails. With
# --dry-run it prints the commands instead of running them. The list is
# checked first: a package before any [section], a section name that is not
# one word, or a line that is not one package name, is reported with its
# line number and nothing is installed; --check only checks.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
list="$here/packages.txt"
dry_run=""
check_only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --dry-run) dry_run=1; shift ;;
    --check) check_only=1; shift ;;
    --list) list=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "usage: $0 [--dry-run] [--list FILE] SECTION... | --check [--list FILE]" >&2; exit 2 ;;
    *) break ;;
  esac
done
if { [ $# -eq 0 ] && [ -z "$check_only" ]; } || [ ! -r "$list" ]; then
  echo "usage: $0 [--dry-run] [--list FILE] SECTION... (sections of $list)" >&2
  exit 2
fi

# The packages listed under the sections given, in the order of the file;
# fails on a line that is no package under a section.
packages_of() {
  awk -v wanted=" $* " -v file="$list" '
    { sub(/#.*/, ""); gsub(/^[ \t]+|[ \t]+$/, "") }
    /^\[[a-z]+\]$/ { section = substr($0, 2, length($0) - 2); known[section] = 1; next }
    $0 == "" { next }
    /^\[/ { print file ":" NR ": " $0 " is not a [section] of one word" > "/dev/stderr"; bad = 1; next }
    section == "" { print file ":" NR ": " $0 " stands before any [section]" > "/dev/stderr"; bad = 1; next }
    $0 !~ /^[a-z0-9][a-z0-9+.-]+$/ { print file ":" NR ": " $0 " is not one package name" > "/dev/stderr"; bad = 1; next }
    index(wanted, " " section " ") { print }
    END {
      if (bad) exit 1
      n = split(wanted, names, " ")
      for (i = 1; i <= n; i++) if (!(names[i] in known)) { print "no section [" names[i] "]" > "/dev/stderr"; exit 1 }
    }' "$list"
}

wanted=$(packages_of "$@")
[ -n "$check_only" ] && exit 0
missing=()
for pkg in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if ! command -v apt-get >/dev/null 2>&1; then
  echo "pairpix needs these packages (Debian names): ${missing[*]}" >&2
  echo "Install them with your system's package manager, then run make again." >&2
  exit 1
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
  else
    echo "pairpix needs: ${missing[*]} (run as root: apt-get update && apt-get install ${missing[*]})" >&2
    exit 1
  fi
fi
run() {
  if [ -n "$dry_run" ]; then
    echo "would run: $*"
  else
    "$@"
  fi
}
echo "Installing ${missing[*]}"
run $sudo apt-get update
run $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
