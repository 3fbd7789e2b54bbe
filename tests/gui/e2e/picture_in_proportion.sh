#!/usr/bin/env bash
# In the real window against the simulator, started from the home folder with the
# measurement-area overlay on: the overlay comes from the image the player ships (none lies in
# the home folder); resized wide and then tall, the picture keeps its 4:3 proportions with black
# bars beside and then above it.
# VEXO_SCREENSHOT_DIR: where to leave the screenshots (area-from-home.png, resized-*.png).
source "$(dirname "$0")/../../support/harness.sh"
player=$(realpath "$1")
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_namespace ns vexo-aspect
harness_xvfb
harness_camsim "$ns" "$work/camsim.out" --address 127.0.0.5 --header --video --still-scene --no-telnet

mkdir -p "$work/config/VEXO Systems"
printf '[settings]\nsnapshotpath=%s\nvideopath=%s\nusearea=1\n' "$work" "$work" \
  >"$work/config/VEXO Systems/VEXO IR Camera Player.ini"
[[ ! -e "$work/area.bmp" ]] || fail "the home folder must hold no area.bmp"
(cd "$work" && exec ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="vexo.video.debug=true" "$player" --camera 127.0.0.5 >"$work/player.log" 2>&1) &
harness_pids+=($!)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4" 40) || { cat "$work/player.log" >&2; exit 1; }
harness_wait_record_button "$window"
harness_wait_log "$work/player.log" 'measurement-area overlay .*share/vexo-player/area.bmp over'
grep -m1 'measurement-area overlay' "$work/player.log"
sleep 2  # frames with the overlay
shots=${VEXO_SCREENSHOT_DIR:-}
[[ -n "$shots" ]] && { mkdir -p "$shots"; import -window "$window" "$shots/area-from-home.png"; }

# The video surface: the largest native child window of the view.
surface_geometry() {
  local surface info
  surface=$(xwininfo -tree -id "$window" | grep -oE '^ +0x[0-9a-f]+ .* ([0-9]+x[0-9]+)\+' | awk '{print $1, $NF}' |
    sed 's/+$//' | sort -t' ' -k2 -n | tail -1 | cut -d' ' -f1)
  [[ -n "$surface" ]] || fail "no video surface window"
  info=$(xwininfo -id "$surface")
  awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} /Width:/ {w = $NF}
       /Height:/ {h = $NF} END {print x, y, w, h}' <<<"$info"
}

# expect_in_proportion WIDTH HEIGHT NAME: resizes the window, then finds the picture inside the
# surface (all that is not pure black) and fails unless it is 4:3 within 2 % and leaves black bars.
expect_in_proportion() {
  local width=$1 height=$2 name=$3 x y w h trimmed pw ph
  xdotool windowsize "$window" "$width" "$height"
  sleep 2
  read -r x y w h < <(surface_geometry)
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$work/$name.png"
  trimmed=$(convert "$work/$name.png" -bordercolor black -border 1 -fuzz 3% -trim -format '%w %h' info:)
  read -r pw ph <<<"$trimmed"
  echo "$name: window ${width}x$height, surface ${w}x$h, picture ${pw}x$ph"
  awk -v w="$pw" -v h="$ph" 'BEGIN { r = w / h / (4 / 3); exit !(r > 0.98 && r < 1.02) }' ||
    fail "$name: the picture is ${pw}x$ph in a ${w}x$h surface, not 4:3"
  (( w - pw >= 20 || h - ph >= 20 )) || fail "$name: no bars beside or above a ${pw}x$ph picture in ${w}x$h"
  [[ -n "$shots" ]] && import -window "$window" "$shots/resized-$name.png"
  return 0
}
expect_in_proportion 1200 560 wide
expect_in_proportion 560 900 tall
echo "PASS"
