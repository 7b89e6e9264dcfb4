#!/usr/bin/env bash
# Rebuilds the zip of one stand-in package, the classes added to games that use a phone maker's
# API: payload/standins/NAME (Java sources) -> payload/NAME.zip.
#
# The classes are compiled without debug tables (every byte reaches the phone) and preverified
# for CLDC handsets by tools/compile_cldc.sh, against the program's CurrentDisplay
# (payload/display), which the job adds beside them. The archive lists its folders and classes
# in name order with fixed times and modes, so running this again with the same JDK, ProGuard and
# zip gives the same bytes.
#
# Usage: tools/make_standin_zip.sh NAME [OUTPUT]   (default: payload/NAME.zip)
#        tools/make_standin_zip.sh --all            (every folder of payload/standins)
# Needs: javac (JDK 17), proguard (proguard-cli), zip.
set -euo pipefail

tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$tools")

if [ "${1:-}" = --all ]; then
  for dir in "$root"/payload/standins/*/; do "${BASH_SOURCE[0]}" "$(basename "$dir")"; done
  exit 0
fi
name=${1:?usage: make_standin_zip.sh NAME [OUTPUT]}
sources=$root/payload/standins/$name
output=$(realpath -m "${2:-$root/payload/$name.zip}")
[ -d "$sources" ] || { echo "make_standin_zip: no sources in $sources" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DEBUG=-g:none "$tools/compile_cldc.sh" "$sources" "$work/zip" "$root/payload/display"

cd "$work/zip"
mapfile -t entries < <(find . -mindepth 1 \( -type d -printf '%P/\n' \) -o \( -name '*.class' -printf '%P\n' \) | LC_ALL=C sort)
for entry in "${entries[@]}"; do
  case $entry in
    */) chmod 755 "$entry" ;;
    *) chmod 644 "$entry" ;;
  esac
done
export TZ=UTC
touch -d '2000-01-01 00:00:00' "${entries[@]}"
# Without extra fields (-X) the archive holds nothing of this machine but the modes set above.
zip -q -X -9 "$work/$name.zip" "${entries[@]}"
cp "$work/$name.zip" "$output"
