#pragma once

// A message's route in one readable line, so a test states where a message went, from whom, under which
// name and with which flags in one comparison. For suites that link the emulator.

#include <string>

#include "emulator/ContainerEmulator.h"

namespace testing_support {

[[nodiscard]] inline std::wstring routeOf(const emulator::SentMessage& sent) {
    return sent.type + L" to " + sent.targetID + L" " + sent.targetVersion + L" from " + sent.sourceID +
           L" " + sent.sourceVersion + L" " + sent.sourceInstanceID + L": " + sent.name + L", isAsync " +
           std::to_wstring(sent.isAsync) + L", flagC " + std::to_wstring(sent.flagC);
}

}  // namespace testing_support
