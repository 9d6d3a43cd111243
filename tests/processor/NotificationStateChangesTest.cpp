// State and pin changes: what reaches the notification client, what the UI is told, and the badge.

#include <gtest/gtest.h>

#include "NotificationPanelFixture.h"
#include "support/SentAnalyticsEvents.h"

namespace {

using testing_support::Envelope;
using testing_support::textsOf;

class NotificationStateChangesTest : public testing_support::NotificationPanelFixture {};

TEST_F(NotificationStateChangesTest, HidingThePanelMarksEveryNewItemReadInOneMessagePerAudience) {
    ASSERT_TRUE(file({.id = L"server-1"}));
    ASSERT_TRUE(file({.id = L"server-2"}));
    ASSERT_TRUE(file({.id = L"local", .origin = L"LOCAL"}));
    Envelope read{.id = L"read"};
    read.state = L"READ";
    ASSERT_TRUE(file(read));

    EXPECT_EQ(replyOf(processor().ShowView(L"<data><isvisible>0</isvisible></data>")), L"Success");
    const auto uiStates = payloadsNamed(L"UPDATE_STATE");
    ASSERT_EQ(uiStates.size(), 1u);
    EXPECT_EQ(textsOf(uiStates.front(), L"//Notification/id"),
              (std::vector<std::wstring>{L"local", L"server-1", L"server-2"}));
    EXPECT_EQ(textsOf(uiStates.front(), L"//Notification/state"), std::vector<std::wstring>(3, L"READ"));
    const auto server = serviceRequests(L"UpdateServerNotifications");
    ASSERT_EQ(server.size(), 1u);
    EXPECT_EQ(textsOf(server.front(), L"//notification/notification-id"),
              (std::vector<std::wstring>{L"server-1", L"server-2"}));
    const auto local = serviceRequests(L"UpdateNotifications");
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(textsOf(local.front(), L"//notification/notification-id"), std::vector<std::wstring>{L"local"});
    EXPECT_TRUE(context().notificationsManager.access().newNotifications().empty());
    EXPECT_EQ(object(L"server-1")->getState(), L"READ");
}

TEST_F(NotificationStateChangesTest, UnpinningANewServerItemReadsItAndTellsBoth) {
    context().pinnedNotificationsFeature = true;
    ASSERT_TRUE(file({.id = L"a&b", .pinned = true}));
    EXPECT_EQ(replyOf(processor().changePinState(L"<actionMessage><id>a&amp;b</id></actionMessage>")), L"Success");
    context().pinnedNotificationsFeature = false;

    const auto pins = payloadsNamed(L"UPDATE_PIN_STATE");
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(textsOf(pins.front(), L"//Notification/id"), std::vector<std::wstring>{L"a&b"});
    EXPECT_EQ(textsOf(pins.front(), L"//Notification/isPinned"), std::vector<std::wstring>{L"false"});
    EXPECT_EQ(textsOf(pins.front(), L"//Notification/state"), std::vector<std::wstring>{L"READ"});
    const auto requests = serviceRequests(L"UpdateServerNotification");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(textsOf(requests.front(), L"/NEMessage/notification/state"), std::vector<std::wstring>{L"READ"});
    EXPECT_EQ(textsOf(requests.front(), L"//metadata/entry/@key-name"), std::vector<std::wstring>{L"pinned"});
    EXPECT_EQ(textsOf(requests.front(), L"//metadata/entry/@key-value"), std::vector<std::wstring>{L"false"});
    EXPECT_EQ(textsOf(requests.front(), L"/NEMessage/requestor-namespace"),
              std::vector<std::wstring>{L"qslc.lobby.BL.notifications.Pinned.State.Update"});
    EXPECT_FALSE(object(L"a&b")->getIsPinned());
    ASSERT_EQ(testing_support::analyticsEventsSent(host).size(), 1u);
}

TEST_F(NotificationStateChangesTest, UnpinningALocalItemOnlyClearsTheFlagAndPostsTheEvent) {
    ASSERT_TRUE(file({.id = L"local", .origin = L"LOCAL", .pinned = true}));
    EXPECT_EQ(replyOf(processor().changePinState(L"<actionMessage><id>local</id></actionMessage>")), L"Success");
    EXPECT_FALSE(object(L"local")->getIsPinned());
    EXPECT_TRUE(payloadsNamed(L"UPDATE_PIN_STATE").empty());
    EXPECT_TRUE(payloadsNamed(L"qslc.notifications").empty());
    EXPECT_EQ(testing_support::analyticsEventsSent(host).size(), 1u);
    // Unknown and unpinned ids are no error.
    EXPECT_EQ(replyOf(processor().changePinState(L"<actionMessage><id>nobody</id></actionMessage>")), L"Success");
    EXPECT_EQ(replyOf(processor().changePinState(L"<actionMessage/>")), L"Failure");
}

TEST_F(NotificationStateChangesTest, ChangingAPinOfflineShowsTheAlertAndSendsNothing) {
    host.setReply(L"", L"IsOnline", L"false");
    ASSERT_TRUE(file({.id = L"pinned", .pinned = true}));
    EXPECT_EQ(replyOf(processor().changePinState(L"<actionMessage><id>pinned</id></actionMessage>")), L"Failure");
    const auto alerts = payloadsNamed(L"ShowAlert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts.front().find(L"LOBBY_NO_NETWORK_ERROR"), std::wstring::npos) << alerts.front();
    EXPECT_TRUE(payloadsNamed(L"qslc.notifications").empty());
    EXPECT_TRUE(object(L"pinned")->getIsPinned());
}

TEST_F(NotificationStateChangesTest, AStateFromTheUIIsStoredOnlyWhenItIsOneOfTheFive) {
    std::wstring invitation = Envelope{.id = L"invite", .type = L"com.quillon.portfoly.v1",
                                       .subType = L"invitation.feedback.circle"}
                                  .text();
    ASSERT_TRUE(context().notificationsManager.parseNotification(invitation, 2));
    EXPECT_EQ(replyOf(processor().ChangeNotificationState(L"<data><id>invite</id><state>DELETED</state></data>")),
              L"Failure");
    EXPECT_EQ(object(L"invite")->getState(), L"NEW");
    EXPECT_TRUE(payloadsNamed(L"ShowHeaderBar").empty());
    EXPECT_EQ(replyOf(processor().ChangeNotificationState(L"<data><id>invite</id><state>COMPLETE</state></data>")),
              L"Success");
    EXPECT_EQ(object(L"invite")->getState(), L"COMPLETE");
    const auto headers = payloadsNamed(L"ShowHeaderBar");
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(textsOf(headers.front(), L"//headerColor"), std::vector<std::wstring>{L"1"});
    EXPECT_EQ(payloadsNamed(L"UpdateDock"),
              std::vector<std::wstring>{L"<Dock><showCount>false</showCount><count>0</count></Dock>"});
}

TEST_F(NotificationStateChangesTest, ReadingTheLastNewServerItemFromTheTrayClearsTheBadge) {
    ASSERT_TRUE(file({.id = L"server"}));
    ASSERT_TRUE(file({.id = L"local", .origin = L"LOCAL"}));
    processor().trayIconBadged = true;
    ASSERT_TRUE(context().notificationsManager.takeActionOnOSTrayItem(L"<actionMessage><id>server</id></actionMessage>"));
    EXPECT_FALSE(processor().trayIconBadged);
    const auto icons = payloadsNamed(L"ChangeNotificationIcon");
    ASSERT_FALSE(icons.empty());
    EXPECT_EQ(serviceRequests(L"UpdateServerNotification").size(), 1u);
    EXPECT_EQ(payloadsNamed(L"UPDATE_STATE").size(), 1u);
    // Reading it again changes nothing at the service but still mirrors the state.
    ASSERT_TRUE(context().notificationsManager.takeActionOnOSTrayItem(L"<actionMessage><id>server</id></actionMessage>"));
    EXPECT_EQ(serviceRequests(L"UpdateServerNotification").size(), 1u);
    EXPECT_EQ(payloadsNamed(L"UPDATE_STATE").size(), 2u);
}

}  // namespace
