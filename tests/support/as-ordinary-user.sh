#!/usr/bin/env bash
# Runs a test program as an ordinary user ("nobody", no supplementary groups), so that file
# permissions apply to it; run as that user already when not started as root.
# Usage: as-ordinary-user.sh PROGRAM [ARGS...]
set -euo pipefail
if [[ $(id -u) -ne 0 ]]; then exec "$@"; fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chmod 0777 "$home"
setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$home" XDG_CACHE_HOME="$home" TMPDIR="$home" "$@"
