#pragma once

// The page the panel probes before it hands an invitation to its UI, served by the emulator itself on
// 127.0.0.1 so that no scenario or test depends on the real network. Started once per process, on first
// use; it sets LOBBY_REACHABILITY_URL to its address unless the environment already names one.

namespace emulator {

void ensureProbePage();

}  // namespace emulator
