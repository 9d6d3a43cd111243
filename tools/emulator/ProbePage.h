#pragma once

// The page the panel probes before it hands an invitation to its UI, served by the emulator program itself
// on 127.0.0.1 so that no scenario depends on the real network. Started once per process, before the library
// is loaded; it sets LOBBY_REACHABILITY_URL to its address unless the environment already names one. Tests
// that hand invitations over set the address themselves.

namespace emulator {

void ensureProbePage();

}  // namespace emulator
