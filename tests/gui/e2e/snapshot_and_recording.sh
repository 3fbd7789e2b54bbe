#!/usr/bin/env bash
# The real window, under Xvfb inside a network namespace, playing the simulator: the Snapshot
# tool button saves the shown picture as a 24-bit bitmap in the snapshot folder, Start capture
# and Stop capture record the stream into the video folder, and the recording plays back.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_namespace ns vexo-capture
harness_xvfb
harness_camsim "$ns" "$work/camsim.out" --address 127.0.0.5 --header --video

mkdir -p "$work/config/VEXO Systems" "$work/snaps" "$work/videos"
printf '[settings]\nsnapshotpath=%s\nvideopath=%s\nusearea=0\n' "$work/snaps" "$work/videos" \
  >"$work/config/VEXO Systems/VEXO IR Camera Player.ini"
ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  QT_LOGGING_RULES="$harness_places_rule" "$player" --camera 127.0.0.5 >"$work/player.log" 2>&1 &
harness_pids+=($!)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
harness_wait_record_button "$window"
sleep 2  # frames

# The tool buttons by name: Snapshot (32777), Start capture (32779) and, while recording, Stop
# capture (32780) in its place.
harness_click "$window" "$work/player.log" toolButton32777
sleep 1
snapshot=$(ls "$work/snaps"/*.bmp 2>/dev/null | head -1)
[[ -n "$snapshot" ]] || { cat "$work/player.log"; fail "no snapshot in the snapshot folder"; }
[[ $(basename "$snapshot") =~ ^[0-9]{8}_[0-9]{6}\.bmp$ ]] || fail "snapshot named $(basename "$snapshot")"
size=$(stat -c %s "$snapshot")
[[ $size -eq $((54 + 640 * 480 * 3)) ]] || fail "snapshot of $size bytes"
echo "snapshot: $(basename "$snapshot"), $size bytes, $(identify -format '%wx%h %[bit-depth]-bit %m' "$snapshot")"

harness_click "$window" "$work/player.log" toolButton32779
sleep 3
[[ -n "${VEXO_SCREENSHOT:-}" ]] && import -window root "$VEXO_SCREENSHOT"
harness_click "$window" "$work/player.log" toolButton32780
sleep 1
recording=$(ls "$work/videos"/*.mkv 2>/dev/null | head -1)
[[ -n "$recording" ]] || { cat "$work/player.log"; fail "no recording in the video folder"; }
frames=$(gst-launch-1.0 -v filesrc location="$recording" ! matroskademux ! h264parse ! avdec_h264 ! \
  identity silent=false ! fakesink 2>&1 | grep -c 'identity0: last-message = chain' || true)
echo "recording: $(basename "$recording"), $(stat -c %s "$recording") bytes, $frames frames"
[[ $frames -ge 45 ]] || fail "the recording of about 3 s holds $frames frames"
echo "1 passed, 0 failed"
