#!/usr/bin/env bash
# How long ./test.sh takes for someone who has just cloned the project: a fresh clone in a
# scratch folder, no compiler cache, two cores. Prints the time of each stage of test.sh, the
# total, and then the time to rebuild the main tree after touching one source file.
#
# Usage: bench/build/newcomer_test_time.sh [REVISION] [FILE-TO-TOUCH]
#   REVISION       what to clone (default HEAD of this checkout)
#   FILE-TO-TOUCH  the source file the incremental rebuild touches
#                  (default src/ui/CMainFrame.cpp)
# Environment: VEXO_MEASURE_DIR  scratch folder (default a new one under /tmp; removed at the end
#              unless VEXO_MEASURE_KEEP=1), VEXO_MEASURE_CPUS (default 0,1).
#
# The stages are read from test.sh's own commands, traced with their start times, so the same
# script measures older and newer versions of test.sh alike.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
revision=${1:-HEAD}
touched=${2:-src/ui/CMainFrame.cpp}
cpus=${VEXO_MEASURE_CPUS:-0,1}
scratch=${VEXO_MEASURE_DIR:-$(mktemp -d /tmp/vexo-newcomer.XXXXXX)}
trap '[[ ${VEXO_MEASURE_KEEP:-0} == 1 ]] || rm -rf "$scratch"' EXIT

git clone -q --no-local "$top" "$scratch/repo"
git -C "$scratch/repo" checkout -q "$(git -C "$top" rev-parse "$revision")"
cd "$scratch/repo"
echo "measuring $(git log -1 --format='%h %s') on cpus $cpus, compiler cache off"

log=$scratch/test.log
trace=$scratch/trace.log
started=$(date +%s.%N)
status=0
# Only test.sh's own commands are traced (the shell option is not exported). The trace prompt is
# set inside the shell: bash running as root does not take PS4 from the environment.
CCACHE_DISABLE=1 taskset -c "$cpus" bash -c 'PS4="+@\$(date +%s.%N)@ "; BASH_XTRACEFD=9; set -x; . ./test.sh' \
  ./test.sh >"$log" 2>&1 9>"$trace" || status=$?
ended=$(date +%s.%N)

elapsed() { awk -v from="$1" -v to="$2" 'BEGIN { printf "%.1f", to - from }'; }

# A traced line names a stage when it runs one of these commands.
stage_of() {
  case "$1" in
    *install-deps.sh*) echo "packages" ;;
    *"build.sh build-tsan"*) echo "thread sanitizer build" ;;
    *"build.sh build-asan"*) echo "address sanitizer build" ;;
    *"build.sh build-fuzz"*) echo "fuzz build" ;;
    *"build.sh build"*) echo "main build" ;;
    *"ctest --test-dir build-tsan"*) echo "thread sanitizer tests" ;;
    *"ctest --test-dir build-asan"*) echo "address sanitizer tests" ;;
    *"ctest --test-dir build-fuzz"*) echo "fuzzing" ;;
    *"ctest --test-dir build "*) echo "tests" ;;
    *) echo "" ;;
  esac
}

# Older test.sh: each stage lasts from its command's start to the next traced command's start.
print_traced_stages() {
  local name="" since="" line at command next
  while IFS= read -r line; do
    [[ $line =~ ^\++@([0-9.]+)@\ (.*)$ ]] || continue
    at=${BASH_REMATCH[1]}; command=${BASH_REMATCH[2]}
    next=$(stage_of "$command")
    [[ -n $next ]] || continue
    [[ -z $name ]] || printf '%-52s %9.1f\n' "$name" "$(elapsed "$since" "$at")"
    name=$next; since=$at
  done <"$trace"
  [[ -z $name ]] || printf '%-52s %9.1f\n' "$name" "$(elapsed "$since" "$ended")"
}

echo
printf '%-52s %9s\n' stage seconds
if grep -q '^stage-time:' "$log"; then
  # test.sh times its own stages (some of them run side by side).
  sed -nE 's/^stage-time: (.*): ([0-9]+) s$/\1\t\2/p' "$log" |
    while IFS=$'\t' read -r name seconds; do printf '%-52s %9s\n' "$name" "$seconds"; done
else
  print_traced_stages
fi
total=$(elapsed "$started" "$ended")
seconds=${total%.*}
printf '%-52s %9.1f  (%d min %02d s)\n' "total" "$total" $((seconds / 60)) $((seconds % 60))
echo "test.sh exit status: $status"
grep -E "tests passed|tests failed" "$log" || true

# What a developer meets after editing one file: the main tree rebuilt, compiler cache off.
touch "$touched"
rebuild_start=$(date +%s.%N)
CCACHE_DISABLE=1 taskset -c "$cpus" cmake --build build >"$scratch/rebuild.log" 2>&1
rebuild_end=$(date +%s.%N)
printf '%-52s %9.1f  (%s touched, %s steps)\n' "incremental rebuild" \
  "$(elapsed "$rebuild_start" "$rebuild_end")" "$touched" \
  "$(grep -c '^\[' "$scratch/rebuild.log" || true)"
[[ ${VEXO_MEASURE_KEEP:-0} == 1 ]] && echo "kept: $scratch"
exit $status
