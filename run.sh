#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player.
#
#   ./run.sh [-- player arguments]            a demonstration: the player and a simulated camera
#                                             inside a network namespace of their own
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
scripts/build.sh build -- vexo-player vexo-camsim
player=$top/build/src/app/vexo-player
camsim=$top/build/tools/camsim/vexo-camsim

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display (DISPLAY is not set); start it from a desktop session" >&2
  exit 1
fi

if [[ $network -eq 1 ]]; then
  exec "$player" "${player_args[@]}"
fi

# The demonstration: a simulated newer camera with video at 127.0.0.5, alone with the player in
# a namespace of their own; everything goes when the window closes.
source scripts/netns.sh
ns=vexo-run-$$
camera=127.0.0.5
netns_create "$ns"
trap 'netns_delete "$ns"' EXIT INT TERM
camsim_out=$(mktemp)
as_root ip netns exec "$ns" "$camsim" --address "$camera" --header --video >"$camsim_out" 2>&1 &
for _ in $(seq 100); do grep -q '^ready' "$camsim_out" && break; sleep 0.05; done
grep -q '^ready' "$camsim_out" || { cat "$camsim_out" >&2; echo "run.sh: the simulated camera did not start" >&2; exit 1; }
rm -f "$camsim_out"
netns_exec_user "$ns" "$player" --camera "$camera" "${player_args[@]}"
