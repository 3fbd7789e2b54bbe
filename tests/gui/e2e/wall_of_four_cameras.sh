#!/usr/bin/env bash
# The camera wall in the real window: four simulators (each its own serial and scene) in one
# namespace, `vexo-player --wall` four times. The four tiles play, their pictures differ and each
# changes over time; a camera key given with the second tile focused (PageDown) reaches only that
# camera (the simulators' logs); one simulator stopped shows "stream lost, retrying" in its tile
# while the other three play on, and started again it plays in its tile again.
# VEXO_SCREENSHOT: where to leave a screenshot of the 2x2 wall with one tile focused, one
# recording and one retrying; the first two cameras have measuring setups kept (a box and a spot;
# a line and an isotherm), which their tiles show read only.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_namespace ns vexo-wall
harness_xvfb
addresses=(127.0.0.5 127.0.0.6 127.0.0.7 127.0.0.8)

# start_camera I: simulator I (0..3) on its address, with its serial and scene.
camsim_pids=()
start_camera() {
  local i=$1
  harness_camsim "$ns" "$work/camsim$i.out" --address "${addresses[$i]}" --header --video --log "$work/camera$i.log" \
    --telnet-port 2323 --serial "WALL-SN-$i" --scene-variant "$i" --verbose
  camsim_pids[$i]=${harness_pids[-1]}
}
for i in 0 1 2 3; do start_camera "$i"; done

if [[ -n "${VEXO_SCREENSHOT:-}" ]]; then
  mkdir -p "$work/config/VEXO Systems"
  cat >"$work/config/VEXO Systems/VEXO IR Camera Player.ini" <<'INI'
[measurement]
127.0.0.5="{\"regions\":[{\"label\":\"Bx1\",\"kind\":\"box\",\"x\":90,\"y\":60,\"width\":120,\"height\":90},{\"label\":\"Sp1\",\"kind\":\"spot\",\"x\":250,\"y\":60}]}"
127.0.0.6="{\"regions\":[{\"label\":\"Li1\",\"kind\":\"line\",\"x1\":20,\"y1\":200,\"x2\":280,\"y2\":150}],\"isotherm\":{\"band\":\"above\",\"lower\":305.15,\"upper\":0}}"
INI
fi
ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="vexo.ui.info=true;vexo.video.thermal.debug=true;$harness_places_rule" "$player" \
  --wall 127.0.0.5 --wall 127.0.0.6 --wall 127.0.0.7 --wall 127.0.0.8 >"$work/player.log" 2>&1 &
harness_pids+=($!)
player_pid=$!
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
xdotool windowsize --sync "$window" 1200 760 2>/dev/null || true

# wait_tile I STATE [SECONDS] [SINCE]: the player says tile I (its camera) is in STATE, on a line
# of its log after line SINCE (0: any).
wait_tile() {
  local since=${4:-0}
  for _ in $(seq $((${3:-20} * 10))); do
    tail -n +$((since + 1)) "$work/player.log" | grep -qE "wall tile $1 camera ${addresses[$1]} state $2 " && return 0
    sleep 0.1
  done
  fail "tile $1 (${addresses[$1]}) never said '$2'"
}
log_lines() { wc -l <"$work/player.log"; }
# tile_place I: x y w h of tile I's picture on the screen, as the player said last.
tile_place() {
  grep -E "wall tile $1 camera ${addresses[$1]} state" "$work/player.log" | tail -1 |
    sed -E 's/.* at (-?[0-9]+) (-?[0-9]+) size ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'
}
# tile_picture I: a digest of the middle of tile I's picture now (its caption excluded).
tile_picture() {
  local x y w h
  read -r x y w h < <(tile_place "$1")
  import -window root -crop "$((w / 2))x$((h / 2))+$((x + w / 4))+$((y + h / 4))" rgb:- 2>/dev/null | md5sum | cut -c1-32
}
# all_change TILES...: each tile's picture changes within a second.
all_change() {
  local i before=() after=()
  for i in "$@"; do before[$i]=$(tile_picture "$i"); done
  sleep 1
  for i in "$@"; do
    after[$i]=$(tile_picture "$i")
    [[ ${before[$i]} != "${after[$i]}" ]] || fail "tile $i (${addresses[$i]}) shows a still picture"
  done
}

for i in 0 1 2 3; do wait_tile "$i" playing 30; done
sleep 2
pictures=()
for i in 0 1 2 3; do pictures[$i]=$(tile_picture "$i"); done
[[ $(printf '%s\n' "${pictures[@]}" | sort -u | wc -l) -eq 4 ]] || fail "the four tiles do not show four pictures"
all_change 0 1 2 3
echo "four tiles play, four different pictures, each moving"

# The focus moves to the second tile; a camera key reaches its camera and no other.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
harness_wait_log "$work/player.log" "wall tile 0 camera ${addresses[0]} .* focused"
xdotool key Next
harness_wait_log "$work/player.log" "camera wall: tile 1 focused"
sleep 0.5
xdotool key Up
harness_wait_log "$work/camera1.log" '"kind":"set","path":".gui.button".*"value":"u"'
sleep 1
for i in 0 2 3; do
  ! grep -q '"path":".gui.button"' "$work/camera$i.log" || fail "the key reached ${addresses[$i]} too"
done
echo "the key went to the focused tile's camera only"

