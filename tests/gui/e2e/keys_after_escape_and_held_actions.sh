#!/usr/bin/env bash
# Real keys against a camera, with the X server's own key repeat, inside one namespace:
# - F9, S and F held past the repeat delay act once each (one automatic focus, one stored image,
#   one freeze), while F11 held still writes on its repeats;
# - after a menu is closed with Esc, the arrows and Return press the camera's buttons and
#   nothing else: no menu opens again.
# VEXO_EVIDENCE: a folder that receives the simulator's log of the keys.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_namespace ns vexo-keys
harness_xvfb -ardelay 300 -arinterval 40  # keys repeat after 300 ms, 25 times a second

log=$work/camera.log
harness_camsim "$ns" "$work/camsim.out" --address 127.0.0.5 --header --video --log "$log" --telnet-port 2323
ip netns exec "$ns" env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" DISPLAY="$DISPLAY" \
  "$player" --camera 127.0.0.5 >"$work/player.log" 2>&1 &
harness_pids+=($!)
player_pid=$!
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
sleep 2  # playing has started
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

writes() { grep -c "\"path\":\"$1\"" "$log" || true; }
hold() { xdotool keydown "$1"; sleep 1.5; xdotool keyup "$1"; sleep 0.5; }

# --- Held keys that start an action in the camera.
hold F9
harness_wait_log "$log" '"path":".system.focus.autofull"'
(( $(writes .system.focus.autofull) == 1 )) || fail "F9 held wrote automatic focus $(writes .system.focus.autofull) times"
hold s
(( $(writes .services.store.commit) == 1 )) || fail "S held stored $(writes .services.store.commit) images"
hold f
(( $(writes .image.state.freeze.set) == 1 && $(writes .image.state.live.set) == 0 )) \
  || fail "F held wrote freeze $(writes .image.state.freeze.set) and live $(writes .image.state.live.set) times"
hold F11
(( $(grep -c '"path":".system.focus.speed".*"value":50' "$log" || true) >= 2 )) || fail "F11 held did not repeat"

# --- A menu closed with Esc: the keys that follow are the camera's.
visible() { xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null | wc -l; }
closed=$(visible)
xdotool key alt+f
for _ in $(seq 100); do (( $(visible) > closed )) && break; sleep 0.05; done
(( $(visible) > closed )) || fail "Alt+F opened no menu"
xdotool key Right  # on to Devices
sleep 0.3
xdotool key Escape
sleep 0.3
(( $(visible) == closed )) || fail "Esc left a menu open"
buttons_before=$(writes .gui.button)
for key in Up Left Right Down Return; do
  xdotool key "$key"
  sleep 0.4
  (( $(visible) == closed )) || fail "$key after Esc opened a menu"
done
harness_wait_log "$log" '"path":".gui.button".*"value":"-e"'
pressed=$(( $(writes .gui.button) - buttons_before ))
(( pressed == 5 )) || fail "$pressed camera buttons pressed for the 5 keys after Esc"

if [[ -n "${VEXO_EVIDENCE:-}" ]]; then
  mkdir -p "$VEXO_EVIDENCE"
  grep -E '"path":"\.(system\.focus|services\.store|image\.state|gui\.button)' "$log" >"$VEXO_EVIDENCE/keys-camsim.log"
fi
echo "1 passed, 0 failed"
