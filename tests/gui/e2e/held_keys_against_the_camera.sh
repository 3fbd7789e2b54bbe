#!/usr/bin/env bash
# Keys held down with the X server's own key repeat, inside one namespace: F11 held against a
# camera that answers starts the focus motor and stops it once at the release; Up held against
# a camera that never answers leaves the window answering within seconds of the release.
# VEXO_EVIDENCE: a folder that receives the simulator's log of the F11 hold.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_namespace ns vexo-held
harness_xvfb -ardelay 300 -arinterval 40  # keys repeat after 300 ms, 25 times a second

# The player against one camera; prints the window id.
start_player() {
  local address=$1 name=$2
  ip netns exec "$ns" env HOME="$work/$name" XDG_CONFIG_HOME="$work/$name/config" DISPLAY="$DISPLAY" \
    "$player" --camera "$address" >"$work/$name-player.log" 2>&1 &
  harness_pids+=($!)
  player_pid=$!
  local window
  window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
  sleep 2  # playing has started
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  echo "$window"
}

# --- F11 held for two seconds: 50 on the press and on repeats, one 0 at the end.
log=$work/answering.log
harness_camsim "$ns" "$work/answering.out" --address 127.0.0.5 --header --video --log "$log" --telnet-port 2323
start_player 127.0.0.5 answering >/dev/null
xdotool keydown F11; sleep 2; xdotool keyup F11
harness_wait_log "$log" '"path":".system.focus.speed".*"value":0'
sleep 1  # anything that would still follow
speeds=$(grep -o '"path":".system.focus.speed".*"value":-\?[0-9]*' "$log" | grep -o -- '-\?[0-9]*$' | tr '\n' ' ')
[[ "$speeds" =~ ^(50\ )+0\ $ ]] || fail "focus speeds of the F11 hold were '$speeds', not 50s then one 0"
fifties=$(grep -o '50 ' <<<"$speeds" | wc -l)
(( fifties >= 2 )) || fail "only $fifties writes of 50: the key did not repeat"
if [[ -n "${VEXO_EVIDENCE:-}" ]]; then
  mkdir -p "$VEXO_EVIDENCE"
  grep '"path":".system.focus.speed"' "$log" >"$VEXO_EVIDENCE/f11-hold-camsim.log"
fi
kill "$player_pid"; wait "$player_pid" 2>/dev/null || true

# --- Up held for 1.5 s against a camera that never answers a request: each write waits out the
# link's 3 s, so only the first press may be written; Down pressed right after the release must
# reach the camera within a few seconds.
mute=$work/mute.log
harness_camsim "$ns" "$work/mute.out" --address 127.0.0.6 --header --video --log "$mute" --telnet-port 2324 \
  --misbehave silent
start_player 127.0.0.6 mute >/dev/null
before=$(grep -c '"path":".gui.button"' "$mute" || true)
xdotool keydown Up; sleep 1.5; xdotool keyup Up
released=$(date +%s%3N)
xdotool key Down
harness_wait_log "$mute" '"path":".gui.button".*"value":"d"' 30
delay=$(( $(date +%s%3N) - released ))
echo "Down reached the mute camera ${delay} ms after Up was released"
(( delay < 8000 )) || fail "the window took ${delay} ms to answer after the release"
ups=$(grep -c '"path":".gui.button".*"value":"u"' "$mute" || true)
(( ups <= 2 )) || fail "$ups writes of Up against a camera that never answers"

# F11 held the same way: the repeats made while the first write waited are not written again,
# the release stops the motor, and Left pressed after it reaches the camera within seconds.
sleep 4  # Down's write gives up
xdotool keydown F11; sleep 1.5; xdotool keyup F11
released=$(date +%s%3N)
xdotool key Left
harness_wait_log "$mute" '"path":".gui.button".*"value":"l"' 30
delay=$(( $(date +%s%3N) - released ))
echo "Left reached the mute camera ${delay} ms after F11 was released"
(( delay < 9000 )) || fail "the window took ${delay} ms to answer after F11 was released"
speeds=$(grep -o '"path":".system.focus.speed".*"value":-\?[0-9]*' "$mute" | grep -o -- '-\?[0-9]*$' | tr '\n' ' ')
[[ "$speeds" =~ ^(50\ ){1,2}0\ $ ]] || fail "focus speeds against the mute camera were '$speeds'"
echo "1 passed, 0 failed"
