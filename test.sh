#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# Exits non-zero when any test fails.
#
# Stages: packages; the main tree; its tests, while the sanitizer trees build beside them at the
# lowest priority (the tests mostly wait on cameras and timers, and keep the processor whenever
# they want it); the concurrency tests under ThreadSanitizer; the byte parsers under
# AddressSanitizer and UndefinedBehaviorSanitizer; a short fuzzing run of those parsers (built in
# the AddressSanitizer tree, which brings the instrumented libraries they link).
set -euo pipefail
cd "$(dirname "$0")"

# timed NAME COMMAND...: runs COMMAND and prints how long the stage NAME took ("stage-time" lines).
timed() {
  local name=$1 start=$SECONDS result=0
  shift
  "$@" || result=$?
  echo "stage-time: $name: $((SECONDS - start)) s"
  return $result
}

timed packages scripts/install-deps.sh
jobs=$(nproc)

timed "main build" scripts/build.sh build
status=0

sanitizer_log=build/sanitizer-builds.log
(
  timed "thread sanitizer build (beside the tests)" nice -n 19 scripts/build.sh build-tsan \
    -DVEXO_SANITIZE=thread -DVEXO_BUILD_GUI=OFF -- concurrency_tests
  timed "address sanitizer and fuzz build (beside the tests)" env CC=clang CXX=clang++ nice -n 19 \
    scripts/build.sh build-asan-fuzz -DVEXO_SANITIZE=address -DVEXO_BUILD_FUZZ=ON -DVEXO_BUILD_GUI=OFF \
    -- parser_tests fuzz_tests
) >"$sanitizer_log" 2>&1 &
sanitizer_build=$!

timed tests ctest --test-dir build -j"$jobs" --output-on-failure --timeout 300 || status=1

waited=$SECONDS
if ! wait "$sanitizer_build"; then
  cat "$sanitizer_log"
  echo "test.sh: the sanitizer trees did not build" >&2
  exit 1
fi
grep '^stage-time:' "$sanitizer_log"
echo "stage-time: sanitizer builds after the tests: $((SECONDS - waited)) s"

timed "thread sanitizer tests" ctest --test-dir build-tsan -L concurrency -j"$jobs" --output-on-failure ||
  status=1
export G_SLICE=always-malloc
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:fast_unwind_on_malloc=0
timed "address sanitizer tests" ctest --test-dir build-asan-fuzz -L parser -j"$jobs" --output-on-failure ||
  status=1
# libFuzzer on the parsers of bytes that come from the network, a few seconds each.
timed fuzzing ctest --test-dir build-asan-fuzz -L fuzz -j"$jobs" --output-on-failure || status=1

exit $status
