#!/usr/bin/env bash
# The real window against a camera whose resource service answers but whose RTSP port accepts
# and never answers: at start, after Stop and Play, and while the lost stream is tried again, the
# File menu opens on Alt+F (real input) while the stream description waits, and the message box
# the failed build asks for ("Failed to scan RTSP source") still appears. All inside one
# namespace, under Xvfb.
#   usage: window_answers_with_a_hung_camera.sh PLAYER CAMSIM
#   VEXO_HUNG_REPORT   file that receives one line per try: phase and milliseconds to the menu
#   VEXO_HUNG_BOUNDS   "off": only record (the benchmark measures builds that break the bound)
#   VEXO_EVIDENCE_DIR  where a screenshot of the box goes, when set
# The bound is generous on purpose (figures: bench/video/hung_camera_menu.sh).
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
report=${VEXO_HUNG_REPORT:-/dev/null}
bounds=${VEXO_HUNG_BOUNDS:-on}
max_menu_ms=1000
give_up_ms=6000
harness_require_root

harness_tempdir work
harness_namespace ns vexo-hung
harness_xvfb
address=127.0.0.5
harness_camsim "$ns" "$work/camsim.out" --address "$address" --header --hung-rtsp
grep -q ' hung' "$work/camsim.out" || fail "the simulator has no hung RTSP port"

ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="$harness_places_rule" "$player" --camera "$address" >"$work/player.log" 2>&1 &
player_pid=$!
harness_pids+=($player_pid)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

worst=0
# measure PHASE: Alt+F, and the time until the File menu is on screen (a frozen window shows
# nothing until it answers: then the first new window, menu or box, ends the wait).
measure() {
  local phase=$1
  [[ -d /proc/$player_pid ]] || fail "the player ended ($phase)"
  harness_menu_latency "$player_pid" "$give_up_ms" || true
  echo "$phase $harness_latency" >>"$report"
  echo "$phase: File menu after $harness_latency ms"
  if [[ -n ${VEXO_EVIDENCE_DIR:-} && $harness_latency -ge $max_menu_ms ]]; then
    import -window root "$VEXO_EVIDENCE_DIR/hung-camera-$phase-slow.png" 2>/dev/null || true
    cp "$work/player.log" "$VEXO_EVIDENCE_DIR/hung-camera-player.log" 2>/dev/null || true
  fi
  (( harness_latency > worst )) && worst=$harness_latency
  [[ $bounds == off ]] || (( harness_latency < max_menu_ms )) \
    || fail "$phase: the File menu took $harness_latency ms (bound $max_menu_ms ms)"
}

# other_window: a visible window of the player besides the main window (a box), if any.
other_window() {
  xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null | grep -vx "$window" | head -1 || true
}

# close_box PHASE: waits for the build's message box (a second window of the player, while no
# menu is open), keeps a picture of it, and closes it.
close_box() {
  local phase=$1 box=""
  for _ in $(seq 100); do
    box=$(other_window)
    [[ -n $box ]] && break
    sleep 0.1
  done
  if [[ -z $box ]]; then
    # A window that was frozen may have taken the Escape of a menu that never opened as the
    # box's answer: only the bounded run insists on seeing it.
    if [[ $bounds == off ]]; then
      echo "$phase: no message box seen"
      xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
      return 0
    fi
    fail "$phase: the message box of the failed build did not appear"
  fi
  if [[ -n ${VEXO_EVIDENCE_DIR:-} ]]; then
    mkdir -p "$VEXO_EVIDENCE_DIR"
    sleep 0.3  # painted
    import -window root "$VEXO_EVIDENCE_DIR/hung-camera-$phase-box.png" 2>/dev/null || true
  fi
  # Real input: the box takes the focus, and Return answers it.
  local closed=""
  for _ in $(seq 20); do
    xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box" 2>/dev/null || true
    xdotool key Return
    sleep 0.25
    [[ -n $(other_window) ]] || { closed=1; break; }
  done
  [[ -n $closed ]] || fail "$phase: the message box did not close"
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  echo "$phase: the message box appeared"
}

# At start: the camera is selected and its description waits for an answer.
sleep 0.5
measure start
close_box start

# Stop, then Play: the description waits again.
harness_click "$window" "$work/player.log" toolButton32772
sleep 0.5
harness_click "$window" "$work/player.log" toolButton32771
sleep 0.5
measure after-play
close_box after-play

# The camera is tried again by itself (quietly) while the window is used.
for round in 1 2 3 4 5 6; do
  sleep 1.5
  measure retry-$round
done
grep -c . "$report" >/dev/null 2>&1 || true
echo "slowest File menu: $worst ms"
echo "1 passed, 0 failed"
