#!/usr/bin/env bash
# The whole player showing a camera wall, beside gst-launch: four simulated H.264 640x480/30
# cameras (vexo-camsim --video, 127.0.0.5..8, each its serial and scene variant) on the player's
# 2x2 wall (vexo-player --wall 127.0.0.5 --wall 127.0.0.6 ...), its CPU from /proc and its resident
# memory, in rounds alternating with four gst-launch-1.0 rtspsrc ! decodebin ! videoconvert !
# ximagesink of the same streams (their CPU added up); then nine cameras (127.0.0.5..13) on a 3x3
# wall, its CPU and memory, and how long the window takes to answer (Alt+F until the File menu is
# on screen, real input). Under Xvfb inside a network namespace this script makes and removes
# (needs root). Goals: CPU <= 0.9x the four gst-launch together, resident < 250 MB, the nine-tile
# window answering within 300 ms.
# The 2x2 rounds run twice: in the window as it opens (a 640x480 view, so each tile shows the
# stream at 320x240, scaled), and with the window sized so that each tile's picture is the
# stream's own 640x480, as each gst-launch window shows it (frames are then put as they are).
#   usage: bench/wall/wall_player.sh PLAYER CAMSIM [SECONDS] [ROUNDS] [TRIES]
#   SECONDS measured per phase (default 20, after 5 s of warm-up), ROUNDS of player and
#   gst-launch (default 2), TRIES of Alt+F on the nine-tile wall (default 10).
set -euo pipefail
player=$1
camsim=$2
seconds=${3:-20}
rounds=${4:-2}
tries=${5:-10}
warmup=5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/support/harness.sh"
harness_camsim_binary=$camsim
harness_require_root

# The wall is the player's own: a player without it is told apart from a slow one.
if ! "$player" --help 2>/dev/null | grep -q -- '--wall'; then
  echo "vexo-player has no --wall ($player): build a player with the camera wall" >&2
  exit 1
fi

harness_tempdir work
harness_namespace ns vexo-wall
harness_xvfb -screen 0 1920x1200x24
title="VEXO IR Camera Player version 2.1.4"
ticks=$(getconf CLK_TCK)

