#pragma once

// A fixture that loads the built applet library into a container emulator, for suites that drive the real
// exports (they link lobby_emulator and define LOBBY_PANEL_LIBRARY_PATH). The library is unloaded after
// each test, so every test starts with a fresh one.

#include <gtest/gtest.h>

#include <string>

#include "emulator/ContainerEmulator.h"

namespace testing_support {

inline constexpr wchar_t kStartupXml[] =
    L"<CommandLineArguments><appletID>LobbyPanel_BL</appletID><appletVersion>1.0</appletVersion>"
    L"<appletInstanceID>instance-7</appletInstanceID><appletDIR>/opt/lobby</appletDIR>"
    L"<isHighDPI>0</isHighDPI></CommandLineArguments>";

class LoadedPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host.load(LOBBY_PANEL_LIBRARY_PATH, error)) << error;
    }
    void TearDown() override { host.unload(); }

    void start() { ASSERT_EQ(host.initialize(kStartupXml), 1); }

    [[nodiscard]] static emulator::Delivery message(const std::wstring& name,
                                                    const std::wstring& payload = L"") {
        emulator::Delivery delivery;
        delivery.name = name;
        delivery.payload = payload;
        return delivery;
    }

    emulator::ContainerEmulator host;
};

}  // namespace testing_support
