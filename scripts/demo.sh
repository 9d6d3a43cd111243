#!/usr/bin/env bash
# Set-up, a Release build, and a run of what the library can do.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOBBY_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)"

echo "Built build/release/src/libLobbyPanel_BL.so. Exported entry points:"
nm -D --defined-only build/release/src/libLobbyPanel_BL.so | awk '$2 == "T" {print "  " $3}'
