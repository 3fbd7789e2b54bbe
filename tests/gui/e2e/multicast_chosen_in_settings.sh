#!/usr/bin/env bash
# "Use multicast" and the RTSP port chosen in the Settings dialog of the real window take effect
# at the next playback: the player joins the simulator's multicast group. Simulator and player
# sit in two namespaces of the test's own, joined by a veth pair (10.77.0.1 and 10.77.0.2) with
# the multicast route over it, so no multicast leaves them.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_namespace server vexo-mcs
harness_namespace client vexo-mcc
pair="vxm$$"
# The pair goes with the namespaces; this removes it should the test end before it moved there.
trap 'harness_cleanup; ip link delete "${pair}s" 2>/dev/null || true' EXIT
ip link add "${pair}s" type veth peer name "${pair}c"
ip link set "${pair}s" netns "$server"
ip link set "${pair}c" netns "$client"
for side in "$server ${pair}s 10.77.0.1/16" "$client ${pair}c 10.77.0.2/16"; do
  read -r ns link address <<<"$side"
  ip -n "$ns" addr add "$address" dev "$link"
  ip -n "$ns" link set "$link" up
  ip -n "$ns" route add 224.0.0.0/4 dev "$link"
done
harness_xvfb
evidence=${VEXO_EVIDENCE:-}
[[ -n $evidence ]] && mkdir -p "$evidence"

harness_camsim "$server" "$work/camsim.out" --address 10.77.0.1 --header --rtsp-port 8554 --log "$work/camera.log"
ip netns exec "$client" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  "$player" >"$work/player.log" 2>&1 &
harness_pids+=($!)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
sleep 1

focus_window() { xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"; }
menu() {
  focus_window
  xdotool key alt+f; sleep 0.3
  for _ in $(seq "$1"); do xdotool key Right; sleep 0.1; done
  for _ in $(seq "$2"); do xdotool key Down; sleep 0.1; done
  xdotool key Return
}
wait_dialog() {
  local id
  id=$(harness_wait_window "^$1\$" 10)
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  sleep 0.3
}

menu 0 0
wait_dialog "Add Device"
xdotool type --delay 80 "10.77.0.1"
xdotool key Return
sleep 0.5

# Settings: tick "Use multicast" (it has the focus), then the RTSP port, seven stops further on.
menu 2 1
wait_dialog "Settings"
xdotool key space
xdotool key Tab Tab Tab Tab Tab Tab Tab ctrl+a
xdotool type --delay 50 "8554"
[[ -n $evidence ]] && import -window root "$evidence/settings-multicast.png"
xdotool key Return
sleep 0.5

groups() { ip -n "$client" maddr show dev "${pair}c" | grep -o '224\.3\.0\.[0-9]*' || true; }
[[ -z "$(groups)" ]] || fail "a multicast group was joined before playing"
menu 1 0  # the camera added, the only entry of Devices: it plays
for _ in $(seq 100); do [[ -n "$(groups)" ]] && break; sleep 0.1; done
joined=$(groups)
[[ -n "$joined" ]] || { cat "$work/player.log"; fail "the player joined none of the simulator's groups"; }
echo "joined $joined"
sleep 2
[[ -n $evidence ]] && import -window root "$evidence/playing-multicast.png"
echo "1 passed, 0 failed"
