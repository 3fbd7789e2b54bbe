#!/usr/bin/env bash
# How long the window takes to open its File menu (Alt+F, real input) while the reads of a
# camera whose resource service never answers hang, with "Use area" on: the camera is chosen
# from the Devices menu, then the menu is tried once a second. Prints every try and the
# slowest, and how long File > Exit takes while a read hangs. Runs the real window under Xvfb inside a namespace of its own (needs root).
#   usage: bench/link/hung_camera_menu_latency.sh PLAYER CAMSIM [TRIES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
report=$(mktemp /tmp/vexo-hungread.XXXXXX)
trap 'rm -f "$report"' EXIT
VEXO_HUNG_TRIES=${3:-12} VEXO_HUNG_REPORT=$report VEXO_HUNG_BOUNDS=off \
  bash "$here/../../tests/gui/e2e/window_answers_while_a_camera_read_hangs.sh" "$1" "$2" | grep -E '^(the box|while|the player ended)'
echo "seconds_since_choice menu_ms"
cat "$report"
echo "slowest Alt+F -> File menu: $(grep -v ^quit "$report" | sort -k2 -n | tail -1 | cut -d' ' -f2) ms"
