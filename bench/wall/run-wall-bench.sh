#!/usr/bin/env bash
# The camera wall's tiles in one process (bench_wall_tiles) beside as many gst-launch lines, under
# a private Xvfb display, the simulators on 127.0.0.5.. inside a network namespace this script
# makes and removes (needs root).
# Usage: bench/wall/run-wall-bench.sh [BUILD_DIR] [bench options, e.g. --tiles 9 --seconds 30]
# BUILD_DIR defaults to build; the benchmark is built there first.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
[[ $# -gt 0 ]] && shift
nice -n 19 "$top/scripts/build.sh" "$build" -- bench_wall_tiles >/dev/null

source "$top/tests/support/harness.sh"
harness_require_root
harness_namespace ns vexo-wall-bench
# Room for nine 640x480 tiles, or the gst-launch windows beside each other.
harness_xvfb -screen 0 1920x1440x24
echo "machine load before: $(uptime)"
ip netns exec "$ns" env DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb "$build/bench/wall/bench_wall_tiles" "$@"
