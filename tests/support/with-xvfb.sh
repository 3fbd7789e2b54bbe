#!/usr/bin/env bash
# Runs a test program on a private X server (Qt's xcb platform), removed afterwards. Needs no
# root and no network: the server listens on its local socket only.
# Usage: with-xvfb.sh [XVFB OPTIONS...] -- PROGRAM [ARGS...]
source "$(dirname "$0")/harness.sh"
xvfb_options=()
while [[ $# -gt 0 && $1 != -- ]]; do xvfb_options+=("$1"); shift; done
[[ ${1:-} == -- ]] || fail "usage: with-xvfb.sh [XVFB OPTIONS...] -- PROGRAM [ARGS...]"
shift
harness_xvfb "${xvfb_options[@]}"
QT_QPA_PLATFORM=xcb "$@"
