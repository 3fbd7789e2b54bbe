#!/usr/bin/env bash
# A newer camera (simulator with the frame header and video) selected in the real window: keys
# and tool buttons reach the camera as resource writes, read back from the simulator's log.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_namespace ns vexo-keys
harness_xvfb
log=$work/camera.log
harness_camsim "$ns" "$work/camsim.out" --address 127.0.0.5 --header --video --log "$log" --telnet-port 2323

ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="$harness_places_rule" "$player" --camera 127.0.0.5 >"$work/player.log" 2>&1 &
harness_pids+=($!)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
# The camera is selected and playing once the tool bar shows its record button; give the window
# the focus.
harness_wait_record_button "$window"
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
[[ -n "${VEXO_SCREENSHOT:-}" ]] && import -window root "$VEXO_SCREENSHOT"

xdotool key Up
harness_wait_log "$log" '"header":true,"kind":"set","path":".gui.button".*"value":"u"'

xdotool keydown F11; sleep 0.3; xdotool keyup F11
harness_wait_log "$log" '"path":".system.focus.speed".*"value":0'
speeds=$(grep -o '"path":".system.focus.speed".*"value":-\?[0-9]*' "$log" | grep -o -- '-\?[0-9]*$' | tr '\n' ' ')
[[ "$speeds" == "50 0 " ]] || fail "focus speeds were '$speeds', not '50 0 '"

# The freeze tool button (32783), found by name.
harness_click "$window" "$work/player.log" toolButton32783; sleep 0.5
harness_click "$window" "$work/player.log" toolButton32783
harness_wait_log "$log" '".image.state.live.set"'
order=$(grep -oE '".image.state.(freeze|live).set"' "$log" | tr '\n' ' ')
[[ "$order" == '".image.state.freeze.set" ".image.state.live.set" ' ]] || fail "freeze order was $order"
echo "1 passed, 0 failed"
