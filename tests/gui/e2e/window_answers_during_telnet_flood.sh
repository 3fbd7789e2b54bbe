#!/usr/bin/env bash
# The real window against a hostile camera whose telnet side floods IAC DO/WILL and never reads:
# a key press meets the refusal of ".gui.button" (160), the telnet channel opens and the flood
# begins. While it lasts the window must keep answering (a menu opens on Alt+F) and the
# program's memory must not run away. All inside one namespace, under Xvfb.
#   usage: window_answers_during_telnet_flood.sh PLAYER CAMSIM HOSTILECAM
#   VEXO_FLOOD_SECONDS  how long the flood is watched (default 15)
#   VEXO_FLOOD_REPORT   file that receives one line per second: seconds, resident KiB, and the
#                       milliseconds the menu took to open when it was tried that second
#   VEXO_FLOOD_BOUNDS   "off": only record (the benchmark measures builds that break the bounds)
# Bounds are generous on purpose (exact figures: bench/link/telnet_flood_memory.sh).
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
hostilecam=$3
seconds=${VEXO_FLOOD_SECONDS:-15}
report=${VEXO_FLOOD_REPORT:-/dev/null}
max_growth_kib=$((150 * 1024))
max_menu_ms=5000
bounds=${VEXO_FLOOD_BOUNDS:-on}
harness_require_root

harness_tempdir work
harness_namespace ns vexo-flood
harness_xvfb
address=127.0.0.5
ip netns exec "$ns" "$hostilecam" --case telnet-flood --address "$address" >"$work/hostile.out" 2>&1 &
harness_pids+=($!)
harness_wait_log "$work/hostile.out" '^ready'
# The video comes from the simulator on the same address; its resource service stays out of the way.
harness_camsim "$ns" "$work/camsim.out" --address "$address" --port 22137 --no-telnet --video

ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  "$player" --camera "$address" >"$work/player.log" 2>&1 &
player_pid=$!
harness_pids+=($player_pid)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
sleep 2
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$player_pid/stat"; }

baseline=$(harness_resident_kib "$player_pid")
xdotool key Up            # refused with 160: the telnet channel opens and the flood starts
ip netns exec "$ns" bash -c "for _ in \$(seq 100); do ss -tn state established '( dport = :23 )' | grep -q :23 && exit 0; sleep 0.1; done; exit 1" \
  || fail "the telnet channel did not open"

peak=$baseline
worst_menu=0
ticks_before=$(cpu_ticks)
for ((second = 1; second <= seconds; second++)); do
  sleep 1
  [[ -d /proc/$player_pid ]] || fail "the player ended during the flood"
  rss=$(harness_resident_kib "$player_pid")
  (( rss > peak )) && peak=$rss
  latency=""
  if (( second % 3 == 0 )); then
    harness_menu_latency "$player_pid" "$max_menu_ms" || [[ $bounds == off ]] \
      || fail "the window did not open its menu within ${max_menu_ms} ms"
    latency=$harness_latency
    (( latency > worst_menu )) && worst_menu=$latency
  fi
  echo "$second $rss $latency" >>"$report"
done
growth=$((peak - baseline))
cpu_percent=$(( ($(cpu_ticks) - ticks_before) * 100 / $(getconf CLK_TCK) / seconds ))
echo "flood ${seconds}s: resident ${baseline} KiB before, peak ${peak} KiB (+${growth} KiB);" \
  "slowest menu ${worst_menu} ms; player CPU ${cpu_percent}% of one core"
[[ $bounds == off ]] || (( growth < max_growth_kib )) || fail "memory grew by ${growth} KiB during the flood"
echo "1 passed, 0 failed"
