#!/usr/bin/env bash
# Runs COMMAND with a D-Bus system bus and an avahi-daemon of its own: inside a private mount
# namespace, /run/dbus and /run/avahi-daemon are fresh, so neither the machine's daemons nor
# those of other namespaces are seen. Run it inside the test's network namespace, as root:
#   ip netns exec NS unshare --mount --propagation private mdns-namespace.sh HOST DIR COMMAND...
# HOST is the host name avahi announces (HOST.local), DIR a scratch directory of the test.
set -euo pipefail
host=$1 dir=$2; shift 2
unset DBUS_SYSTEM_BUS_ADDRESS  # this namespace's own bus, at its usual place

mkdir -p /run/dbus /run/avahi-daemon
mount -t tmpfs -o mode=755 tmpfs /run/dbus
mount -t tmpfs -o mode=755 tmpfs /run/avahi-daemon

conf="$dir/avahi-$host.conf"
cat >"$conf" <<CONF
[server]
host-name=$host
domain-name=local
use-ipv4=yes
use-ipv6=no
allow-interfaces=eth0
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
[rlimits]
CONF

dbus-daemon --system --fork --print-pid >/dev/null
for _ in $(seq 50); do [[ -S /run/dbus/system_bus_socket ]] && break; sleep 0.1; done
avahi-daemon --daemonize --no-drop-root --no-chroot --no-rlimits --file "$conf" 2>"$dir/avahi-$host.log"
for _ in $(seq 100); do [[ -S /run/avahi-daemon/socket ]] && break; sleep 0.05; done
[[ -S /run/avahi-daemon/socket ]] || { echo "avahi-daemon did not start" >&2; cat "$dir/avahi-$host.log" >&2; exit 1; }
exec "$@"