# One simulator stopped: its tile retries while the others play on; started again, it plays.
mark=$(log_lines)
kill "${camsim_pids[2]}"; wait "${camsim_pids[2]}" 2>/dev/null || true
wait_tile 2 "stream lost, retrying" 20 "$mark"
all_change 0 1 3
for i in 0 1 3; do
  [[ $(grep -E "wall tile $i camera" "$work/player.log" | tail -1) == *"state playing"* ]] ||
    fail "tile $i left playing while tile 2 retried"
done
# choose_ir_raw I: "IR raw" and "Temp 0.01K" for the focused tile I, the lists given time to open.
choose_ir_raw() {
  harness_click "$window" "$work/player.log" combo1000; sleep 1; xdotool key End; sleep 0.3; xdotool key Return; sleep 3
  harness_click "$window" "$work/player.log" combo1013; sleep 1; xdotool key End; sleep 0.3; xdotool key Return
  harness_wait_log "$work/camera$1.log" '"path":".tlut.format"'
}
if [[ -n "${VEXO_SCREENSHOT:-}" ]]; then
  # Thermal tiles: the IR raw stream in each playing tile (its temperatures), the iron palette
  # for all; tile 1 records, tile 3 gets the focus, tile 2 retries.
  for i in 2 3 0 1; do
    xdotool key Next; harness_wait_log "$work/player.log" "camera wall: tile $i focused"; sleep 0.5
    [[ $i -eq 2 ]] || choose_ir_raw "$i"
  done
  xdotool key alt+v; sleep 0.3; xdotool key p; sleep 0.3; xdotool key Down Down Return; sleep 0.5
  # One temperature span for all tiles (View menu, the second entry under S).
  xdotool key alt+v; sleep 0.3; xdotool key s; sleep 0.2; xdotool key s; sleep 0.2; xdotool key Return
  harness_wait_log "$work/player.log" "one span for the wall's tiles"
  harness_click "$window" "$work/player.log" toolButton32779
  harness_wait_log "$work/player.log" "wall tile 1 camera ${addresses[1]} state playing .*recording"
  xdotool key Next Next
  harness_wait_log "$work/player.log" "camera wall: tile 3 focused"
  sleep 2
  mkdir -p "$(dirname "$VEXO_SCREENSHOT")"
  import -window root "$VEXO_SCREENSHOT"
  for i in 0 1; do
    grep -qE "setup of camera ${addresses[$i]} (shown read only|loaded): [1-9]" "$work/player.log" ||
      fail "tile $i does not show its camera's regions"
  done
fi
mark=$(log_lines)
start_camera 2
wait_tile 2 playing 40 "$mark"
all_change 0 1 2 3
echo "the stopped camera came back in its tile, the other three played on"

# The window answered throughout, and answers with one camera hung (its process stopped), also
# with the hung camera's tile focused.
harness_menu_latency "$player_pid" 300 || fail "the window took ${harness_latency} ms to open its menu"
kill -STOP "${camsim_pids[0]}"
sleep 3
harness_menu_latency "$player_pid" 300 || fail "with a hung camera the window took ${harness_latency} ms"
hung_focus=$(log_lines)
while ! tail -n +$((hung_focus + 1)) "$work/player.log" | grep -q "camera wall: tile 0 focused"; do
  xdotool key Next; sleep 0.3
  (( $(log_lines) - hung_focus < 200 )) || fail "the focus never reached the hung camera's tile"
done
harness_menu_latency "$player_pid" 300 || fail "with the hung camera focused the window took ${harness_latency} ms"
all_change 1 2 3
kill -CONT "${camsim_pids[0]}"
echo "the window answered with a hung camera, its tile focused too"
mark=$(log_lines)
xdotool key Next
wait_tile 1 playing 10 "$mark"

# F8 leaves the wall: the focused camera plays on in the single view without a new stream.
focused=$(grep -oE "camera wall: tile [0-9] focused" "$work/player.log" | tail -1 | grep -oE "[0-9]")
plays=$(grep -c 'camsim: play ' "$work/camsim$focused.out" || true)
[[ $plays -ge 1 ]] || fail "the simulator does not tell its RTSP plays: $(tail -5 "$work/camsim$focused.out")"
xdotool key F8
harness_wait_log "$work/player.log" "camera wall put away"
sleep 2
harness_video_surface "$window"
single_picture() {
  import -window root -crop "$((view_w / 2))x$((view_h / 2))+$((view_x + view_w / 4))+$((view_y + view_h / 4))" rgb:- |
    md5sum | cut -c1-32
}
before=$(single_picture); sleep 1
[[ $(single_picture) != "$before" ]] || fail "the single view shows a still picture"
[[ $(grep -c 'camsim: play ' "$work/camsim$focused.out" || true) -eq $plays ]] || fail "leaving the wall restarted the stream"
echo "F8 left the wall for the focused camera without restarting it"

# F8 again shows the wall again; the wall is kept and shown at the next start.
mark=$(log_lines)
xdotool key F8
for i in 0 1 2 3; do wait_tile "$i" playing 30 "$mark"; done
kill "$player_pid"; wait "$player_pid" 2>/dev/null || true
ini="$work/config/VEXO Systems/VEXO IR Camera Player.ini"
grep -q 'tiles=127.0.0.5, 127.0.0.6, 127.0.0.7, 127.0.0.8' "$ini" || fail "the wall was not kept: $(cat "$ini")"
ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="vexo.ui.info=true;$harness_places_rule" "$player" >"$work/player.log" 2>&1 &
harness_pids+=($!)
for i in 0 1 2 3; do wait_tile "$i" playing 30; done
echo "the wall kept came back at the next start"
echo "1 passed, 0 failed"