# cpu_seconds PID...: user + system CPU seconds of the processes so far.
cpu_seconds() {
  local pid total=0 t
  for pid in "$@"; do
    t=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null) || t=0
    total=$((total + t))
  done
  awk -v t="$total" -v hz="$ticks" 'BEGIN { printf "%.3f", t / hz }'
}
# per_second BEFORE AFTER SECONDS
per_second() { awk -v a="$1" -v b="$2" -v s="$3" 'BEGIN { printf "%.3f", (b - a) / s }'; }
status_mb() { awk -v f="$2:" '$1 == f { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }

# cameras N: simulators at 127.0.0.5 and on, N in all (those already running stay).
cameras_running=0
cameras() {
  local i
  for ((i = cameras_running; i < $1; ++i)); do
    harness_camsim "$ns" "$work/camsim$i.out" --address "127.0.0.$((5 + i))" --video --verbose \
      --serial "SIMWALL$((i + 1))" --scene-variant "$i"
  done
  cameras_running=$1
}

# start_player N: the player with a wall of the first N cameras; waits until each streams to it.
start_player() {
  local n=$1 i args=()
  # Each simulator's log so far: the plays of this start are the lines after it.
  for ((i = 0; i < n; ++i)); do
    args+=(--wall "127.0.0.$((5 + i))")
    wc -l <"$work/camsim$i.out" >"$work/camsim$i.out.mark"
  done
  rm -rf "$work/config"
  ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
    QT_LOGGING_RULES="vexo.ui.info=true" "$player" "${args[@]}" >"$work/player.log" 2>&1 &
  player_pid=$!
  harness_pids+=("$player_pid")
  window=$(harness_wait_window "$title")
  for ((i = 0; i < n; ++i)); do
    local from; from=$(($(cat "$work/camsim$i.out.mark") + 1))
    for _ in $(seq 200); do
      tail -n +"$from" "$work/camsim$i.out" | grep -q 'camsim: play ' && break
      kill -0 "$player_pid" 2>/dev/null || fail "the player ended"
      sleep 0.05
    done
    tail -n +"$from" "$work/camsim$i.out" | grep -q 'camsim: play ' || fail "tile $((i + 1)) (127.0.0.$((5 + i))) never played"
  done
}
# tile_size [I]: tile I's picture size (default the first) as the player last logged it ("W H").
tile_size() {
  grep -o "wall tile ${1:-0} camera .* size [0-9]* [0-9]*" "$work/player.log" | tail -1 | awk '{ print $(NF-1), $NF }'
}
# native_tiles: sizes the window so that every tile of the 2x2 wall shows 640x480 pictures. The
# grid gives a spare pixel to one column or row: the window grows by what each column and each
# row lacks.
native_tiles() {
  local w0 h0 w1 h1 w2 h2 w3 h3
  for _ in 1 2 3 4 5; do
    read -r w0 h0 <<<"$(tile_size 0)"; read -r w1 h1 <<<"$(tile_size 1)"
    read -r w2 h2 <<<"$(tile_size 2)"; read -r w3 h3 <<<"$(tile_size 3)"
    [[ "$w0 $h0 $w1 $h1 $w2 $h2 $w3 $h3" == "640 480 640 480 640 480 640 480" ]] && return 0
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool windowsize "$window" $((WIDTH + 1280 - w0 - w1)) $((HEIGHT + 960 - h0 - h2))
    sleep 1.5
  done
  fail "the tiles never became 640x480 (last: ${w0}x$h0 ${w1}x$h1 ${w2}x$h2 ${w3}x$h3)"
}
stop_player() {
  kill -TERM "$player_pid" 2>/dev/null || true
  wait "$player_pid" 2>/dev/null || true
}

# measure_player: CPU s/s over the measured time and resident memory (now and peak).
measure_player() {
  sleep "$warmup"
  local before after
  before=$(cpu_seconds "$player_pid"); sleep "$seconds"; after=$(cpu_seconds "$player_pid")
  kill -0 "$player_pid" 2>/dev/null || fail "the player ended while measured"
  player_cpu=$(per_second "$before" "$after" "$seconds")
  player_rss=$(status_mb "$player_pid" VmRSS)
  player_peak=$(status_mb "$player_pid" VmHWM)
}

# measure_gst N: the first N cameras each in its own gst-launch; their CPU s/s together.
measure_gst() {
  local n=$1 i pids=() before after
  for ((i = 0; i < n; ++i)); do
    ip netns exec "$ns" env DISPLAY="$DISPLAY" gst-launch-1.0 -q rtspsrc "location=rtsp://127.0.0.$((5 + i)):554/h264" \
      ! decodebin ! videoconvert ! ximagesink >"$work/gst$i.log" 2>&1 &
    pids+=($!); harness_pids+=($!)
  done
  sleep "$warmup"
  before=$(cpu_seconds "${pids[@]}"); sleep "$seconds"; after=$(cpu_seconds "${pids[@]}")
  for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null || fail "a gst-launch ended (see $work/gst*.log)"; done
  gst_cpu=$(per_second "$before" "$after" "$seconds")
  for pid in "${pids[@]}"; do kill -INT "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}

echo "machine load before: $(uptime)"
cameras 4
for tiles in scaled native; do
  player_sum=0; gst_sum=0; worst_rss=0
  for ((r = 1; r <= rounds; ++r)); do
    start_player 4
    [[ $tiles == native ]] && native_tiles
    measure_player
    stop_player
    measure_gst 4
    echo "round $r ($tiles tiles $(tile_size | tr ' ' x)): player 2x2 CPU $player_cpu s/s, resident $player_rss MB (peak $player_peak); 4 x gst-launch CPU $gst_cpu s/s"
    player_sum=$(awk -v a="$player_sum" -v b="$player_cpu" 'BEGIN { print a + b }')
    gst_sum=$(awk -v a="$gst_sum" -v b="$gst_cpu" 'BEGIN { print a + b }')
    (( player_peak > worst_rss )) && worst_rss=$player_peak
  done
  ratio=$(awk -v p="$player_sum" -v g="$gst_sum" 'BEGIN { if (g > 0) printf "%.2f", p / g; else print "-" }')
  cpu_goal=$(awk -v r="$ratio" 'BEGIN { if (r == "-") print "no baseline"; else if (r + 0 <= 0.9) print "met"; else print "MISSED" }')
  rss_goal=$([[ $worst_rss -lt 250 ]] && echo met || echo MISSED)
  echo "2x2, $tiles tiles: player CPU ${ratio}x the four gst-launch together (goal <= 0.9x): $cpu_goal; peak resident $worst_rss MB (goal < 250): $rss_goal"
done

cameras 9
start_player 9
measure_player
echo "3x3: player CPU $player_cpu s/s, resident $player_rss MB (peak $player_peak)"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
latencies=()
for ((t = 1; t <= tries; ++t)); do
  kill -0 "$player_pid" 2>/dev/null || fail "the player ended"
  harness_menu_latency "$player_pid" 3000 || true
  latencies+=("$harness_latency")
  sleep 0.8
done
stop_player
worst=$(printf '%s\n' "${latencies[@]}" | sort -n | tail -1)
median=$(printf '%s\n' "${latencies[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
echo "3x3: Alt+F -> File menu ${latencies[*]} ms; median $median, slowest $worst (goal <= 300): $([[ $worst -le 300 ]] && echo met || echo MISSED)"
echo "machine load after: $(uptime)"
