#!/usr/bin/env bash
# Camera adapters in the real window, each a veth pair between the player's namespace and a
# camera's: the player end carries a hardware address of the maker's (00:5c:2e) and a fixed
# address, the simulator answers at that address plus one.
#   - an adapter present at start is listed with " (Local)" under the camera's product text;
#   - an adapter plugged in while the player runs joins the Devices menu under the camera's bare
#     address and plays when chosen;
#   - deleting the link while it plays takes the entry away, stops playback and disables the
#     format boxes; deleting the start-up adapter's link takes its entry away.
# Every link and namespace is the test's own. With VEXO_SCREENSHOT_DIR set, the Devices menu is
# photographed before, during and after the plug (adapter-before/during/after.png).
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_namespace pns vexo-player
harness_namespace cam1 vexo-cam
harness_namespace cam2 vexo-cam

# camera_link CAMERA_NS PLAYER_END HARDWARE PLAYER_ADDRESS CAMERA_ADDRESS: a veth pair, the
# camera's end (cam0) configured and up; the player's end created in the player's namespace
# with the maker's hardware address, not configured.
camera_link() {
  local ns=$1 end=$2 hardware=$3 camera=$5
  ip -n "$ns" link add cam0 type veth peer name "$end" address "$hardware" netns "$pns"
  ip -n "$ns" addr add "$camera/24" dev cam0
  ip -n "$ns" link set cam0 up
}
player_end_up() {
  ip -n "$pns" addr add "$2/24" dev "$1"
  ip -n "$pns" link set "$1" up
}

menu_shot() {
  [[ -n "${VEXO_SCREENSHOT_DIR:-}" ]] || return 0
  harness_click "$window" "$work/player.log" menuDevices; sleep 1
  import -window root "$VEXO_SCREENSHOT_DIR/$1"
  xdotool key Escape; sleep 0.3
}
# rtsp_sessions NS: established connections to the camera's RTSP port in its namespace.
rtsp_sessions() {
  ip netns exec "$1" ss -Htn state established '( sport = :554 )' | wc -l
}

# Present at start.
camera_link "$cam1" vexo0 00:5c:2e:00:01:02 10.77.5.1 10.77.5.2
player_end_up vexo0 10.77.5.1
harness_camsim "$cam1" "$work/cam1.out" --address 10.77.5.2 --header --video --log "$work/cam1.log"
harness_xvfb

ip netns exec "$pns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="vexo.devices.debug=true;vexo.discovery.info=true;vexo.ui.debug=true;$harness_places_rule" \
  "$player" >"$work/player.log" 2>&1 &
harness_pids+=($!)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4") || { cat "$work/player.log" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"

harness_wait_log "$work/player.log" 'append 32788 VEXO IR Camera 640 \(SIM0000001\) \(Local\)$' 20
# The first device of the start is selected and plays.
harness_wait_record_button "$window"
# Its RTSP session is there and stays for a second (read once per look: a connection that opens
# and closes again right at the start does not count as playing).
steady=0
for _ in $(seq 100); do
  if [[ $(rtsp_sessions "$cam1") -gt 0 ]]; then
    ((++steady >= 10)) && break
  else
    steady=0
  fi
  sleep 0.1
done
((steady >= 10)) || fail "the start-up camera has no RTSP session"
menu_shot adapter-before.png

# Plugged in: the link appears, then its camera starts and the player's end gets its address.
camera_link "$cam2" vexo1 00:5c:2e:00:02:03 10.77.6.1 10.77.6.2
harness_camsim "$cam2" "$work/cam2.out" --address 10.77.6.2 --header --video --log "$work/cam2.log"
player_end_up vexo1 10.77.6.1
harness_wait_log "$work/player.log" 'append 32789 10\.77\.6\.2$' 20
harness_wait_log "$work/cam2.log" '"peer":"10\.77\.6\.1"' 5
menu_shot adapter-during.png

# Chosen from the menu (the second entry): it plays.
harness_click "$window" "$work/player.log" menuDevices; sleep 0.7
xdotool key Down Down Return
for _ in $(seq 100); do [[ $(rtsp_sessions "$cam2") -gt 0 && $(rtsp_sessions "$cam1") -eq 0 ]] && break; sleep 0.1; done
[[ $(rtsp_sessions "$cam2") -gt 0 ]] || fail "the plugged-in camera has no RTSP session"
[[ $(rtsp_sessions "$cam1") -eq 0 ]] || fail "the start-up camera still streams"
harness_wait_record_button "$window"
sleep 1
[[ -n "${VEXO_SCREENSHOT_DIR:-}" ]] && import -window root "$VEXO_SCREENSHOT_DIR/adapter-playing.png"

# Unplugged while it plays: the entry goes, playback stops, the format boxes are disabled.
ip -n "$pns" link del vexo1
harness_wait_log "$work/player.log" 'remove 32789' 10
harness_wait_log "$work/player.log" 'current device removed; playback stopped ; format boxes enabled: false false false' 5
# The player closed its RTSP session: no connection of its namespace to port 554 is left
# established (the link is gone, so only the player's own close can end it).
player_sessions() { ip netns exec "$pns" ss -Htn state established '( dport = :554 )' | wc -l; }
for _ in $(seq 50); do [[ $(player_sessions) -eq 0 ]] && break; sleep 0.1; done
[[ $(player_sessions) -eq 0 ]] || fail "playback went on after the unplug"
menu_shot adapter-after.png
grep -q 'remove 32788' "$work/player.log" && fail "the start-up adapter's entry went too"

# The adapter listed at start goes when its link goes (its name is in the interface name).
ip -n "$pns" link del vexo0
harness_wait_log "$work/player.log" 'remove 32788' 10
# The plugged-in link sent several link messages (created, address, up): listed once.
appended=$(grep -c ' append ' "$work/player.log" || true)
[[ $appended -eq 2 ]] || { cat "$work/player.log"; fail "$appended entries appended, not 2"; }
[[ -n "${VEXO_SCREENSHOT_DIR:-}" ]] && cp "$work/player.log" "$VEXO_SCREENSHOT_DIR/adapter-player.log"
echo "1 passed, 0 failed"
