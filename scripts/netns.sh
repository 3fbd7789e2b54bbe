# Helpers for network namespaces of our own; sourced by run.sh and the test harnesses.
# Everything that could send discovery traffic runs inside such a namespace, never on the
# machine's own interfaces.

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# netns_create NAME: a namespace with only its loopback up.
netns_create() {
  as_root ip netns add "$1"
  as_root ip -n "$1" link set lo up
}

netns_delete() {
  as_root ip netns pids "$1" 2>/dev/null | while read -r pid; do as_root kill "$pid" 2>/dev/null || true; done
  as_root ip netns delete "$1" 2>/dev/null || true
}

# netns_exec_user NAME COMMAND...: runs COMMAND in the namespace as the calling user, with the
# display carried in (X11 through its socket file, which does not depend on the namespace). The
# machine's D-Bus system bus is not: through it the machine's avahi-daemon would browse the real
# networks for the program.
netns_exec_user() {
  local ns=$1; shift
  local env_vars=(DISPLAY="${DISPLAY:-}" XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}" HOME="$HOME"
                  XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-}" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-}"
                  DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/vexo-demo-has-no-system-bus)
  if [[ $(id -u) -eq 0 ]]; then
    ip netns exec "$ns" env "${env_vars[@]}" "$@"
  else
    sudo ip netns exec "$ns" sudo -u "$(id -un)" env "${env_vars[@]}" "$@"
  fi
}
