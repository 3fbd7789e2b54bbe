#!/usr/bin/env bash
# In the real window: choosing the simulator's "IR raw" format enables the temperature-format box;
# choosing "Temp 0.01K" there writes .tlut.active = 1, then .tlut.format = 1.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_namespace ns vexo-tlut
harness_xvfb
log=$work/camera.log
harness_camsim "$ns" "$work/camsim.out" --address 127.0.0.5 --header --video --log "$log" --no-telnet

ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="$harness_places_rule" "$player" --camera 127.0.0.5 >"$work/player.log" 2>&1 &
harness_pids+=($!)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")

# The format box (1000), once the first build has filled and enabled it: its last entry is
# "IR raw (320 x 240)".
harness_click "$window" "$work/player.log" combo1000; sleep 0.5
xdotool key End Return; sleep 2
# The temperature-format box (1013): "Temp 0.01K" is its last entry.
harness_click "$window" "$work/player.log" combo1013; sleep 0.5
[[ -n "${VEXO_SCREENSHOT:-}" ]] && import -window root "$VEXO_SCREENSHOT"
xdotool key End Return

harness_wait_log "$log" '"path":".tlut.format"'
writes=$(grep -oE '"path":".tlut.(active|format)".*"value":[0-9]+' "$log" | sed -E 's/"path":"([^"]*)".*"value":([0-9]+)/\1=\2/' | tr '\n' ' ')
[[ "$writes" == ".tlut.active=1 .tlut.format=1 " ]] || fail "temperature writes were '$writes'"
echo "1 passed, 0 failed"
