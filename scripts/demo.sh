#!/usr/bin/env bash
# Set-up, a Release build, and a run of the library inside the container emulator: the demo scenario's
# start-up, messages, an unknown message, a broken record and the clients' requests, printed as a transcript.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOBBY_BUILD_TESTS=OFF -DLOBBY_BUILD_BENCHMARKS=OFF
cmake --build build/release -j "$(nproc)" --target LobbyPanel_BL container_emulator

echo "Built build/release/src/libLobbyPanel_BL.so. Exported entry points:"
nm -D --defined-only build/release/src/libLobbyPanel_BL.so | awk '$2 == "T" {print "  " $3}'
echo

build/release/tools/container_emulator --library build/release/src/libLobbyPanel_BL.so tools/scenarios/demo.xml
