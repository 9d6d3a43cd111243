// The portfolio family through the built library's exports, with the emulator as the container: live
// invitations and timeline items reach the panel and the tray, and clicks that stay off the network reach
// the container and the UI. (Accepting probes the network first; the panel suite covers it with a local
// server.)

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/SentRoute.h"

#include "notifications/collab/CollabFixtures.h"
#include "notifications/collab/PortfolyTestSupport.h"

namespace {

using namespace testing_support;

class PortfolyThroughExportsTest : public CollabExportsFixture {
  protected:
    PortfolyThroughExportsTest() : CollabExportsFixture(L"https://portfoly.example") {}

    [[nodiscard]] std::wstring liveData(
        std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> items,
        const std::wstring& payload = fullPortfolyPayload()) const {
        const std::wstring timestamp = std::to_wstring(NotificationService::nowMs() - 60000);
        std::wstring data = L"<notifications>";
        for (const auto& [id, subType] : items) data += portfolyEnvelope(subType, payload, id, timestamp);
        return data + L"</notifications>";
    }
};

TEST_F(PortfolyThroughExportsTest, ThreeInvitationsShowOneGroupedToastThatOpensTheUpdatesSection) {
    size_t mark = host.sentCount();
    EXPECT_EQ(deliver(L"qslc.lobby.BL.Notifications.Updates.Data",
                      liveData({{L"inv-1", L"invitation.coown.collection"},
                                {L"inv-2", L"invitation.coown.project"},
                                {L"inv-3", L"invitation.feedback.circle"}}),
                      L"QNSClient_CoreExt"),
              L"Success");
    const auto tray = waitFor(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", mark);
    ASSERT_TRUE(tray);
    EXPECT_EQ(textOf(tray->payload, L"/TrayNotificationData/message"), L"You have 3 new invitations");
    EXPECT_EQ(textOf(tray->payload, L"/TrayNotificationData/title"), L"New Invitations on Portfoly");

    mark = host.sentCount();
    EXPECT_EQ(
        deliver(L"updateRequestViewAction",
                L"<actionMessage><id>inv-1</id><itemIndex>2</itemIndex></actionMessage>", L"LobbyPanel_UI"),
        L"Success");
    const auto jump = waitFor(L"K5Container_BL", L"OpenQIDJumpURL", mark);
    ASSERT_TRUE(jump);
    EXPECT_EQ(textOf(jump->payload, L"/JumpUrlData/redirectURI"), L"https://portfoly.example/logos");

    mark = host.sentCount();
    EXPECT_EQ(deliver(L"updateRequestViewOSTrayAction", trayClickMessage(L"inv-3"),
                      L"TrayNotificationManager_CoreExt"),
              L"Success");
    EXPECT_TRUE(waitFor(L"LobbyPanel_UI", L"MSG_WILL_SHOW_UR", mark));
}

TEST_F(PortfolyThroughExportsTest, TimelineToastsSwitchToTheTimelineAndAnAppreciationWithoutAProjectFails) {
    size_t mark = host.sentCount();
    EXPECT_EQ(deliver(L"qslc.lobby.BL.Notifications.Timeline.Data",
                      liveData({{L"c-1", L"notification.project.comment"},
                                {L"c-2", L"notification.project.comment"}}),
                      L"QNSClient_CoreExt"),
              L"Success");
    const auto grouped = waitFor(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", mark);
    ASSERT_TRUE(grouped);
    EXPECT_EQ(textOf(grouped->payload, L"/TrayNotificationData/message"),
              L"You have 2 new comments on your work");

    mark = host.sentCount();
    EXPECT_EQ(
        deliver(L"timelineViewOSTrayAction", trayClickMessage(L"c-1"), L"TrayNotificationManager_CoreExt"),
        L"Success");
    EXPECT_TRUE(waitFor(L"LobbyPanel_UI", L"SwitchToLobbyPanel", mark));

    mark = host.sentCount();
    EXPECT_EQ(deliver(L"qslc.lobby.BL.Notifications.Timeline.Data",
                      liveData({{L"a-1", L"notification.project.appreciated"}}, jsonObject({portfolyUser()})),
                      L"QNSClient_CoreExt"),
              L"Success");
    ASSERT_TRUE(waitFor(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", mark));
    mark = host.sentCount();
    EXPECT_EQ(
        deliver(L"timelineViewOSTrayAction", trayClickMessage(L"a-1"), L"TrayNotificationManager_CoreExt"),
        L"Failure");
    EXPECT_TRUE(sentNamedAfter(host, mark, L"SwitchToLobbyPanel").empty());
}

}  // namespace
