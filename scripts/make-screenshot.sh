#!/usr/bin/env bash
# Remakes the README's screenshot: the player showing the simulated camera's video, under Xvfb
# inside a network namespace of its own (needs root). Usage: scripts/make-screenshot.sh [BUILD_DIR [OUT]]
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
out=${2:-$top/docs/screenshot.png}
source "$top/tests/support/harness.sh"
harness_camsim_binary=$build/tools/camsim/vexo-camsim
harness_require_root

harness_tempdir work
harness_namespace ns vexo-shot
harness_xvfb
harness_camsim "$ns" "$work/camsim.out" --address 127.0.0.5 --header --video
mkdir -p "$work/config" "$(dirname "$out")"
ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  "$build/src/app/vexo-player" --camera 127.0.0.5 >"$work/player.log" 2>&1 &
harness_pids+=($!)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
sleep 4  # playing
import -window "$window" "$out"
echo "$out"
