#!/usr/bin/env bash
# Runs the playback benchmark under a private Xvfb display, on loopback only.
# Usage: bench/video/run-playback-bench.sh [BUILD_DIR] [bench options, e.g. --seconds 60]
# BUILD_DIR defaults to build; the benchmark is built there first.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
[[ $# -gt 0 ]] && shift
"$top/scripts/build.sh" "$build" -- bench_video_playback >/dev/null

# A private server on a display number of its own, answering before the benchmark starts.
source "$top/tests/support/harness.sh"
harness_xvfb -screen 0 1280x1024x24

QT_QPA_PLATFORM=xcb "$build/bench/video/bench_video_playback" "$@"
