#!/usr/bin/env bash
# Set-up, a Debug build under AddressSanitizer and UndefinedBehaviorSanitizer, and every test.
# Then the threaded tests again under ThreadSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
jobs=${JOBS:-$(nproc)}

cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOBBY_SANITIZERS=address,undefined
cmake --build build/debug -j "$jobs"
ctest --test-dir build/debug --output-on-failure -j "$jobs" --timeout 600

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOBBY_SANITIZERS=thread -DLOBBY_BUILD_BENCHMARKS=OFF
cmake --build build/tsan -j "$jobs"
# Under ThreadSanitizer: the threaded suites, and the download engine's end-to-end suites (its public
# interface against nginx and the fault server), but for the one that writes a file past 4 GiB.
tsan_suites='ThreadTest\.|^(NginxDownloadTest|FaultDownloadTest|AnswerFaultTest|HandleReuseTest|DownloadEngineInterfaceTest|DownloadCrashTest)\.'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build/tsan --output-on-failure -j "$jobs" --timeout 600 -R "$tsan_suites" \
    -E 'SparseFileBeyondFourGibibytes'
