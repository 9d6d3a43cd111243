#pragma once

// Fixtures of the collaboration suites that drive a family end to end: the panel processor of the test
// program on the emulator's host (with a local server as the network probe), the built library through its
// exports, and recording services on the real manager's lock.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "emulator/ContainerEmulator.h"
#include "engine/GlobalContext.h"
#include "engine/InvitationActions.h"
#include "engine/NotificationsManager.h"
#include "notifications/collab/CollabRegistration.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "processor/NotificationService.h"
#include "support/LoadedPanel.h"
#include "support/TestHttpServer.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace testing_support {

// Recording services (any of the suites' stand-ins) whose store lock is the real manager's.
template <class Recording>
class ManagerLockedServices : public Recording {
  public:
    explicit ManagerLockedServices(NotificationsManager& manager) : manager_(manager) {}
    void underStoreLock(const std::function<void()>& work) override {
        NotificationsManager::Access locked = manager_.access();
        work();
    }

  private:
    NotificationsManager& manager_;
};

// Waits until a message to that target and of that name is sent from the `skip`th sent message on.
inline std::optional<emulator::SentMessage> waitForSent(emulator::ContainerEmulator& host,
                                                        const std::wstring& target, const std::wstring& name,
                                                        size_t skip) {
    return host.waitForSent(
        [&](const emulator::SentMessage& sent) { return sent.targetID == target && sent.name == name; },
        std::chrono::seconds(5), skip);
}

// The panel processor of the test program on the emulator's host, its worker running, the allow-list
// holding `allowedPattern`, the container answering `token` as the user's, and the network probed at a
// local server.
class CollabPanelFixture : public ::testing::Test {
  protected:
    CollabPanelFixture(std::wstring allowedPattern, std::wstring token)
        : allowedPattern_(std::move(allowedPattern)), token_(std::move(token)) {}

    void SetUp() override {
        registerCollaborationNotifications();
        probe.routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("up", "text/plain");
        });
        ASSERT_TRUE(probe.start());
        orra::setHostLog(host.callbacks().log);  // the exports would keep it
        ASSERT_EQ(processor().initialize(kStartupXml, &host.callbacks()), 1);
        processor().uiQuit = false;
        (void)context().stopWorkerThread(true);
        context().allowedUrlPatterns.set({allowedPattern_});
        const std::wstring probeAddress = StringUtils::fromUTF8(probe.url("/"));
        setReachabilityCheckAddresses({probeAddress, probeAddress});
        host.setReply(L"K5Container_BL", L"GetUserProfileXml",
                      L"<profileData><AccessToken>" + token_ + L"</AccessToken></profileData>");
        host.setReply(L"K5Container_BL", L"OpenQIDJumpURL", L"0");
        host.setReply(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", L"true");
        ASSERT_TRUE(context().startWorkerThread());
    }
    void TearDown() override {
        (void)context().stopWorkerThread(true);
        setReachabilityCheckAddresses({});
    }

    [[nodiscard]] static LobbyAppBLMessageProcessor& processor() {
        return LobbyAppBLMessageProcessor::getInstance();
    }
    [[nodiscard]] static GlobalContext& context() { return GlobalContext::getInstance(); }
    [[nodiscard]] static std::wstring reply(const HandlerResult& result) {
        return result.rawText != nullptr ? result.rawText : result.text;
    }
    [[nodiscard]] std::optional<emulator::SentMessage> waitFor(const std::wstring& target,
                                                               const std::wstring& name, size_t skip) {
        return waitForSent(host, target, name, skip);
    }

    emulator::ContainerEmulator host;
    TestHttpServer probe;

  private:
    std::wstring allowedPattern_;
    std::wstring token_;
};

// The built library through its exports, started and signed in with `allowedPattern` on the allow-list.
class CollabExportsFixture : public LoadedPanel {
  protected:
    explicit CollabExportsFixture(std::wstring allowedPattern) : allowedPattern_(std::move(allowedPattern)) {}

    void SetUp() override {
        LoadedPanel::SetUp();
        host.setReply(L"K5Container_BL", L"OpenQIDJumpURL", L"0");
        host.setReply(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", L"true");
        start();
        ASSERT_EQ(deliver(L"UserContextData",
                          L"<feature-response><feature-entry "
                          L"id=\"com.quillon.orra.qsl.v1.collaboration.whitelisted.urls\" "
                          L"state=\"ENABLED\"><data>" +
                              allowedPattern_ + L"</data></feature-entry></feature-response>",
                          L"K5Container_BL"),
                  L"Success");
        service.signIn();
    }
    void TearDown() override {
        (void)host.finalize(L"");
        LoadedPanel::TearDown();
    }

    [[nodiscard]] std::optional<emulator::SentMessage> waitFor(const std::wstring& target,
                                                               const std::wstring& name, size_t skip) {
        return waitForSent(host, target, name, skip);
    }
    [[nodiscard]] std::wstring deliver(const std::wstring& name, const std::wstring& payload,
                                       const wchar_t* from) {
        emulator::Delivery delivery = message(name, payload);
        delivery.sourceID = from;
        return host.deliver(delivery).text;
    }

    NotificationService service{host};

  private:
    std::wstring allowedPattern_;
};

// A toast's click message for the notification of that id.
inline std::wstring trayClickMessage(const std::wstring& id) {
    return L"<data><actionMessage><id>" + id + L"</id></actionMessage><context></context></data>";
}

}  // namespace testing_support
