#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player.
#
#   ./run.sh [-- player arguments]            the player inside a network namespace of its own
#   ./run.sh --network [-- player arguments]  the player on this machine's own networks, for real
#                                             cameras (never on the machines we build on)
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

network=0
player_args=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --network) network=1; shift ;;
    --) shift; player_args=("$@"); break ;;
    *) player_args+=("$1"); shift ;;
  esac
done

scripts/install-deps.sh
scripts/build.sh build -- vexo-player
player=$top/build/src/app/vexo-player

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display (DISPLAY is not set); start it from a desktop session" >&2
  exit 1
fi

if [[ $network -eq 1 ]]; then
  exec "$player" "${player_args[@]}"
fi

source scripts/netns.sh
ns=vexo-run-$$
netns_create "$ns"
trap 'netns_delete "$ns"' EXIT INT TERM
netns_exec_user "$ns" "$player" "${player_args[@]}"
