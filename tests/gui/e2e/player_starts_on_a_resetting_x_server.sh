#!/usr/bin/env bash
# A bare X server resets when its last client leaves. The player checks the display before Qt
# opens it; that check's connection must stay open until Qt has its own, or Qt meets the server
# in the middle of its reset and the program aborts ("could not connect to display"). Several
# rounds, each on a new server whose first client is the player.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_require_root

harness_tempdir work
harness_namespace ns vexo-xreset
# The server's reset takes longest, and the gap is easiest to hit, on a busy machine: keep the
# cores busy while the rounds run (a player that closed its check before Qt connected failed here
# within six rounds; on an idle machine it rarely did).
for _ in 1 2 3; do
  yes >/dev/null &
  harness_pids+=($!)
done
for round in 1 2 3 4 5 6; do
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display$round" >/dev/null 2>&1 &
  server=$!
  harness_pids+=("$server")
  harness_display_from display "$work/display$round"
  sleep 0.2

  ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY=":$display" \
    "$player" >"$work/player$round.log" 2>&1 &
  instance=$!
  harness_pids+=("$instance")
  # No other client may touch the server while the player starts (that alone would keep it from
  # resetting): the player is given 3 s on its own, then the window is looked for.
  for _ in $(seq 30); do
    kill -0 "$instance" 2>/dev/null || { cat "$work/player$round.log"; fail "round $round: the player ended"; }
    sleep 0.1
  done
  DISPLAY=":$display" harness_wait_window "VEXO IR Camera Player version 2.1.4" 15 >/dev/null
  kill -TERM "$instance"
  wait "$instance" 2>/dev/null || true
  kill "$server"
  wait "$server" 2>/dev/null || true
done
echo "6 rounds passed"
