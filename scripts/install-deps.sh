#!/usr/bin/env bash
# Installs every Debian package of scripts/packages.txt that is missing. Quick when none is.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  as_root=(sudo)
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  [[ $(id -u) -eq 0 ]] || command -v sudo >/dev/null \
    || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  echo "install-deps: installing ${missing[*]}"
  "${as_root[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Host names of the form name.local (DNS-SD host targets) resolve through avahi: the mdns4
# module in the hosts line of the name-service switch, as libnss-mdns sets it up on install.
if ! grep -qE '^hosts:.*mdns4_minimal' /etc/nsswitch.conf; then
  "${as_root[@]}" sed -i -E 's/^(hosts:[[:space:]]+files)/\1 mdns4_minimal [NOTFOUND=return]/' /etc/nsswitch.conf
fi
