#pragma once

// A message's route in one readable line, so a test states where a message went, from whom, under which
// name and with which flags in one comparison. For suites that link the emulator.

#include <algorithm>
#include <string>
#include <vector>

#include "emulator/ContainerEmulator.h"

namespace testing_support {

[[nodiscard]] inline std::wstring routeOf(const emulator::SentMessage& sent) {
    return sent.type + L" to " + sent.targetID + L" " + sent.targetVersion + L" from " + sent.sourceID +
           L" " + sent.sourceVersion + L" " + sent.sourceInstanceID + L": " + sent.name + L", isAsync " +
           std::to_wstring(sent.isAsync) + L", flagC " + std::to_wstring(sent.flagC);
}

// The messages the library sent after the first `skipped`.
[[nodiscard]] inline std::vector<emulator::SentMessage> sentAfter(const emulator::ContainerEmulator& host,
                                                                 size_t skipped) {
    std::vector<emulator::SentMessage> sent = host.sentMessages();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(std::min(skipped, sent.size())));
    return sent;
}

// The messages named `name` that the library sent after the first `skipped`.
[[nodiscard]] inline std::vector<emulator::SentMessage> sentNamedAfter(const emulator::ContainerEmulator& host,
                                                                      size_t skipped, const std::wstring& name) {
    std::vector<emulator::SentMessage> named = sentAfter(host, skipped);
    std::erase_if(named, [&name](const emulator::SentMessage& sent) { return sent.name != name; });
    return named;
}

}  // namespace testing_support
