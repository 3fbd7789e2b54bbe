#!/usr/bin/env bash
# Subnet scan benchmark: N simulated cameras (default 50), each in a network namespace of its own,
# and the scanning side on one bridge, all on 10.77.0.0/16; one pass of the player's scan, then
# nbtscan over the same range from the same namespace. Needs root (namespaces); installs nbtscan
# from Debian when it is missing. Everything it makes is removed at the end, also on failure.
# Usage: bench/discovery/run-scan-bench.sh [BUILD_DIR] [CAMERAS] [spread|packed]
#   spread (default): the cameras spread over the /16; packed: all in 10.77.1.0/24 (nbtscan then
#   also scans that /24 alone).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
cameras=${2:-50}
layout=${3:-spread}
[[ $(id -u) -eq 0 ]] || { echo "run-scan-bench: needs root for network namespaces" >&2; exit 1; }
"$top/scripts/build.sh" "$build" -- bench_discovery_scan vexo-camsim >/dev/null
if ! command -v nbtscan >/dev/null; then
  apt-get install -y -q --no-install-recommends nbtscan >/dev/null || echo "run-scan-bench: nbtscan not installed" >&2
fi

source "$top/tests/support/harness.sh"
harness_camsim_binary="$build/tools/camsim/vexo-camsim"
harness_tempdir work
harness_lan lan
harness_namespace scanner vexo-bench
harness_attach "$scanner" "$lan" 10.77.0.1/16
for i in $(seq 1 "$cameras"); do
  if [[ $layout == packed ]]; then address="10.77.1.$((10 + i))"; else address="10.77.$((i * 5 % 256)).$((10 + i))"; fi
  harness_namespace cam vexo-bcam
  harness_attach "$cam" "$lan" "$address/16"
  harness_camsim "$cam" "$work/cam$i.out" --address "$address" --netbios "$(printf 'CAM%02d' "$i")" --no-telnet
done
echo "$cameras simulated cameras on 10.77.0.0/16 ($layout)"

ip netns exec "$scanner" "$build/bench/discovery/bench_discovery_scan"

# nbtscan asks every address of the range in turn, by unicast.
run_nbtscan() {
  local range=$1 started ended found
  started=$(date +%s.%N)
  ip netns exec "$scanner" nbtscan -q "$range" >"$work/nbtscan.out" 2>&1 || true
  ended=$(date +%s.%N)
  found=$(grep -c '^10\.77\.' "$work/nbtscan.out" || true)
  awk -v f="$found" -v a="$started" -v b="$ended" -v r="$range" \
    'BEGIN { printf "nbtscan %s (same namespace, default settings): %d camera(s) found in %.3f s\n", r, f, b - a }'
}
if command -v nbtscan >/dev/null; then
  run_nbtscan 10.77.0.0/16
  [[ $layout == packed ]] && run_nbtscan 10.77.1.0/24
fi
