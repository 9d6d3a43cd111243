#pragma once

// The processor of the test program on the emulator's host, with the global context's notifications manager
// filled through the tests' own family. Each test starts with an empty manager and every badge flag clear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/ContainerEmulator.h"
#include "engine/GlobalContext.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/LoadedPanel.h"
#include "support/SentRoute.h"
#include "support/TestNotificationFamily.h"

namespace testing_support {

class NotificationPanelFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestNotificationFamily();
        ASSERT_EQ(processor().initialize(kStartupXml, &host.callbacks()), 1);
        processor().uiQuit = false;
        (void)context().stopWorkerThread(true);
        for (std::atomic<bool>* flag : {&processor().serverNotificationShown, &processor().badgeShown,
                                        &processor().trayIconBadged, &processor().isPanelVisible,
                                        &context().lobbyPanelBadging})
            *flag = false;
        host.setReply(L"", L"IsOnline", L"true");
        setUpSends = host.sentMessages().size();
    }
    void TearDown() override { (void)context().stopWorkerThread(true); }

    [[nodiscard]] static LobbyAppBLMessageProcessor& processor() { return LobbyAppBLMessageProcessor::getInstance(); }
    [[nodiscard]] static GlobalContext& context() { return GlobalContext::getInstance(); }

    [[nodiscard]] static std::wstring replyOf(const HandlerResult& result) {
        return result.rawText != nullptr ? result.rawText : result.text;
    }
    static bool file(const Envelope& envelope) {
        std::wstring text = envelope.text();
        return context().notificationsManager.parseNotification(text, 2);
    }
    [[nodiscard]] static std::shared_ptr<NotificationBase> object(const std::wstring& id) {
        NotificationsManager::Access locked = context().notificationsManager.access();
        return locked.lookupIdInCategoryMaps(id);
    }

    // Sent since the set-up: all, by name, and the notification client's requests by their action.
    [[nodiscard]] std::vector<emulator::SentMessage> sentSinceSetUp() const { return sentAfter(host, setUpSends); }
    [[nodiscard]] std::vector<std::wstring> payloadsNamed(const std::wstring& name) const {
        std::vector<std::wstring> payloads;
        for (const emulator::SentMessage& sent : sentSinceSetUp()) {
            if (sent.name == name)
                payloads.push_back(sent.payload);
        }
        return payloads;
    }
    [[nodiscard]] std::vector<std::wstring> serviceRequests(const std::wstring& action) const {
        std::vector<std::wstring> requests;
        for (const std::wstring& payload : payloadsNamed(L"qslc.notifications")) {
            if (textsOf(payload, L"/NEMessage/@action") == std::vector<std::wstring>{action})
                requests.push_back(payload);
        }
        return requests;
    }

    emulator::ContainerEmulator host;
    size_t setUpSends = 0;
};

}  // namespace testing_support
