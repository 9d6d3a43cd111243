#pragma once

// The engine's tests share the process's one global context. It is built once, on a stand-in for the
// processor whose sends go through the emulator's host functions; those reach whichever emulator the
// running test made, so every test sees only its own messages. Each test starts from a stopped context.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "emulator/ContainerEmulator.h"
#include "engine/GlobalContext.h"
#include "engine/PanelServices.h"
#include "host/ProcessMessageManager.h"
#include "support/SentRoute.h"
#include "utils/LogSink.h"

namespace testing_support {

class StandInPanel : public PanelServices {
  public:
    [[nodiscard]] AppletAddress identity() const override {
        return {manager.appletID, manager.appletVersion, manager.appletInstanceID};
    }
    [[nodiscard]] std::wstring appletFolder() const override { return manager.appletDIR; }
    [[nodiscard]] const CallbackBlock* callbacks() const override { return manager.callbacks(); }
    std::wstring sendToApplet(const std::wstring& targetID, const std::wstring& targetVersion,
                              const std::wstring& name, const std::wstring& payload, Delivery delivery) override {
        return delivery == Delivery::OneWay ? manager.postToApplet(targetID, targetVersion, name, payload)
                                            : manager.sendToApplet(targetID, targetVersion, name, payload);
    }
    bool sendHTMLContentToUI(const std::wstring& content) override {
        std::function<void()> hook;
        {
            std::lock_guard guard(lock);
            htmlContents.push_back(content);
            hook = onHtmlContent;
        }
        if (hook)
            hook();
        return true;
    }
    void sendShowHeaderBarToUI(int32_t headerKind, const std::wstring& headerText) override {
        std::lock_guard guard(lock);
        headerBars.emplace_back(headerKind, headerText);
    }
    [[nodiscard]] int64_t currentServerTimeMs() const override { return clockMs.load(); }

    ProcessMessageManager manager;
    std::atomic<int64_t> clockMs{0};  // the service's clock; a test that moves it puts it back to 0
    std::mutex lock;
    std::vector<std::wstring> htmlContents;  // guarded by lock
    std::function<void()> onHtmlContent;     // guarded by lock; runs on the sending thread, as a host's send
    std::vector<std::pair<int32_t, std::wstring>> headerBars;  // guarded by lock
};

inline StandInPanel& standInPanel() {
    static StandInPanel panel;
    return panel;
}

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::once_flag built;
        std::call_once(built, [this] {
            (void)standInPanel().manager.initialize(
                L"<CommandLineArguments><appletID>LobbyPanel_BL</appletID><appletVersion>1.0</appletVersion>"
                L"<appletInstanceID>instance-3</appletInstanceID><appletDIR>/opt/lobby</appletDIR>"
                L"</CommandLineArguments>",
                &host.callbacks());
            // The exports keep the host's log function; here the stand-in does.
            orra::setHostLog(host.callbacks().log);
            (void)context().initialize(standInPanel());
        });
        (void)context().stopWorkerThread(true);
        context().allowedUrlPatterns.set({});
        // The test that builds the context sees its requests; the others start with none.
        setUpSends = host.sentMessages().size();
    }

    [[nodiscard]] static GlobalContext& context() { return GlobalContext::getInstance(); }

    // What the library sent since the set-up, all or by name.
    [[nodiscard]] std::vector<emulator::SentMessage> sentSinceSetUp() const {
        return testing_support::sentAfter(host, setUpSends);
    }
    [[nodiscard]] std::vector<emulator::SentMessage> sentNamed(const std::wstring& name) const {
        std::vector<emulator::SentMessage> named;
        for (const emulator::SentMessage& sent : sentSinceSetUp()) {
            if (sent.name == name) named.push_back(sent);
        }
        return named;
    }

    emulator::ContainerEmulator host;
    size_t setUpSends = 0;
};

}  // namespace testing_support
