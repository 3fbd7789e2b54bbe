#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs=$(nproc)

scripts/build.sh build
status=0
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 300 || status=1

# The concurrency tests again under ThreadSanitizer, the byte parsers under
# AddressSanitizer and UndefinedBehaviorSanitizer (with a short fuzzing run).
scripts/build.sh build-tsan -DVEXO_SANITIZE=thread -DVEXO_BUILD_GUI=OFF -- concurrency_tests
ctest --test-dir build-tsan -L concurrency -j"$jobs" --output-on-failure || status=1
scripts/build.sh build-asan -DVEXO_SANITIZE=address -DVEXO_BUILD_GUI=OFF -- parser_tests
G_SLICE=always-malloc LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:fast_unwind_on_malloc=0 \
  ctest --test-dir build-asan -L parser -j"$jobs" --output-on-failure || status=1

# libFuzzer on the parsers of bytes that come from the network, a few seconds each.
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DVEXO_BUILD_FUZZ=ON -DVEXO_BUILD_GUI=OFF -- fuzz_tests
G_SLICE=always-malloc LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:fast_unwind_on_malloc=0 \
  ctest --test-dir build-fuzz -L fuzz -j"$jobs" --output-on-failure || status=1

exit $status
