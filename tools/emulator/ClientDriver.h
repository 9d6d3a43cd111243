#pragma once

// Sends one request of each kind that the library's container, preferences and tray clients make, through
// the emulator's callback table, and notes each outcome in the transcript. For the demo scenario.

#include "emulator/ContainerEmulator.h"

namespace emulator {

void driveLibraryClients(ContainerEmulator& emulator);

}  // namespace emulator
