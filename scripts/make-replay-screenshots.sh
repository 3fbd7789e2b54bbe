#!/usr/bin/env bash
# Screenshots of a recording replayed in the window: the simulator's still scene recorded as IR
# raw with vexo-ctl, opened with `vexo-player FILE`, regions drawn with the mouse, then the
# regions' statistics over the whole file (File > Region Statistics). Under Xvfb inside a network
# namespace of its own (needs root). Usage: scripts/make-replay-screenshots.sh [BUILD_DIR [OUT_DIR]]
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
out=${2:-$top/docs}
source "$top/tests/support/harness.sh"
harness_camsim_binary=$build/tools/camsim/vexo-camsim
ctl=$build/tools/ctl/vexo-ctl
harness_require_root

harness_tempdir work
harness_namespace ns vexo-replay-shot
harness_xvfb
mkdir -p "$work/config" "$out"
harness_camsim "$ns" "$work/camsim.out" --address 127.0.0.5 --video --still-scene --no-telnet
ip netns exec "$ns" "$ctl" set 127.0.0.5 .tlut.active byte 1 >/dev/null || fail "table not set"
ip netns exec "$ns" "$ctl" set 127.0.0.5 .tlut.format int 1 >/dev/null || fail "table format not set"
ip netns exec "$ns" "$ctl" record 127.0.0.5 "$work/ir.mkv" --seconds 6 --format "IR raw (320 x 240)" ||
  fail "recording failed"
read -r blob_x blob_y < <(sed -nE 's/^still-blob ir16-pixel=([0-9]+),([0-9]+) .*/\1 \2/p' "$work/camsim.out")

ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="$harness_places_rule;vexo.ui.info=true" "$build/src/app/vexo-player" "$work/ir.mkv" >"$work/player.log" 2>&1 &
harness_pids+=($!)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 900 780
# The file is read once before its first frame shows: a few seconds on a busy machine.
sleep 8

# The view's client area on the screen (the player logs its place; a frame of 2 pixels).
read -r view_x view_y view_w view_h < <(grep -E "place view [0-9]" "$work/player.log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
[[ -n "$view_w" ]] || fail "the player did not tell where its view is"
eval "$(xdotool getwindowgeometry --shell "$window")"
view_x=$((X + view_x + 2)); view_y=$((Y + view_y + 2)); view_w=$((view_w - 4)); view_h=$((view_h - 4))
# The picture keeps its proportions inside the surface (bars beside or above it).
if ((view_w * 240 > view_h * 320)); then
  pic_h=$view_h; pic_w=$((view_h * 320 / 240)); pic_x=$((view_x + (view_w - pic_w) / 2)); pic_y=$view_y
else
  pic_w=$view_w; pic_h=$((view_w * 240 / 320)); pic_x=$view_x; pic_y=$((view_y + (view_h - pic_h) / 2))
fi
screen() { echo "$((pic_x + ($1 * pic_w + pic_w / 2) / 320)) $((pic_y + ($2 * pic_h + pic_h / 2) / 240))"; }
drag() {
  local from to
  from=$(screen "$1" "$2"); to=$(screen "$3" "$4")
  xdotool mousemove ${from} sleep 0.2 mousedown 1 sleep 0.2 mousemove ${to} sleep 0.2 mouseup 1
  sleep 0.5
}
menu() {
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.2; for key in "$@"; do xdotool key "$key"; sleep 0.3; done; sleep 0.3
}

# A first click with no tool: the window's first press after its menus is taken by the focus.
xdotool mousemove $(screen 5 230) click 1; sleep 0.5
menu alt+v m s; drag 60 60 60 60
menu alt+v m b; drag $((blob_x - 14)) $((blob_y - 14)) $((blob_x + 14)) $((blob_y + 14))
menu alt+v m b; drag 200 150 260 200
menu alt+v m n
xdotool mousemove $(screen "$blob_x" "$blob_y")
sleep 2
import -window root "$out/replay-with-regions.png"
menu alt+f r
# Until the statistics are read (the window logs the task's end).
for _ in $(seq 60); do
  sleep 1
  grep -q "recording task ended" "$work/player.log" && break
done
sleep 2
import -window root "$out/replay-region-chart.png"
echo "$out/replay-with-regions.png $out/replay-region-chart.png"
