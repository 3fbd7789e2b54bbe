#!/usr/bin/env bash
# DNS-SD flood benchmark: a hostile host announces N services (default 300) and renames half of
# them every second; the program that browses (vexo-ctl discover, or the player under Xvfb) runs
# for SECONDS (default 60) in a namespace of its own, and its open descriptors (all, sockets,
# pipes) and threads are sampled every 5 seconds. Each side has its own D-Bus system bus and
# avahi-daemon; the namespaces are joined by a bridge on 10.77.0.0/16. Needs root. Builds
# nothing: the binaries come from BUILD_DIR. Everything it makes is removed at the end.
# Usage: bench/discovery/run-dnssd-flood-bench.sh [BUILD_DIR] [SECONDS] [ctl|player] [SERVICES]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
program=${3:-ctl}
services=${4:-300}
[[ $(id -u) -eq 0 ]] || { echo "run-dnssd-flood-bench: needs root for network namespaces" >&2; exit 1; }
command -v avahi-daemon >/dev/null || { echo "run-dnssd-flood-bench: avahi-daemon is not installed" >&2; exit 1; }

source "$top/tests/support/harness.sh"
harness_tempdir work
harness_lan lan
harness_namespace pns vexo-bench
harness_namespace hns vexo-flood
harness_attach "$pns" "$lan" 10.77.0.1/16
harness_attach "$hns" "$lan" 10.77.0.21/16

harness_mdns_run "$hns" flooder "$work/hostile.out" "$build/tools/hostile/vexo-hostilecam" --case dnssd-flood \
  --address 10.77.0.21 --services "$services"
harness_wait_log "$work/hostile.out" '^dnssd round 0' 20

if [[ $program == player ]]; then
  harness_xvfb
  harness_mdns_run "$pns" vexobench "$work/program.out" env HOME="$work" XDG_CONFIG_HOME="$work/config" \
    DISPLAY="$DISPLAY" "$build/src/app/vexo-player"
else
  harness_mdns_run "$pns" vexobench "$work/program.out" "$build/tools/ctl/vexo-ctl" discover --seconds "$seconds"
fi
pid=${harness_pids[-1]}

# The descriptors of the process by kind, and its threads (one listing, so that a process with
# a thousand descriptors is sampled as quickly as one with ten).
sample() {
  local fds sockets pipes threads
  read -r fds sockets pipes < <(ls -l /proc/"$pid"/fd 2>/dev/null \
    | awk '/ -> /{n++} /socket:/{s++} /pipe:/{p++} END{printf "%d %d %d\n", n, s, p}')
  threads=$(sed -n 's/^Threads:[[:space:]]*//p' /proc/"$pid"/status 2>/dev/null) || return 1
  [[ -n $threads ]] || return 1
  printf '%4s %5d %7d %5d %7s\n' "$1" "$fds" "$sockets" "$pipes" "$threads"
}

echo "DNS-SD flood of $services services (half renamed every second), $program, ${seconds} s"
printf '%4s %5s %7s %5s %7s\n' s fds sockets pipes threads
start=$(date +%s)
max_fds=0 max_threads=0
while (( $(date +%s) - start < seconds )); do
  sleep 5
  [[ -d /proc/$pid ]] || break
  line=$(sample $(( $(date +%s) - start ))) || break
  echo "$line"
  read -r _ fds _ _ threads <<<"$line"
  (( fds > max_fds )) && max_fds=$fds
  (( threads > max_threads )) && max_threads=$threads
done
rounds=$(grep -c '^dnssd round' "$work/hostile.out" || true)
echo "highest: ${max_fds} descriptors, ${max_threads} threads (${rounds} flood rounds)"
if [[ $program == ctl ]]; then
  wait "$pid" 2>/dev/null || true
  echo "vexo-ctl listed $(grep -c 'Flood' "$work/program.out" || true) flood services"
fi
