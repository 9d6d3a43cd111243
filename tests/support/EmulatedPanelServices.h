#pragma once

// The engine's view of the panel processor for engine tests, without the processor: it sends through the
// container emulator's callbacks, so the emulator of the running test records and answers every message.
// The global context is built on it once per test program (it can be built only once per process); the
// emulator's callbacks are plain functions that reach whichever emulator the current test made.
// Header-only, for suites that link the engine and the emulator.

#include <atomic>
#include <cstdint>
#include <string>

#include "emulator/ContainerEmulator.h"
#include "engine/GlobalContext.h"
#include "engine/PanelServices.h"
#include "host/ProcessMessageManager.h"
#include "utils/LogSink.h"

namespace testing_support {

class EmulatedPanelServices : public ProcessMessageManager, public PanelServices {
  public:
    // The services of this test program, with the global context built on them the first time.
    static EmulatedPanelServices& install(emulator::ContainerEmulator& host) {
        static EmulatedPanelServices* services = [&host] {
            auto* made = new EmulatedPanelServices();  // lives as long as the global context
            (void)made->ProcessMessageManager::initialize(
                L"<CommandLineArguments><appletID>LobbyPanel_BL</appletID><appletVersion>1.0</appletVersion>"
                L"<appletInstanceID>instance-7</appletInstanceID><appletDIR>/opt/lobby</appletDIR>"
                L"</CommandLineArguments>",
                &host.callbacks());
            orra::setHostLog(host.callbacks().log);
            (void)GlobalContext::getInstance().initialize(*made);
            return made;
        }();
        return *services;
    }

    [[nodiscard]] AppletAddress identity() const override { return {appletID, appletVersion, appletInstanceID}; }
    [[nodiscard]] std::wstring appletFolder() const override { return appletDIR; }
    [[nodiscard]] const CallbackBlock* callbacks() const override { return ProcessMessageManager::callbacks(); }
    using ProcessMessageManager::sendToApplet;
    std::wstring sendToApplet(const std::wstring& targetID, const std::wstring& targetVersion,
                              const std::wstring& name, const std::wstring& payload, Delivery delivery) override {
        return delivery == Delivery::OneWay ? postToApplet(targetID, targetVersion, name, payload)
                                            : sendToApplet(targetID, targetVersion, name, payload);
    }
    bool sendHTMLContentToUI(const std::wstring& content) override {
        (void)postToApplet(L"LobbyPanel_UI", L"1.0", L"htmlContent", content);
        return true;
    }
    void sendShowHeaderBarToUI(int32_t, const std::wstring&) override {}
    [[nodiscard]] int64_t currentServerTimeMs() const override { return serverTimeMs; }
    [[nodiscard]] bool isBadgeShown() const override { return badgeShown; }
    [[nodiscard]] bool isTrayIconBadged() const override { return trayIconBadged; }

    std::atomic<int64_t> serverTimeMs{0};
    std::atomic<bool> badgeShown{false};
    std::atomic<bool> trayIconBadged{false};

  private:
    EmulatedPanelServices() = default;
};

}  // namespace testing_support
