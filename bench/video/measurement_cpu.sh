#!/usr/bin/env bash
# The player's CPU while it shows the simulator's IR raw stream (320 x 240, 30 Hz, temperature
# table on), without measuring and with ten regions (3 boxes, 3 lines, 4 spots) and an isotherm
# kept for the camera: CPU seconds per second of the player process over SECONDS, each setup in
# turn, ROUNDS times. Runs the real window under Xvfb inside a namespace of its own (needs root).
#   usage: bench/video/measurement_cpu.sh PLAYER CAMSIM [SECONDS] [ROUNDS]
#   VEXO_BENCH_SHOT_DIR: where to leave a screenshot of each setup (to see the regions drawn)
source "$(dirname "$0")/../../tests/support/harness.sh"
player=$1
harness_camsim_binary=$2
seconds=${3:-20}
rounds=${4:-2}
harness_require_root
ticks=$(getconf CLK_TCK)

harness_tempdir work
harness_namespace ns vexo-measure-cpu
harness_xvfb
harness_camsim "$ns" "$work/camsim.out" --address 127.0.0.5 --header --video --still-scene --log "$work/camera.log" --no-telnet

# Ten regions and an isotherm, under both identities the camera may have (its serial, its address).
regions='{"regions":['
n=0
for box in "40,40" "140,60" "240,100"; do
  regions+="{\"kind\":\"box\",\"label\":\"Bx$((++n))\",\"x\":${box%,*},\"y\":${box#*,},\"width\":40,\"height\":30},"
done
n=0
for line in "10,200,300,220" "20,20,300,180" "160,10,160,230"; do
  IFS=, read -r x1 y1 x2 y2 <<<"$line"
  regions+="{\"kind\":\"line\",\"label\":\"Li$((++n))\",\"x1\":$x1,\"y1\":$y1,\"x2\":$x2,\"y2\":$y2},"
done
n=0
for spot in "30,30" "100,150" "200,200" "290,40"; do
  regions+="{\"kind\":\"spot\",\"label\":\"Sp$((++n))\",\"x\":${spot%,*},\"y\":${spot#*,},\"mean3x3\":true},"
done
regions=${regions%,}'],"isotherm":{"band":"above","lower":300.0,"upper":400.0}}'
# As the settings file quotes a text: within quotes, each quote behind a backslash.
regions=${regions//\"/\\\"}

# cpu_while_playing SETUP: CPU seconds per second of a player showing the stream with SETUP
# ("none" or "ten") kept for the camera.
cpu_while_playing() {
  local setup=$1 config=$work/config-$1 pid window before after
  mkdir -p "$config/VEXO Systems"
  {
    printf '[settings]\nsnapshotpath=%s\nvideopath=%s\nusearea=0\n' "$work" "$work"
    if [[ $setup == ten ]]; then
      printf '[measurement]\nSIM0000001="%s"\n127.0.0.5="%s"\n' "$regions" "$regions"
    fi
  } >"$config/VEXO Systems/VEXO IR Camera Player.ini"
  ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$config" DISPLAY="$DISPLAY" \
    QT_LOGGING_RULES="$harness_places_rule" "$player" --camera 127.0.0.5 >"$work/player-$setup.log" 2>&1 &
  pid=$!
  harness_pids+=($pid)
  window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
  harness_choose_ir_raw "$window" "$work/player-$setup.log"
  sleep 2
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$seconds"
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  [[ -n ${VEXO_BENCH_SHOT_DIR:-} ]] && import -window root "$VEXO_BENCH_SHOT_DIR/measurement-cpu-$setup.png"
  kill "$pid"; wait "$pid" 2>/dev/null
  awk -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.3f", t / hz / s }'
}

echo "setup  round  cpu-s/s"
for ((round = 1; round <= rounds; round++)); do
  for setup in none ten; do
    echo "$setup   $round  $(cpu_while_playing "$setup")"
  done
done
