#!/usr/bin/env bash
# The real window against a host that announces hundreds of DNS-SD camera services and renames
# them all every second: the player lists what its avahi-daemon reports, and while the churn
# lasts the window must keep answering (a menu opens on Alt+F) and the program's memory must not
# run away. The flooder and the player each have a namespace, a D-Bus system bus and an
# avahi-daemon of their own, joined by a bridge; under Xvfb.
#   usage: window_answers_during_dnssd_flood.sh PLAYER HOSTILECAM
#   VEXO_FLOOD_SECONDS   how long the flood is watched (default 20)
#   VEXO_FLOOD_SERVICES  services announced per round (default 300)
#   VEXO_FLOOD_REPORT    file that receives one line per second: seconds, resident KiB, menu
#                        entries added so far, and the milliseconds the menu took to open
# Bounds are generous on purpose (exact figures go to the report).
source "$(dirname "$0")/../../support/harness.sh"
player=$1
hostilecam=$2
seconds=${VEXO_FLOOD_SECONDS:-20}
services=${VEXO_FLOOD_SERVICES:-300}
report=${VEXO_FLOOD_REPORT:-/dev/null}
max_growth_kib=$((150 * 1024))
max_menu_ms=5000
harness_require_root
command -v avahi-daemon >/dev/null || { echo "SKIP: avahi-daemon is not installed"; exit 77; }

harness_tempdir work
harness_lan lan
harness_namespace pns vexo-player
harness_namespace hns vexo-flood
harness_attach "$pns" "$lan" 10.77.0.1/16
harness_attach "$hns" "$lan" 10.77.0.21/16

harness_mdns_run "$hns" flooder "$work/hostile.out" "$hostilecam" --case dnssd-flood --address 10.77.0.21 \
  --services "$services"
harness_wait_log "$work/hostile.out" '^dnssd round 0' 20
harness_xvfb

harness_mdns_run "$pns" vexoplayer "$work/player.log" env HOME="$work" XDG_CONFIG_HOME="$work/config" \
  DISPLAY="$DISPLAY" QT_LOGGING_RULES="vexo.devices.debug=true" "$player"
player_pid=${harness_pids[-1]}
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
harness_wait_log "$work/player.log" 'append [0-9]+ Flood [0-9]+' 30
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

appended() { grep -cE 'append [0-9]+ Flood' "$work/player.log" || true; }

baseline=$(harness_resident_kib "$player_pid")
peak=$baseline
worst_menu=0
for ((second = 1; second <= seconds; second++)); do
  sleep 1
  [[ -d /proc/$player_pid ]] || fail "the player ended during the flood"
  rss=$(harness_resident_kib "$player_pid")
  (( rss > peak )) && peak=$rss
  latency=""
  if (( second % 3 == 0 )); then
    harness_menu_latency "$player_pid" "$max_menu_ms" || fail "the window did not open its menu within ${max_menu_ms} ms"
    latency=$harness_latency
    (( latency > worst_menu )) && worst_menu=$latency
  fi
  echo "$second $rss $(appended) $latency" >>"$report"
done
growth=$((peak - baseline))
rounds=$(grep -c '^dnssd round' "$work/hostile.out" || true)
echo "dnssd flood ${seconds}s, ${services} services x ${rounds} rounds: $(appended) entries added;" \
  "resident ${baseline} KiB at the first entry, peak ${peak} KiB (+${growth} KiB); slowest menu ${worst_menu} ms"
(( $(appended) > 0 )) || fail "no announced service reached the Devices menu"
(( growth < max_growth_kib )) || fail "memory grew by ${growth} KiB during the flood"
echo "1 passed, 0 failed"
