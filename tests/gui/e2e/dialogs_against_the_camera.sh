#!/usr/bin/env bash
# The dialogs of the real window against a simulated camera, inside one namespace: an address
# typed key by key into Add Device is the camera then played, Text Comments shows the camera's
# comments and an edited comment reaches the camera as wide text, Image Description likewise.
# VEXO_EVIDENCE: a folder that receives screenshots of each dialog.
source "$(dirname "$0")/../../support/harness.sh"
player=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_namespace ns vexo-dialogs
ip netns exec "$ns" ip addr add 10.77.0.11/32 dev lo
harness_xvfb
evidence=${VEXO_EVIDENCE:-}
[[ -n $evidence ]] && mkdir -p "$evidence"
shot() { [[ -z $evidence ]] || import -window root "$evidence/$1.png"; }

cat >"$work/table" <<'TABLE'
.version.product.name text VEXO IR Camera 640
.image.sysimg.textComments.description text Bay 4, north wall
.image.sysimg.textComments.curr.0.label text Site
.image.sysimg.textComments.curr.0.value text Hall 3
.image.sysimg.textComments.curr.1.label text Operator
.image.sysimg.textComments.curr.1.value text J. Doe
.system.focus.speed int 0
TABLE
log=$work/camera.log
harness_camsim "$ns" "$work/camsim.out" --address 10.77.0.11 --header --video --log "$log" --telnet-port 2325 \
  --table "$work/table"

mkdir -p "$work/Pictures/Plant" "$work/Videos"  # the folders the settings start with
ip netns exec "$ns" env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$DISPLAY" \
  "$player" >"$work/player.log" 2>&1 &
harness_pids+=($!)
window=$(harness_wait_window "VEXO IR Camera Player version 2.1.4")
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

# wait_dialog TITLE: the id of the dialog once it is up and has the focus.
wait_dialog() {
  local id
  id=$(harness_wait_window "^$1\$" 10)
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  sleep 0.3
  echo "$id"
}
# menu RIGHTS DOWNS: opens File with Alt+F, moves right and down, chooses the entry.
menu() {
  # Without a window manager nobody gives the window the focus back after a dialog.
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key alt+f; sleep 0.3
  for _ in $(seq "$1"); do xdotool key Right; sleep 0.1; done
  for _ in $(seq "$2"); do xdotool key Down; sleep 0.1; done
  xdotool key Return
}

# --- Add Device, the address typed as people type it.
menu 0 0
wait_dialog "Add Device" >/dev/null
xdotool type --delay 120 "10.77.0.11"
shot add-device
xdotool key Return
sleep 0.5
# The new entry is the only one in Devices: choose it, and the camera plays.
menu 1 0
sleep 3
shot playing

# --- Text Comments: read from the camera at the address typed.
menu 2 3
dialog=$(wait_dialog "Text Comments")
harness_wait_log "$log" '"path":".image.sysimg.textComments.curr.1.value"'
shot text-comments
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 60)) $((Y + 40)) click --repeat 2 --delay 80 1
wait_dialog "Text Comment" >/dev/null
shot text-comment
xdotool key ctrl+a; xdotool type --delay 50 "Line"
xdotool key Tab ctrl+a; xdotool type --delay 50 "Bottling 2"
xdotool key Return
sleep 0.5
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key Return
harness_wait_log "$log" '"kind":"set","path":".image.sysimg.textComments.curr.1.value"'
grep -q '"path":".image.sysimg.textComments.curr.0.label".*"type":7,"value":"Line"' "$log" \
  || fail "the edited label did not reach the camera as wide text"
grep -q '"path":".image.sysimg.textComments.curr.0.value".*"type":7,"value":"Bottling 2"' "$log" \
  || fail "the edited value did not reach the camera"
grep -q '"path":".image.sysimg.textComments.curr.1.label".*"type":7,"value":"Operator"' "$log" \
  || fail "the comment left alone was not written back"

# --- Image Description.
menu 2 2
wait_dialog "Image Description" >/dev/null
shot image-description
xdotool key ctrl+End; xdotool type --delay 50 " (checked)"
xdotool key Tab Return
harness_wait_log "$log" '"kind":"set","path":".image.sysimg.textComments.description".*"value":"Bay 4, north wall \(checked\)"'

# --- Settings and its folder browser, for the pictures; both cancelled.
menu 2 1
settings=$(wait_dialog "Settings")
shot settings
xdotool mousemove --window "$settings" 296 93 click 1  # the first Browse... button
wait_dialog "Blar..." >/dev/null
sleep 1
shot folder-browser
xdotool key Escape; sleep 0.3; xdotool key Escape
echo "1 passed, 0 failed"
