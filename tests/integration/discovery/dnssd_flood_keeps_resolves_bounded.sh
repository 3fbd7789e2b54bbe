#!/usr/bin/env bash
# vexo-ctl discover against a host that announces hundreds of DNS-SD camera services and renames
# half of them every second: the resolves it runs at once are bounded, so its descriptors and
# threads stay under fixed bounds however many services the network announces, and the services
# that stay are still listed. The flooder and vexo-ctl each have a namespace, a D-Bus system bus
# and an avahi-daemon of their own, joined by a bridge.
#   usage: dnssd_flood_keeps_resolves_bounded.sh VEXO-CTL HOSTILECAM
#   VEXO_FLOOD_SECONDS   how long the flood is watched (default 20)
# Bounds: at most 16 resolves run at once, each costing avahi's dns_sd library about five
# descriptors and a thread, beside the browse and what the process holds anyway.
source "$(dirname "$0")/../../support/harness.sh"
ctl=$1
hostilecam=$2
seconds=${VEXO_FLOOD_SECONDS:-20}
max_fds=150
max_threads=40
harness_require_root
command -v avahi-daemon >/dev/null || { echo "SKIP: avahi-daemon is not installed"; exit 77; }

harness_tempdir work
harness_lan lan
harness_namespace cns vexo-ctl
harness_namespace hns vexo-flood
harness_attach "$cns" "$lan" 10.77.0.1/16
harness_attach "$hns" "$lan" 10.77.0.21/16

harness_mdns_run "$hns" flooder "$work/hostile.out" "$hostilecam" --case dnssd-flood --address 10.77.0.21 \
  --services 300
harness_wait_log "$work/hostile.out" '^dnssd round 0' 20

harness_mdns_run "$cns" vexoctl "$work/ctl.txt" "$ctl" discover --seconds "$seconds"
ctl_pid=${harness_pids[-1]}
peak_fds=0 peak_threads=0
while [[ -d /proc/$ctl_pid ]]; do
  fds=$(ls /proc/"$ctl_pid"/fd 2>/dev/null | wc -l)
  threads=$(sed -n 's/^Threads:[[:space:]]*//p' /proc/"$ctl_pid"/status 2>/dev/null || echo 0)
  (( fds > peak_fds )) && peak_fds=$fds
  (( ${threads:-0} > peak_threads )) && peak_threads=$threads
  sleep 1
done
wait "$ctl_pid" || fail "vexo-ctl discover failed: $(tail -5 "$work/ctl.txt")"

rounds=$(grep -c '^dnssd round' "$work/hostile.out" || true)
steady=$(grep -cP '^Flood ([1-9]|[1-9][0-9]|1[0-4][0-9]|150) \(' "$work/ctl.txt" || true)
echo "dnssd flood ${seconds}s, ${rounds} rounds: at most ${peak_fds} descriptors, ${peak_threads} threads;" \
  "${steady} of the 150 steady services listed"
(( peak_fds > 0 )) || fail "vexo-ctl was never sampled"
(( peak_fds <= max_fds )) || fail "${peak_fds} descriptors open, bound ${max_fds}"
(( peak_threads <= max_threads )) || fail "${peak_threads} threads, bound ${max_threads}"
(( steady > 0 )) || fail "no steady service listed: $(head -5 "$work/ctl.txt")"
echo "1 passed, 0 failed"
