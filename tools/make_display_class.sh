#!/usr/bin/env bash
# Rebuilds payload/CurrentDisplay.class, which remembers the game's display for the stand-ins of
# phone makers' APIs, from payload/display by tools/compile_cldc.sh, without debug tables.
#
# Usage: tools/make_display_class.sh [OUTPUT_DIR]   (default: payload/)
# Needs: javac (JDK 17), proguard (proguard-cli).
set -euo pipefail

tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$tools")
output=$(realpath -m "${1:-$root/payload}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DEBUG=-g:none "$tools/compile_cldc.sh" "$root/payload/display" "$work/classes"
mkdir -p "$output"
cp "$work/classes/com/quillmoss/fullscreen/CurrentDisplay.class" "$output/"
