#!/usr/bin/env bash
# Runs the playback benchmark under a private Xvfb display, on loopback only.
# Usage: bench/video/run-playback-bench.sh [BUILD_DIR] [bench options, e.g. --seconds 60]
# BUILD_DIR defaults to build; the benchmark is built there first.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
[[ $# -gt 0 ]] && shift
"$top/scripts/build.sh" "$build" -- bench_video_playback >/dev/null

display=""
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=:$n; break; fi
done
[[ -n $display ]] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.05; done

DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/bench/video/bench_video_playback" "$@"
