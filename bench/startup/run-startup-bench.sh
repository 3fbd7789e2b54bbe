#!/usr/bin/env bash
# Start-up of the player: time from starting the program to its window being mapped (median of
# --runs, 10 by default), and resident memory idle (no camera) and playing the simulator's H.264
# stream. Runs under Xvfb inside a network namespace of its own (the player starts discovery),
# so it needs root. Goals: under 300 ms to the window, under 50 MB idle, under 100 MB playing.
# Usage: bench/startup/run-startup-bench.sh [BUILD_DIR] [--runs N]
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$top/build
runs=10
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    *) build=$1; shift ;;
  esac
done
source "$top/tests/support/harness.sh"
player=$build/src/app/vexo-player
harness_camsim_binary=$build/tools/camsim/vexo-camsim
harness_require_root

harness_tempdir work
harness_namespace ns vexo-startup
harness_xvfb
title="VEXO IR Camera Player version 2.1.4"

# Starts the player with ARGS and waits for its window to be viewable; the milliseconds that
# took go to $work/ms, the player's process id to $work/pid. (Not run in a subshell: the
# harness must know every process it has to end.)
start_player() {
  local begin end pid
  begin=$(date +%s%N)
  ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
    "$player" "$@" >>"$work/player.log" 2>&1 &
  pid=$!
  harness_pids+=("$pid")
  echo "$pid" >"$work/pid"
  until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || fail "the player ended before its window showed"
    sleep 0.005
  done
  end=$(date +%s%N)
  echo $(((end - begin) / 1000000)) >"$work/ms"
}

stop_player() {
  local pid; pid=$(cat "$work/pid")
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

times=()
for ((i = 0; i < runs; ++i)); do
  start_player
  times+=("$(cat "$work/ms")")
  stop_player
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }')
echo "start to window: ${times[*]} ms; median $median ms (goal < 300)"

start_player
sleep 3
echo "resident idle: $(rss_mb "$(cat "$work/pid")") MB (goal < 50)"
stop_player

harness_camsim "$ns" "$work/camsim.out" --address 127.0.0.5 --header --video
start_player --camera 127.0.0.5
sleep 5
echo "resident playing H.264 640x480: $(rss_mb "$(cat "$work/pid")") MB (goal < 100)"
stop_player
