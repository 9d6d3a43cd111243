#pragma once

// Writes what an emulator recorded as readable UTF-8 text: one block per delivery to the library and per
// message the library sent, in order, then the log lines apart. Secrets are masked.

#include <string>
#include <vector>

#include "emulator/ContainerEmulator.h"

namespace emulator {

[[nodiscard]] std::string formatTranscript(const std::wstring& title,
                                           const std::vector<TranscriptEntry>& entries,
                                           const std::vector<LogLine>& logLines);

}  // namespace emulator
