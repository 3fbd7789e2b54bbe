#!/usr/bin/env bash
# DNS-SD in the real window: a simulated camera announces itself through the avahi-daemon of its
# namespace; the player, with an avahi-daemon of its own, lists it under its service name and
# resolved address (the host target camsima.local resolved through nss-mdns), beside a camera
# found by the subnet scan; when the announcement is withdrawn the entry goes. Each namespace has
# its own D-Bus system bus and avahi-daemon in a mount namespace of its own.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root
command -v avahi-daemon >/dev/null || { echo "SKIP: avahi-daemon is not installed"; exit 77; }
grep -qE '^hosts:.*mdns4' /etc/nsswitch.conf || { echo "SKIP: .local names do not resolve (nss-mdns)"; exit 77; }

harness_tempdir work
harness_lan lan
harness_namespace pns vexo-player
harness_namespace cam1 vexo-cam
harness_namespace cam2 vexo-cam
harness_attach "$pns" "$lan" 10.77.0.1/16
harness_attach "$cam1" "$lan" 10.77.0.21/16
harness_attach "$cam2" "$lan" 10.77.0.11/16

harness_mdns_run "$cam1" camsima "$work/cam1.out" "$harness_camsim_binary" --address 10.77.0.21 --header \
  --dnssd "Camera A" --log "$work/cam1.log"
announcer=${harness_pids[-1]}
harness_camsim "$cam2" "$work/cam2.out" --address 10.77.0.11 --netbios CAM2
harness_wait_log "$work/cam1.log" '"kind":"dnssd-registered","name":"Camera A"' 10
harness_xvfb

harness_mdns_run "$pns" vexoplayer "$work/player.log" env HOME="$work" XDG_CONFIG_HOME="$work/config" \
  DISPLAY="$DISPLAY" QT_LOGGING_RULES="vexo.devices.debug=true" "$player"
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")

harness_wait_log "$work/player.log" 'append (3278[89]) Camera A \(10\.77\.0\.21\)' 20
harness_wait_log "$work/player.log" 'append 3278[89] VEXO IR Camera 640 \(SIM0000001\) \(10\.77\.0\.11\)' 20
dnssd_id=$(grep -oE 'append 3278[89] Camera A' "$work/player.log" | grep -oE '3278[89]')

if [[ -n "${VEXO_SCREENSHOT_DIR:-}" ]]; then
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 62)) $((Y + 10)) click 1; sleep 1
  import -window root "$VEXO_SCREENSHOT_DIR/devices-menu-both.png"
  xdotool key Escape
fi

# Withdrawn: the camera's avahi-daemon sends its goodbye, the player's entry goes.
kill -TERM "$announcer"
harness_wait_log "$work/player.log" "remove $dnssd_id" 20
if [[ -n "${VEXO_SCREENSHOT_DIR:-}" ]]; then
  sleep 0.5
  xdotool mousemove $((X + 62)) $((Y + 10)) click 1; sleep 1
  import -window root "$VEXO_SCREENSHOT_DIR/devices-menu-after-withdrawal.png"
  xdotool key Escape
fi
grep -q 'append .* CAM2\|append .*10\.77\.0\.11' "$work/player.log" || fail "the scanned camera is missing"
echo "1 passed, 0 failed"
