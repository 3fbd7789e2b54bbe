#!/usr/bin/env bash
# The real window with "Use area" on: the operator chooses, from the Devices menu, a camera whose
# resource service takes requests and never answers. Its measurement box (and its other reads)
# wait on the camera session's worker; the window keeps answering: Alt+F, typed as real input,
# opens the File menu quickly each time it is tried while the reads hang. All inside one
# namespace, under Xvfb.
#   usage: window_answers_while_a_camera_read_hangs.sh PLAYER CAMSIM
#   VEXO_HUNG_REPORT   file that receives one line per try: seconds since the choice, menu ms
#   VEXO_HUNG_BOUNDS   "off": only record (the benchmark measures builds that break the bound)
#   VEXO_SCREENSHOT_DIR  where the window is shot during the hung reads (hung-read-menu.png)
# Last, File > Exit while a read of the mute camera hangs: the player must end soon (bound 5 s;
# the camera session's worker gives up its socket waits within its stop slice).
# The bound is generous on purpose (figures: bench/link/hung_camera_menu_latency.sh).
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
report=${VEXO_HUNG_REPORT:-/dev/null}
bounds=${VEXO_HUNG_BOUNDS:-on}
tries=${VEXO_HUNG_TRIES:-12}
max_menu_ms=1000
[[ $bounds == off ]] && max_menu_ms=20000
harness_require_root

harness_tempdir work
harness_namespace ns vexo-hungread
harness_xvfb
answering=127.0.0.5
mute=127.0.0.6
harness_camsim "$ns" "$work/answering.out" --address "$answering" --header --video --still-scene --no-telnet
harness_camsim "$ns" "$work/mute.out" --address "$mute" --header --video --still-scene --no-telnet \
  --misbehave silent --log "$work/mute.jsonl"

mkdir -p "$work/config/VEXO Systems"
printf '[settings]\nsnapshotpath=%s\nvideopath=%s\nusearea=1\n' "$work" "$work" \
  >"$work/config/VEXO Systems/VEXO IR Camera Player.ini"
ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="$harness_places_rule" "$player" --camera "$answering" --camera "$mute" \
  >"$work/player.log" 2>&1 &
player_pid=$!
harness_pids+=($player_pid)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4" 40) || { cat "$work/player.log" >&2; exit 1; }
harness_wait_record_button "$window"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

# The second entry of the Devices menu: the mute camera.
harness_click "$window" "$work/player.log" menuDevices; sleep 0.7
xdotool key Down Down Return
chosen=$(date +%s%3N)
# Its resource service has the first request of the box (and holds it).
harness_wait_log "$work/mute.jsonl" 'measureFuncs\.mbox\.1\.active' 30
echo "the box read reached the mute camera $(( $(date +%s%3N) - chosen )) ms after the choice"

shots=${VEXO_SCREENSHOT_DIR:-}
worst=0
for ((try = 1; try <= tries; try++)); do
  harness_menu_latency "$player_pid" "$max_menu_ms" || [[ $bounds == off ]] \
    || fail "try $try: the File menu did not open within ${max_menu_ms} ms"
  (( harness_latency > worst )) && worst=$harness_latency
  echo "$(( ($(date +%s%3N) - chosen) / 1000 )) $harness_latency" >>"$report"
  if (( try == 2 )) && [[ -n $shots ]]; then
    mkdir -p "$shots"
    xdotool key alt+f; sleep 0.5
    import -window root "$shots/hung-read-menu.png"
    xdotool key Escape
  fi
  sleep 1
done
[[ -d /proc/$player_pid ]] || fail "the player ended"
requests=$(grep -c 'measureFuncs\.mbox' "$work/mute.jsonl" || true)
echo "while the mute camera's reads hung ($requests box requests so far): slowest menu ${worst} ms over $tries tries"

# Quitting while a read of the mute camera hangs: the answering camera, the mute one again (its
# box is read anew), and File > Exit as soon as the new read has reached the camera.
harness_click "$window" "$work/player.log" menuDevices; sleep 0.7
xdotool key Down Return
sleep 2
harness_click "$window" "$work/player.log" menuDevices; sleep 0.7
xdotool key Down Down Return
for _ in $(seq 200); do
  (( $(grep -c 'measureFuncs\.mbox\.1\.active' "$work/mute.jsonl") >= 2 )) && break
  sleep 0.05
done
(( $(grep -c 'measureFuncs\.mbox\.1\.active' "$work/mute.jsonl") >= 2 )) || fail "the box was not read again"
xdotool key alt+f; sleep 0.3; xdotool key x
asked=$(date +%s%3N)
for _ in $(seq 200); do [[ -d /proc/$player_pid ]] || break; sleep 0.05; done
quit_ms=$(( $(date +%s%3N) - asked ))
echo "the player ended ${quit_ms} ms after Exit, a read of the mute camera hanging"
echo "quit $quit_ms" >>"$report"
[[ $bounds == off ]] || (( quit_ms < 5000 )) || fail "quitting took ${quit_ms} ms"
echo "1 passed, 0 failed"
