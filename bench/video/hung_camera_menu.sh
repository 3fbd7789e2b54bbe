#!/usr/bin/env bash
# How long the window takes to open its File menu (Alt+F, real input, until the menu is on
# screen) against a camera whose RTSP port accepts and never answers: at start, after Stop and
# Play, and during the tries of the lost stream; prints every try and the slowest per phase.
# Runs the real window under Xvfb inside a namespace of its own (needs root); 6000 means the
# menu did not open within 6 s.
#   usage: bench/video/hung_camera_menu.sh PLAYER CAMSIM [ROUNDS]
# CAMSIM must know --hung-rtsp; PLAYER may come from any build (before and after figures).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rounds=${3:-3}
report=$(mktemp /tmp/vexo-hung.XXXXXX)
trap 'rm -f "$report"' EXIT
for ((round = 1; round <= rounds; round++)); do
  VEXO_HUNG_REPORT=$report VEXO_HUNG_BOUNDS=off \
    bash "$here/../../tests/gui/e2e/window_answers_with_a_hung_camera.sh" "$1" "$2" >/dev/null
done
echo "phase ms (every try, $rounds rounds)"
cat "$report"
echo "slowest per phase:"
awk '{ phase = $1; sub(/-[0-9]+$/, "", phase); if ($2 > worst[phase]) worst[phase] = $2 }
     END { for (p in worst) printf "  %-10s %d ms\n", p, worst[p] }' "$report" | sort
awk '$2 > worst { worst = $2 } END { printf "slowest Alt+F -> File menu: %d ms\n", worst }' "$report"
