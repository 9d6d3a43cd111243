#!/usr/bin/env bash
# Builds the custom-notification fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a
# few minutes: envelopes and payloads into the custom notification, from the seed corpus in
# fuzz/corpus/custom_notification. Exits non-zero on a crash or a sanitizer report, leaving the input that
# caused it in build/fuzz/artifacts. Usage: scripts/fuzz_custom_notification.sh [seconds, default 180].
# Not run by CI.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-180}
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 \
    -DCMAKE_CXX_COMPILER=clang++-14 -DLOBBY_BUILD_FUZZERS=ON -DLOBBY_BUILD_TESTS=OFF -DLOBBY_BUILD_BENCHMARKS=OFF
cmake --build build/fuzz -j 6 --target custom_notification_fuzzer

# The seeds stay as committed; what the run learns goes to a working corpus of its own.
mkdir -p build/fuzz/corpus build/fuzz/artifacts
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
    build/fuzz/fuzz/custom_notification_fuzzer -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -dict=fuzz/custom_notification.dict \
    -artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus fuzz/corpus/custom_notification
