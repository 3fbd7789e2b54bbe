#!/usr/bin/env bash
# The player comes up in a real X server, inside a network namespace, with the --camera entry
# selected; an orderly quit (SIGTERM, as a session logout sends) writes the three settings.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_require_root

harness_tempdir home
harness_namespace ns vexo-e2e
harness_xvfb

ip netns exec "$ns" env HOME="$home" XDG_CONFIG_HOME="$home/config" DISPLAY="$DISPLAY" \
  "$player" --camera 10.77.0.2 >"$home/player.log" 2>&1 &
player_pid=$!
harness_pids+=("$player_pid")

window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
[[ -n "$window" ]] || fail "no window"
if [[ -n "${VEXO_SCREENSHOT:-}" ]]; then
  sleep 1
  import -window root "$VEXO_SCREENSHOT"
fi

kill -TERM "$player_pid"
for _ in $(seq 50); do kill -0 "$player_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$player_pid" 2>/dev/null && fail "the player did not quit within 5 s of SIGTERM"

ini="$home/config/VEXO Systems/VEXO IR Camera Player.ini"
[[ -f "$ini" ]] || { cat "$home/player.log"; fail "no settings file"; }
for key in snapshotpath videopath usearea; do
  grep -q "^$key=" "$ini" || fail "$key missing from the settings"
done
grep -q '^usearea=0$' "$ini" || fail "usearea not written as 0"
echo "1 passed, 0 failed"
