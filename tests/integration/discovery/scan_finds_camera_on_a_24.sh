#!/usr/bin/env bash
# The subnet scan on a network whose netmask is not /16: vexo-ctl discover, in a namespace at
# 10.78.5.1/24, finds the simulated camera at 10.78.5.11/24 exactly once. The query to
# 10.78.255.255 has no route on such a link; the one to the link's own broadcast 10.78.5.255
# reaches the camera. Then both namespaces also take their address with a /16 netmask, so that
# both queries reach the camera and it answers twice: still one entry.
# Everything runs in namespaces of this test joined by a bridge of their own.
#   usage: scan_finds_camera_on_a_24.sh VEXO-CTL VEXO-CAMSIM
source "$(dirname "$0")/../../support/harness.sh"
ctl=$1
harness_camsim_binary=$2
harness_require_root

harness_tempdir work
harness_lan lan
harness_namespace cns vexo-ctl
harness_namespace cam vexo-cam
harness_attach "$cns" "$lan" 10.78.5.1/24
harness_attach "$cam" "$lan" 10.78.5.11/24
harness_camsim "$cam" "$work/cam.out" --address 10.78.5.11 --netbios CAM24 --log "$work/cam.log"

# discover LABEL: runs vexo-ctl discover in the namespace and prints what it listed.
discover() {
  ip netns exec "$cns" "$ctl" discover --seconds 3 >"$work/discover.txt" 2>"$work/discover.err" \
    || fail "vexo-ctl discover failed: $(cat "$work/discover.err")"
  echo "--- vexo-ctl discover, $1:"
  cat "$work/discover.txt"
}
queries() { grep -c '"kind":"netbios"' "$work/cam.log" || true; }
listed_once() {
  [[ $(grep -c . "$work/discover.txt") -eq 1 ]] \
    && grep -qP '^VEXO IR Camera 640 \(SIM0000001\) \(10\.78\.5\.11\)\t10\.78\.5\.11\tscan\t' "$work/discover.txt"
}

discover "ctl 10.78.5.1/24, camera 10.78.5.11/24"
listed_once || fail "the camera on the /24 is not listed exactly once"
[[ $(queries) -eq 1 ]] || fail "the camera answered $(queries) queries, not 1"

ip -n "$cns" addr add 10.78.5.1/16 dev eth0
ip -n "$cam" addr add 10.78.5.11/16 dev eth0
discover "both with /24 and /16 (the camera hears both queries)"
[[ $(queries) -eq 3 ]] || fail "the camera answered $(( $(queries) - 1 )) queries of the second scan, not 2"
listed_once || fail "a camera that answered twice is not listed exactly once"
echo "1 passed, 0 failed"
