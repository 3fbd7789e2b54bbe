#!/usr/bin/env bash
# In the real window against the simulator's still scene, with real mouse and keys: a box drawn
# with the Box tool over the warm blob reads, from the IR raw counts, the maximum the simulator
# reports for the blob (within 0.1 K); an alarm on it ("maximum above" a threshold below that)
# fires once, saves its snapshot and runs its command (arguments as separate words, which writes
# the alarm's variables to a file), and clears when its threshold is raised above the blob; a
# spot selected with a click goes with the Delete key.
# VEXO_SCREENSHOT_DIR: where to leave screenshots (regions, isotherm, fired alarm, line profile).
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_namespace ns vexo-measure
harness_xvfb
log=$work/camera.log
mkdir -p "$work/config/VEXO Systems" "$work/snaps" "$work/videos"
printf '[settings]\nsnapshotpath=%s\nvideopath=%s\nusearea=0\n' "$work/snaps" "$work/videos" \
  >"$work/config/VEXO Systems/VEXO IR Camera Player.ini"
# The alarm's command: a program with its arguments, run without a shell.
cat >"$work/on-alarm" <<'SCRIPT'
#!/bin/sh
printf '%s|%s|%s|%s\n' "$1" "$VEXO_ALARM_REGION" "$VEXO_ALARM_VALUE" "$VEXO_ALARM_TIME" >>"$2"
SCRIPT
chmod +x "$work/on-alarm"
harness_camsim "$ns" "$work/camsim.out" --address 127.0.0.5 --header --video --still-scene --log "$log" --no-telnet

ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="vexo.measure.debug=true;vexo.alarm.info=true;$harness_places_rule" \
  "$player" --camera 127.0.0.5 >"$work/player.log" 2>&1 &
harness_pids+=($!)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")

harness_choose_ir_raw "$window" "$work/player.log" "$log"
harness_video_surface "$window"
# screen X Y: the screen point over pixel (X, Y) of the 320 x 240 stream.
screen() { echo "$((view_x + ($1 * view_w + view_w / 2) / 320)) $((view_y + ($2 * view_h + view_h / 2) / 240))"; }
# drag X1 Y1 X2 Y2: the left button held from one stream pixel to the other.
drag() {
  local from to
  from=$(screen "$1" "$2"); to=$(screen "$3" "$4")
  xdotool mousemove ${from} sleep 0.2 mousedown 1 sleep 0.2 mousemove ${to} sleep 0.2 mouseup 1
  sleep 0.5
}
# tool KEY: View > Measure > the entry with that accelerator, in the main window (with no window
# manager the focus does not come back to it by itself when a dialog closes).
tool() {
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.2; xdotool key alt+v; sleep 0.3; xdotool key m; sleep 0.3; xdotool key "$1"; sleep 0.5
}
shot() { [[ -n "${VEXO_SCREENSHOT_DIR:-}" ]] && { mkdir -p "$VEXO_SCREENSHOT_DIR"; sleep 1; import -window root "$VEXO_SCREENSHOT_DIR/$1.png"; }; true; }

read -r blob_x blob_y blob_celsius < <(sed -nE \
  's/^still-blob ir16-pixel=([0-9]+),([0-9]+) kelvin=[0-9.]+ celsius=(-?[0-9.]+)$/\1 \2 \3/p' "$work/camsim.out")
[[ -n "${blob_celsius:-}" ]] || fail "the simulator did not report its blob: $(cat "$work/camsim.out")"
echo "simulator: blob $blob_celsius °C at stream pixel ($blob_x, $blob_y)"

# The box over the blob, drawn with the mouse.
tool b
drag $((blob_x - 14)) $((blob_y - 14)) $((blob_x + 14)) $((blob_y + 14))
harness_wait_log "$work/player.log" 'region Bx1 max -?[0-9.]+ °C at'
reading=$(grep -oE 'region Bx1 max -?[0-9.]+ °C at [0-9]+,[0-9]+' "$work/player.log" | tail -1)
measured=$(sed -E 's/.*max (-?[0-9.]+) .*/\1/' <<<"$reading")
echo "window: $reading"
awk -v a="$measured" -v b="$blob_celsius" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.1) }' ||
  fail "the box over the blob read a maximum of $measured °C, the simulator gives $blob_celsius °C"

# Its alarm: maximum above a threshold 1 K below the blob; the box is still selected.
below=$(awk -v c="$blob_celsius" 'BEGIN { printf "%.2f", c - 1 }')
tool a
xdotool key ctrl+a; xdotool type --delay 30 "$below"
xdotool key alt+m; xdotool type --delay 20 "$work/on-alarm fired-for $work/alarm-out.txt"
xdotool key Return; sleep 1
harness_wait_log "$work/player.log" 'alarm Bx1 fired at'
sleep 2
fired=$(grep -c 'alarm Bx1 fired at' "$work/player.log")
[[ $fired -eq 1 ]] || fail "the alarm fired $fired times while the blob stayed above its threshold"
grep -E 'alarm Bx1 fired at' "$work/player.log"
snapshot=$(ls "$work/snaps"/*.bmp 2>/dev/null | head -1)
[[ -n "$snapshot" ]] || fail "the alarm left no snapshot"
ls "$work/snaps"
counts_file=$(ls "$work/snaps"/*.png 2>/dev/null | head -1)
[[ -n "$counts_file" ]] || fail "the alarm's snapshot has no 16-bit counts"
identify -verbose "$counts_file" | grep -qE 'Emissivity: 1\.00' || fail "the counts' file does not record the emissivity"
for _ in $(seq 50); do [[ -s "$work/alarm-out.txt" ]] && break; sleep 0.1; done
[[ -s "$work/alarm-out.txt" ]] || fail "the alarm's command wrote no file"
echo "command's file: $(cat "$work/alarm-out.txt")"
grep -qE "^fired-for\|Bx1\|-?[0-9.]+ °C\|[0-9]{4}-[0-9]{2}-[0-9]{2}T" "$work/alarm-out.txt" ||
  fail "the command's file lacks its argument, region, value or time"

# Three more regions: two spots and a line (four on the picture).
tool s; drag 60 60 60 60
tool l; drag 20 200 300 150
tool s; drag 250 40 250 40
shot measurement-regions-and-alarm

# The threshold raised 2 K above the blob: the alarm clears. Bx1 selected again by a click
# inside it with no tool.
above=$(awk -v c="$blob_celsius" 'BEGIN { printf "%.2f", c + 2 }')
tool n
drag $((blob_x - 10)) $((blob_y - 10)) $((blob_x - 10)) $((blob_y - 10))
tool a
xdotool key ctrl+a; xdotool type --delay 30 "$above"
xdotool key Return; sleep 1
harness_wait_log "$work/player.log" 'alarm Bx1 cleared at'
grep -E 'alarm Bx1 cleared at' "$work/player.log"
[[ $(grep -c 'alarm Bx1 fired at' "$work/player.log") -eq 1 ]] || fail "the alarm fired again"

# The spot at (250, 40) selected with a click and removed with the Delete key.
drag 250 40 250 40
xdotool key Delete
harness_wait_log "$work/player.log" 'region Sp2 removed'

if [[ -n "${VEXO_SCREENSHOT_DIR:-}" ]]; then
  # An isotherm above 3 K below the blob, then the line profile dock.
  tool i
  xdotool key alt+l ctrl+a; xdotool type --delay 30 "$(awk -v c="$blob_celsius" 'BEGIN { printf "%.2f", c - 3 }')"
  xdotool key Return; sleep 1
  shot measurement-isotherm
  tool p
  shot measurement-line-profile
fi
echo "1 passed, 0 failed"
