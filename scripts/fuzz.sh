#!/usr/bin/env bash
# Runs every libFuzzer target for a given time and prints the executions each reached.
# Usage: scripts/fuzz.sh SECONDS [BUILD_DIR] [JOBS] [PATTERN]
#   SECONDS    time per target (CI runs each for a few seconds through CTest; use more here)
#   BUILD_DIR  the fuzz build tree, made with clang when missing (default: build-asan-fuzz, the
#              tree test.sh builds its AddressSanitizer tests and fuzz targets in)
#   JOBS       targets run side by side (default: 1)
#   PATTERN    run only the targets whose name matches this extended regular expression
# Each target starts from its seeds in the repository plus the corpus it grew before in the build
# tree; findings (crash-*, leak-*, timeout-*) are left in BUILD_DIR/fuzz-findings/<target>.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh SECONDS [BUILD_DIR] [JOBS]}
build=${2:-$top/build-asan-fuzz}
jobs=${3:-1}
pattern=${4:-.}

CC=clang CXX=clang++ "$top/scripts/build.sh" "$build" -DVEXO_SANITIZE=address -DVEXO_BUILD_FUZZ=ON \
  -DVEXO_BUILD_GUI=OFF -- fuzz_tests >/dev/null

# target binary, seed folder in the repository
all_targets=(
  "tests/fuzz/link/link_FuzzResourceAnswer  tests/fuzz/link/seeds/resource-answer"
  "tests/fuzz/link/link_FuzzTelnetReceive   tests/fuzz/link/seeds/telnet-receive"
  "tests/fuzz/link/link_FuzzCamsimRequest   tests/fuzz/link/seeds/camsim-request"
  "tests/fuzz/link/link_FuzzTerminalText    tests/fuzz/link/seeds/terminal-text"
  "tests/fuzz/video/video_sdp_fuzz          tests/fuzz/video/seeds"
  "tests/fuzz/discovery/discovery_FuzzNodeStatusAnswer tests/fuzz/discovery/seeds/node-status"
)

targets=()
for entry in "${all_targets[@]}"; do
  read -r binary _ <<<"$entry"
  [[ $(basename "$binary") =~ $pattern ]] && targets+=("$entry")
done
((${#targets[@]} > 0)) || { echo "no target matches $pattern" >&2; exit 2; }

logs=$(mktemp -d /tmp/vexo-fuzz.XXXXXX)
trap 'rm -rf "$logs"' EXIT
export LSAN_OPTIONS=suppressions=$top/tests/sanitizer/lsan.supp

run_one() {
  local binary=$1 seeds=$2 name corpus findings
  name=$(basename "$binary")
  corpus=$build/fuzz-corpus/$name
  findings=$build/fuzz-findings/$name
  mkdir -p "$corpus" "$findings"
  local status=0
  "$build/$binary" -max_total_time="$seconds" -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "$top/$seeds" >"$logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$logs/$name.status"
}

running=0
for entry in "${targets[@]}"; do
  read -r binary seeds <<<"$entry"
  run_one "$binary" "$seeds" &
  running=$((running + 1))
  if ((running >= jobs)); then wait -n || true; running=$((running - 1)); fi
done
wait

printf '%-32s %14s %12s %8s  %s\n' target executions "exec/s" corpus result
overall=0
for entry in "${targets[@]}"; do
  read -r binary seeds <<<"$entry"
  name=$(basename "$binary")
  log=$logs/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus=$(find "$build/fuzz-corpus/$name" -type f | wc -l)
  status=$(cat "$logs/$name.status")
  result="no finding"
  if [[ $status != 0 ]]; then
    result="FINDING (exit $status, see $build/fuzz-findings/$name)"
    overall=1
  fi
  printf '%-32s %14s %12s %8s  %s\n' "$name" "${runs:-?}" "${rate:-?}" "$corpus" "$result"
done
exit $overall
