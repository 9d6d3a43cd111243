// The team-project family through the built library's exports, with the emulator as the container: live
// data reaches the panel and the tray, and clicks that stay off the network reach the container and the UI.
// (Accepting probes the network first; the panel processor's own suite covers it with a local server.)

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "processor/NotificationService.h"
#include "support/LoadedPanel.h"

#include "notifications/collab/CollabTestSupport.h"

namespace {

using namespace testing_support;

// Adds two moves to the loaded panel: posting a message in the name of a chosen container part,
// and waiting for one that went out in return.
class YonderThroughExportsTest : public LoadedPanel {
  protected:
    // The session ends first and the base class undoes its own set-up afterwards; the result of
    // finalize plays no part in the test.
    void TearDown() override {
        (void)host.finalize(L"");
        LoadedPanel::TearDown();
    }

    // Blocks for up to five seconds until a sent message matches both target and name. The skip
    // value is a sentCount() taken earlier, so an older message of the same name cannot satisfy
    // the wait. An empty optional means that none came in time.
    [[nodiscard]] std::optional<emulator::SentMessage> waitFor(const std::wstring& target, const std::wstring& name,
                                                               size_t skip) {
        return host.waitForSent(
            [&](const emulator::SentMessage& sent) { return sent.targetID == target && sent.name == name; },
            std::chrono::seconds(5), skip);
    }
    // The returned text is the reply to the delivery, which the test compares with Success or
    // Failure.
    [[nodiscard]] std::wstring deliver(const std::wstring& name, const std::wstring& payload, const wchar_t* from) {
        emulator::Delivery delivery = message(name, payload);
        delivery.sourceID = from;
        return host.deliver(delivery).text;
    }

    NotificationService service{host};
};

TEST_F(YonderThroughExportsTest, AnInvitationReachesThePanelAndTheTrayAndItsClicksTheContainer) {
    // The replies are set before start(), so that a call made during start-up already finds its
    // answer.
    host.setReply(L"K5Container_BL", L"OpenQIDJumpURL", L"0");
    host.setReply(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", L"true");
    start();
    EXPECT_EQ(deliver(L"UserContextData",
                      L"<feature-response><feature-entry id=\"com.quillon.orra.qsl.v1.collaboration.whitelisted.urls\" "
                      L"state=\"ENABLED\"><data>https://team.example</data></feature-entry></feature-response>",
                      L"K5Container_BL"),
              L"Success");
    service.signIn();

    EnvelopeText invitation;
    invitation.id = L"inv-7";
    // Stamped 60000 ms, one minute, before the service's own clock: recent, but not in the future.
    invitation.timestamp = std::to_wstring(NotificationService::nowMs() - 60000);
    invitation.payload = invitationPayload();
    // Taken before the delivery, so that messages sent while it is still being handled count as
    // new.
    size_t mark = host.sentCount();
    EXPECT_EQ(deliver(L"qslc.lobby.BL.Notifications.Updates.Data", L"<notifications>" + invitation.text() + L"</notifications>",
                      L"QNSClient_CoreExt"),
              L"Success");
    const auto shown = waitFor(L"LobbyPanel_UI", L"UpdateNotification", mark);
    ASSERT_TRUE(shown);
    EXPECT_EQ(textOf(shown->payload, L"/htmlData/Notifications/Notification/msgHTML"),
              L"<a id=\"3\">Ann Lee</a> has invited you to the team project <b>Plans</b>");
    const auto tray = waitFor(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", mark);
    ASSERT_TRUE(tray);
    EXPECT_EQ(textOf(tray->payload, L"/TrayNotificationData/title"), L"Team Project Invitation");
    // The tray text carries the same sentence as the panel, without the markup.
    EXPECT_EQ(textOf(tray->payload, L"/TrayNotificationData/message"), L"Ann Lee has invited you to the team project Plans");

    mark = host.sentCount();
    // Item index 3 names the link with id 3 in the panel's HTML above.
    EXPECT_EQ(deliver(L"updateRequestViewAction", L"<actionMessage><id>inv-7</id><itemIndex>3</itemIndex></actionMessage>",
                      L"LobbyPanel_UI"),
              L"Success");
    const auto jump = waitFor(L"K5Container_BL", L"OpenQIDJumpURL", mark);
    ASSERT_TRUE(jump);
    EXPECT_EQ(textOf(jump->payload, L"/JumpUrlData/redirectURI"), L"https://team.example/u/ann");
    // An index that is not a number is answered with Failure.
    EXPECT_EQ(deliver(L"updateRequestViewAction", L"<actionMessage><id>inv-7</id><itemIndex>abc</itemIndex></actionMessage>",
                      L"LobbyPanel_UI"),
              L"Failure");

    mark = host.sentCount();
    // The tray wraps the action in a data element and gives no item index; this click is answered
    // by a message to the panel, not by a jump.
    EXPECT_EQ(deliver(L"updateRequestViewOSTrayAction",
                      L"<data><actionMessage><id>inv-7</id></actionMessage><context></context></data>", L"TrayNotificationManager_CoreExt"),
              L"Success");
    EXPECT_TRUE(waitFor(L"LobbyPanel_UI", L"MSG_WILL_SHOW_UR", mark));
}

}  // namespace
