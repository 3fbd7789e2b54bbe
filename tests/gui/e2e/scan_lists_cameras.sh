#!/usr/bin/env bash
# Two simulated cameras on the player's segment answer the subnet scan: the real window lists
# both with their labels (one that answers its product reads, one that does not), and a second
# scan (Ctrl+R) adds a camera switched on later without listing the others twice. Everything runs in
# namespaces of this test joined by a bridge of their own.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_lan lan
harness_namespace pns vexo-player
harness_namespace cam1 vexo-cam
harness_namespace cam2 vexo-cam
harness_namespace cam3 vexo-cam
harness_attach "$pns" "$lan" 10.77.0.1/16
harness_attach "$cam1" "$lan" 10.77.0.11/16
harness_attach "$cam2" "$lan" 10.77.0.12/16
harness_attach "$cam3" "$lan" 10.77.0.13/16
# The second camera knows no product name: its label is its NetBIOS name.
printf '.system.rtp.frequency int 25\n' >"$work/bare.table"

harness_camsim "$cam1" "$work/cam1.out" --address 10.77.0.11 --netbios CAM1 --log "$work/cam1.log"
harness_camsim "$cam2" "$work/cam2.out" --address 10.77.0.12 --netbios CAM2 --table "$work/bare.table"
harness_xvfb

ip netns exec "$pns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="vexo.devices.debug=true" "$player" >"$work/player.log" 2>&1 &
harness_pids+=($!)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")

harness_wait_log "$work/player.log" 'append 3278[89] VEXO IR Camera 640 \(SIM0000001\) \(10\.77\.0\.11\)' 15
harness_wait_log "$work/player.log" 'append 3278[89] CAM2 \(10\.77\.0\.12\)' 15
harness_wait_log "$work/cam1.log" '"kind":"netbios","peer":"10.77.0.1"'

# A camera switched on later is found by scanning again; the known two are not listed twice.
harness_camsim "$cam3" "$work/cam3.out" --address 10.77.0.13 --netbios CAM3 --table "$work/bare.table"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key ctrl+r
harness_wait_log "$work/player.log" 'append 32790 CAM3 \(10\.77\.0\.13\)' 15
sleep 2.5
appended=$(grep -c ' append ' "$work/player.log" || true)
[[ $appended -eq 3 ]] || { cat "$work/player.log"; fail "$appended entries appended, not 3"; }
[[ -n "${VEXO_SCREENSHOT:-}" ]] && import -window root "$VEXO_SCREENSHOT"
echo "1 passed, 0 failed"
