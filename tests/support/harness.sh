# Shared pieces of the end-to-end tests. Source it; every resource it makes is removed by
# harness_cleanup, which the EXIT trap runs also when a test fails.
set -euo pipefail
harness_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$harness_top/scripts/netns.sh"

# A program in a test namespace still sees the machine's files, the D-Bus system bus socket
# included: through it the machine's avahi-daemon would browse the real networks for the program.
# Tests run with no system bus unless they give a namespace one of its own (harness_mdns_run).
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/vexo-test-has-no-system-bus

harness_pids=()
harness_namespaces=()
harness_dirs=()

harness_cleanup() {
  local status=$? pid ns dir log
  for pid in "${harness_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${harness_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # A failed test shows the end of every log its programs wrote, before they are removed: the
  # cause is then in the test's own output (a CI run keeps nothing else).
  if [[ $status -ne 0 && $status -ne 77 ]]; then
    for dir in "${harness_dirs[@]}"; do
      for log in "$dir"/*.log "$dir"/*.out; do
        [[ -s $log ]] || continue
        echo "--- last lines of $(basename "$log") ---" >&2
        tail -n 40 "$log" >&2
      done
    done
  fi
  for ns in "${harness_namespaces[@]}"; do netns_delete "$ns"; done
  for dir in "${harness_dirs[@]}"; do rm -rf "$dir"; done
}
trap harness_cleanup EXIT

# Namespaces need root; without it the test is skipped (exit code 77).
harness_require_root() {
  [[ $(id -u) -eq 0 ]] || { echo "SKIP: needs root for network namespaces"; exit 77; }
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# harness_tempdir VAR: a fresh directory, its path stored in VAR. (Not by command
# substitution: the list of what to clean up must be kept by this shell, not a subshell.)
harness_tempdir() {
  local _dir; _dir=$(mktemp -d /tmp/vexo-test.XXXXXX)
  harness_dirs+=("$_dir")
  printf -v "$1" '%s' "$_dir"
}

# harness_namespace VAR PREFIX: a fresh namespace with loopback up, its name stored in VAR.
harness_namespace() {
  local _name="$2-$$-$RANDOM"
  harness_namespaces+=("$_name")
  netns_create "$_name"
  printf -v "$1" '%s' "$_name"
}

# harness_xvfb [XVFB OPTIONS...]: starts an X server on a free display and exports DISPLAY.
# The server picks the display number itself (-displayfd), so tests started side by side never
# share or kill each other's server. It never resets (-noreset): the readiness check below is its
# first client, and a server that resets when its last client leaves would be resetting just
# when the program under test connects (player_starts_on_a_resetting_x_server tests the player
# on such a server).
harness_xvfb() {
  local dir display=""
  harness_tempdir dir
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset "$@" 3>"$dir/display" >/dev/null 2>&1 &
  harness_pids+=($!)
  harness_display_from display "$dir/display"
  export DISPLAY=":$display"
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "Xvfb on $DISPLAY does not answer"
}

# harness_display_from VAR FILE: waits up to 5 s for the display number an X server started with
# -displayfd writes to FILE once it is ready; stores it in VAR.
harness_display_from() {
  local _number=""
  for _ in $(seq 100); do
    _number=$(head -n 1 "$2" 2>/dev/null || true)
    [[ -n $_number ]] && break
    sleep 0.05
  done
  [[ -n $_number ]] || fail "Xvfb did not start"
  printf -v "$1" '%s' "$_number"
}

# harness_wait_window TITLE [SECONDS]: waits for a window whose name contains TITLE; prints its id.
harness_wait_window() {
  local title=$1 seconds=${2:-20} id
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --name "$title" 2>/dev/null | head -1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window named '$title' within ${seconds}s"
}

# harness_camsim NS LOG ARGS...: starts vexo-camsim in namespace NS, waits for its ready line.
harness_camsim() {
  local ns=$1 out=$2; shift 2
  ip netns exec "$ns" "$harness_camsim_binary" "$@" >"$out" 2>&1 &
  harness_pids+=($!)
  for _ in $(seq 100); do
    grep -q '^ready' "$out" 2>/dev/null && return 0
    sleep 0.05
  done
  cat "$out" >&2
  fail "vexo-camsim did not get ready"
}

# harness_wait_log FILE PATTERN [SECONDS]: waits until FILE has a line matching PATTERN.
harness_wait_log() {
  local file=$1 pattern=$2 seconds=${3:-10}
  for _ in $(seq $((seconds * 20))); do
    grep -qE "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "--- $file" >&2; cat "$file" >&2
  fail "no line matching '$pattern' in $file"
}

# harness_resident_kib PID: the resident memory of process PID in KiB.
harness_resident_kib() {
  sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$1/status"
}

# harness_menu_latency PID MAX_MS: presses Alt+F in the focused window of process PID and sets
# harness_latency to the milliseconds until its File menu opens (closed again after). Returns 1,
# with harness_latency set to MAX_MS, when the menu did not open within MAX_MS.
harness_menu_latency() {
  local pid=$1 max_ms=$2 before start
  _harness_visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
  before=$(_harness_visible); start=$(date +%s%3N)
  xdotool key alt+f
  while (( $(_harness_visible) <= before )); do
    if (( $(date +%s%3N) - start > max_ms )); then
      harness_latency=$max_ms
      xdotool key Escape
      return 1
    fi
    sleep 0.02
  done
  harness_latency=$(( $(date +%s%3N) - start ))
  xdotool key Escape
  sleep 0.2
}

# harness_lan VAR: a namespace holding one bridge (br0) that joins the namespaces attached to it,
# as one Ethernet segment. Its name is stored in VAR.
harness_lan() {
  local _lan
  harness_namespace _lan vexo-lan
  ip -n "$_lan" link add br0 type bridge
  ip -n "$_lan" link set br0 up
  printf -v "$1" '%s' "$_lan"
}

# harness_attach NS LAN ADDRESS/PREFIX [HARDWARE ADDRESS]: gives NS an interface eth0 on the
# LAN's bridge with ADDRESS.
harness_attach() {
  local ns=$1 lan=$2 address=$3 hardware=${4:-}
  local port="p$RANDOM$RANDOM"
  port=${port:0:15}
  ip -n "$lan" link add "$port" type veth peer name eth0 netns "$ns"
  ip -n "$lan" link set "$port" master br0 up
  [[ -n "$hardware" ]] && ip -n "$ns" link set eth0 address "$hardware"
  ip -n "$ns" addr add "$address" dev eth0
  ip -n "$ns" link set eth0 up
}

# harness_mdns_run NS HOST OUT COMMAND...: runs COMMAND in namespace NS with a D-Bus system bus
# and an avahi-daemon of its own (host name HOST.local), output to OUT, in the background. The
# daemons end with the namespace.
harness_mdns_run() {
  local ns=$1 host=$2 out=$3; shift 3
  local dir; harness_tempdir dir
  ip netns exec "$ns" unshare --mount --propagation private \
    bash "$harness_top/tests/support/mdns-namespace.sh" "$host" "$dir" "$@" >"$out" 2>&1 &
  harness_pids+=($!)
}

# The player tells where its controls are when run with this logging rule (add it to
# QT_LOGGING_RULES): "place NAME X Y WIDTH HEIGHT" in window coordinates, see ControlPlaces.
harness_places_rule="vexo.ui.places.debug=true"

# harness_place LOG NAME: prints "X Y", the middle of the control NAME (combo1000,
# toolButton32777, menuDevices, ...) in window coordinates, as the player's LOG last told it.
# Waits up to 20 s for the control to be in sight and enabled (a format box: once playback has
# filled it).
harness_place() {
  local log=$1 name=$2 line x y w h
  for _ in $(seq 400); do
    line=$(grep -E "place $name( |\$)" "$log" 2>/dev/null | tail -1 || true)
    if [[ -n $line && $line != *hidden && $line != *disabled ]]; then
      read -r x y w h <<<"${line##*place $name }"
      echo "$((x + w / 2)) $((y + h / 2))"
      return 0
    fi
    sleep 0.05
  done
  fail "the player never showed $name enabled (is $harness_places_rule in QT_LOGGING_RULES?)"
}

# harness_click WINDOW LOG NAME [CLICKS]: clicks the middle of the window's control NAME.
harness_click() {
  local window=$1 log=$2 name=$3 clicks=${4:-1} at X Y WIDTH HEIGHT SCREEN
  at=$(harness_place "$log" "$name")
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + ${at% *})) $((Y + ${at#* })) click --repeat "$clicks" 1
}

# harness_wait_record_button WINDOW [SECONDS]: waits until the window's tool bar shows the red
# Start capture button, which a playing network camera shows: the camera has been selected and
# the tool bar has its final layout. The button is the second of the second group (x + 114).
harness_wait_record_button() {
  local window=$1 seconds=${2:-20} X Y WIDTH HEIGHT SCREEN pixel
  eval "$(xdotool getwindowgeometry --shell "$window")"
  for _ in $(seq $((seconds * 10))); do
    pixel=$(import -window root -crop 1x1+$((X + 114))+$((Y + 33)) txt:- 2>/dev/null | tail -1)
    [[ $pixel == *"srgb(200,40,40)"* ]] && return 0
    sleep 0.1
  done
  fail "the tool bar never showed the record button of a playing camera"
}

# harness_choose_ir_raw WINDOW PLAYER_LOG [CAMERA_LOG]: chooses "IR raw (320 x 240)", the format
# box's last entry (clicked once the first build has filled and enabled the box), then
# "Temp 0.01K", the temperature box's last; with CAMERA_LOG, waits until the camera was told.
harness_choose_ir_raw() {
  local window=$1 player_log=$2 camera_log=${3:-}
  harness_click "$window" "$player_log" combo1000; sleep 0.5
  xdotool key End Return; sleep 3
  harness_click "$window" "$player_log" combo1013; sleep 0.5
  xdotool key End Return
  [[ -z $camera_log ]] || harness_wait_log "$camera_log" '"path":".tlut.format"'
  sleep 1
}

# harness_video_surface WINDOW: the view's video surface, the native child window as large as the
# picture: sets surface_id, surface_size and view_x, view_y, view_w, view_h (screen pixels).
harness_video_surface() {
  local surface info
  surface=$(xwininfo -tree -id "$1" | grep -oE '^ +0x[0-9a-f]+ .* ([0-9]+x[0-9]+)\+' | awk '{print $1, $NF}' |
    sed 's/+$//' | sort -t' ' -k2 -n | tail -1)
  read -r surface_id surface_size <<<"$surface"
  [[ -n "$surface_id" ]] || fail "no video surface window"
  info=$(xwininfo -id "$surface_id")
  view_x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  view_y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  view_w=$(awk '/Width:/ {print $NF}' <<<"$info")
  view_h=$(awk '/Height:/ {print $NF}' <<<"$info")
}
