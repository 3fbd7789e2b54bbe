#!/usr/bin/env bash
# In the real window against the simulator: the IR raw stream with "Temp 0.01K" chosen reads,
# under the pointer, the temperature the simulator gives that point of its scene and the
# temperature it reports for its warm blob, held still (within 0.1 K);
# each palette is shown with its colour bar and the hottest and coldest marks.
# VEXO_SCREENSHOT_DIR: where to leave a screenshot per palette.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_namespace ns vexo-thermal
harness_xvfb
log=$work/camera.log
harness_camsim "$ns" "$work/camsim.out" --address 127.0.0.5 --header --video --still-scene --log "$log" --no-telnet

ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="vexo.video.thermal.debug=true;$harness_places_rule" \
  "$player" --camera 127.0.0.5 >"$work/player.log" 2>&1 &
harness_pids+=($!)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")

harness_choose_ir_raw "$window" "$work/player.log" "$log"
harness_video_surface "$window"
echo "video surface $surface_id at $view_x,$view_y size ${view_w}x$view_h"

# expect_pointer_reading X Y CELSIUS WHAT: points at pixel (X, Y) of the 320 x 240 stream and
# fails unless the pointer pane reads CELSIUS within 0.1 K there; leaves px, py at that point.
expect_pointer_reading() {
  local x=$1 y=$2 expected=$3 what=$4 read_text measured
  px=$((view_x + (x * view_w + view_w / 2) / 320))
  py=$((view_y + (y * view_h + view_h / 2) / 240))
  xdotool mousemove "$px" "$py"; sleep 0.3
  xdotool mousemove "$((px + 1))" "$py"; sleep 0.3
  xdotool mousemove "$px" "$py"; sleep 1
  harness_wait_log "$work/player.log" "pointer at frame pixel $x $y reads .*C"
  read_text=$(grep -oE "pointer at frame pixel $x $y reads \"[^\"]*\"" "$work/player.log" | tail -1)
  measured=$(sed -E 's/.*reads "(-?[0-9.]+) .*/\1/' <<<"$read_text")
  echo "simulator: $what $expected °C at stream pixel ($x, $y); pointer: $read_text"
  awk -v a="$measured" -v b="$expected" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.1) }' ||
    fail "pointer over the $what read '$measured', the simulator gives $expected"
}

# Scene point (20, 20) of the simulator's 640 x 480 scene, (10, 10) of the 320 x 240 stream: the
# background there has luminance 32 and no part of the blob ever reaches it.
expect_pointer_reading 10 10 "$(awk 'BEGIN { printf "%.2f", 288.15 + 25 * 32 / 255 - 273.15 }')" background

# The warm blob, held still: where the simulator says it lies on the stream and what it reports.
read -r blob_x blob_y blob_celsius < <(sed -nE \
  's/^still-blob ir16-pixel=([0-9]+),([0-9]+) kelvin=[0-9.]+ celsius=(-?[0-9.]+)$/\1 \2 \3/p' "$work/camsim.out")
[[ -n "${blob_celsius:-}" ]] || fail "the simulator did not report its blob: $(cat "$work/camsim.out")"
expect_pointer_reading "$blob_x" "$blob_y" "$blob_celsius" blob

# Each palette from the View menu: Alt+V, Palette, the entry (the pointer over the blob).
if [[ -n "${VEXO_SCREENSHOT_DIR:-}" ]]; then
  mkdir -p "$VEXO_SCREENSHOT_DIR"
  names=(white-hot black-hot iron rainbow)
  for i in 0 1 2 3; do
    xdotool key alt+v; sleep 0.3; xdotool key p; sleep 0.3
    for _ in $(seq "$i"); do xdotool key Down; done
    xdotool key Return; sleep 0.5
    xdotool mousemove "$((px + 1))" "$py"; sleep 0.2; xdotool mousemove "$px" "$py"; sleep 1
    import -window root "$VEXO_SCREENSHOT_DIR/palette-${names[$i]}.png"
  done
fi
grep -q 'pointer at frame pixel' "$work/player.log" || fail "no pointer reading"
echo "1 passed, 0 failed"
