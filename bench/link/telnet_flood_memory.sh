#!/usr/bin/env bash
# The player's resident memory, second by second, while a hostile camera floods its telnet
# channel, and how long the window takes to open a menu meanwhile (every third second; 5000
# means it did not open within 5 s). Runs the real window under Xvfb inside a namespace of its
# own (needs root).
#   usage: bench/link/telnet_flood_memory.sh PLAYER CAMSIM HOSTILECAM [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seconds=${4:-60}
report=$(mktemp /tmp/vexo-flood.XXXXXX)
trap 'rm -f "$report"' EXIT
VEXO_FLOOD_SECONDS=$seconds VEXO_FLOOD_REPORT=$report VEXO_FLOOD_BOUNDS=off \
  bash "$here/../../tests/gui/e2e/window_answers_during_telnet_flood.sh" "$1" "$2" "$3" | grep '^flood'
echo "second resident_kib menu_ms"
cat "$report"
