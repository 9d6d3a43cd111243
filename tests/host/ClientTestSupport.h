#pragma once

// A fixture for the clients: the emulator's host functions (no library loaded) stand behind a callback block,
// and every message the clients send is recorded there.

#include <gtest/gtest.h>

#include <string>

#include "emulator/ContainerEmulator.h"
#include "host/CallbackBlock.h"
#include "support/SentRoute.h"
#include "support/XmlFields.h"

namespace testing_support {

class ClientFixture : public ::testing::Test {
  protected:
    ClientFixture() {
        const HostCallbacks& table = host.callbacks();
        callbacks = {table.send, table.log, table.third, table.fourth};
    }

    [[nodiscard]] emulator::SentMessage lastSent() const {
        const auto sent = host.sentMessages();
        return sent.empty() ? emulator::SentMessage{} : sent.back();
    }
    [[nodiscard]] ParsedElement lastPayload() const { return parseRoot(lastSent().payload); }

    emulator::ContainerEmulator host;
    CallbackBlock callbacks;
};

}  // namespace testing_support
