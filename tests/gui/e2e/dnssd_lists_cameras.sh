#!/usr/bin/env bash
# DNS-SD in the real window: a simulated camera announces itself through the avahi-daemon of its
# namespace; the player, with an avahi-daemon of its own, lists it under its service name and
# resolved address (the host target camsima.local resolved through nss-mdns), beside a camera
# found by the subnet scan; vexo-ctl discover lists the same two; when the announcement is
# withdrawn the entry goes. Each namespace has
# its own D-Bus system bus and avahi-daemon in a mount namespace of its own.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
ctl=$3
harness_require_root
command -v avahi-daemon >/dev/null || { echo "SKIP: avahi-daemon is not installed"; exit 77; }
grep -qE '^hosts:.*mdns4' /etc/nsswitch.conf || { echo "SKIP: .local names do not resolve (nss-mdns)"; exit 77; }

harness_tempdir work
harness_lan lan
harness_namespace pns vexo-player
harness_namespace cam1 vexo-cam
harness_namespace cam2 vexo-cam
harness_namespace cns vexo-ctl
harness_attach "$pns" "$lan" 10.77.0.1/16
harness_attach "$cam1" "$lan" 10.77.0.21/16
harness_attach "$cam2" "$lan" 10.77.0.11/16
harness_attach "$cns" "$lan" 10.77.0.2/16

harness_mdns_run "$cam1" camsima "$work/cam1.out" "$harness_camsim_binary" --address 10.77.0.21 --header \
  --dnssd "Camera A" --log "$work/cam1.log"
announcer=${harness_pids[-1]}
harness_camsim "$cam2" "$work/cam2.out" --address 10.77.0.11 --netbios CAM2
harness_wait_log "$work/cam1.log" '"kind":"dnssd-registered","name":"Camera A"' 10
harness_xvfb

harness_mdns_run "$pns" vexoplayer "$work/player.log" env HOME="$work" XDG_CONFIG_HOME="$work/config" \
  DISPLAY="$DISPLAY" QT_LOGGING_RULES="vexo.devices.debug=true;$harness_places_rule" "$player"
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")

harness_wait_log "$work/player.log" 'append (3278[89]) Camera A \(10\.77\.0\.21\)' 20
harness_wait_log "$work/player.log" 'append 3278[89] VEXO IR Camera 640 \(SIM0000001\) \(10\.77\.0\.11\)' 20
dnssd_id=$(grep -oE 'append 3278[89] Camera A' "$work/player.log" | grep -oE '3278[89]')

# vexo-ctl discover from a namespace of its own finds the same cameras, as text and as JSON.
harness_mdns_run "$cns" vexoctl "$work/ctl.txt" "$ctl" discover --seconds 4
ctl_text=${harness_pids[-1]}
harness_mdns_run "$cns" vexoctl2 "$work/ctl.json" "$ctl" discover --seconds 4 --json
ctl_json=${harness_pids[-1]}
wait "$ctl_text" || fail "vexo-ctl discover failed: $(cat "$work/ctl.txt")"
wait "$ctl_json" || fail "vexo-ctl discover --json failed: $(cat "$work/ctl.json")"
grep -qP '^Camera A \(10\.77\.0\.21\)\t10\.77\.0\.21\tdns-sd\tVEXO IR Camera 640\tSIM0000001$' "$work/ctl.txt" \
  || fail "vexo-ctl discover: $(cat "$work/ctl.txt")"
grep -qP '^VEXO IR Camera 640 \(SIM0000001\) \(10\.77\.0\.11\)\t10\.77\.0\.11\tscan\t' "$work/ctl.txt" \
  || fail "vexo-ctl discover: $(cat "$work/ctl.txt")"
grep -q '"address":"10.77.0.21","found":"dns-sd"' "$work/ctl.json" || fail "vexo-ctl --json: $(cat "$work/ctl.json")"
[[ $(wc -l <"$work/ctl.json") -eq 2 ]] || fail "vexo-ctl --json: $(cat "$work/ctl.json")"
[[ -n "${VEXO_SCREENSHOT_DIR:-}" ]] && cp "$work/ctl.txt" "$work/ctl.json" "$VEXO_SCREENSHOT_DIR/"

if [[ -n "${VEXO_SCREENSHOT_DIR:-}" ]]; then
  harness_click "$window" "$work/player.log" menuDevices; sleep 1
  import -window root "$VEXO_SCREENSHOT_DIR/devices-menu-both.png"
  xdotool key Escape
fi

# Withdrawn: the camera's avahi-daemon sends its goodbye, the player's entry goes.
kill -TERM "$announcer"
harness_wait_log "$work/player.log" "remove $dnssd_id" 20
if [[ -n "${VEXO_SCREENSHOT_DIR:-}" ]]; then
  sleep 0.5
  harness_click "$window" "$work/player.log" menuDevices; sleep 1
  import -window root "$VEXO_SCREENSHOT_DIR/devices-menu-after-withdrawal.png"
  xdotool key Escape
fi
grep -q 'append .* CAM2\|append .*10\.77\.0\.11' "$work/player.log" || fail "the scanned camera is missing"
echo "1 passed, 0 failed"
