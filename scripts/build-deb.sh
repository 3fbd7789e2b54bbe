#!/usr/bin/env bash
# Builds the Debian package of the player with CPack.
# Usage: scripts/build-deb.sh [BUILD_DIR [OUT_DIR]]   (defaults: build, BUILD_DIR/package)
# Prints the path of the .deb on its last line.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
out=${2:-$build/package}
"$top/scripts/build.sh" "$build" >&2
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >&2)
ls -t "$out"/*.deb | head -n 1
