// Showing and hiding the panel: the badge in the UI, the container's icon and the service's badge count.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "NotificationPanelFixture.h"
#include "platform/HttpClient.h"
#include "support/SentAnalyticsEvents.h"
#include "support/TestCertificates.h"
#include "support/TestHttpServer.h"

namespace {

using testing_support::textsOf;

// Drives ShowView and setBadgeState on the shared processor and compares the badge messages, the
// icon change and the visit event that reach the host. The flags behind them live in singletons,
// so each test sets those it depends on, and a test that turns badging on turns it off again.
class PanelVisibilityTest : public testing_support::NotificationPanelFixture {};

TEST_F(PanelVisibilityTest, AnythingButOneIsTheHiddenBranch) {
    // Only the text 1 means visible: 0, the word true, empty text and broken XML all hide the
    // panel, and all are answered with Success.
    for (const wchar_t* payload : {L"<data><isvisible>0</isvisible></data>", L"<data><isvisible>true</isvisible></data>",
                                   L"", L"not xml"}) {
        (void)context().notificationsManager.stop(true);
        // Set to true in each round, so that finding it false afterwards proves that this payload
        // did it.
        processor().isPanelVisible = true;
        ASSERT_TRUE(file({.id = L"new"}));
        EXPECT_EQ(replyOf(processor().ShowView(payload)), L"Success");
        EXPECT_FALSE(processor().isPanelVisible) << testing::PrintToString(std::wstring(payload));
        // Hiding the panel marks the notification as read. The stop at the top of the loop lets
        // the same id be filed anew for the next payload.
        EXPECT_EQ(object(L"new")->getState(), L"READ") << testing::PrintToString(std::wstring(payload));
    }
    for (const testing_support::SentAnalyticsEvent& event : testing_support::analyticsEventsSent(host))
        EXPECT_NE(event.code, L"QSLC_LOBBY_VISIT");
}

TEST_F(PanelVisibilityTest, ShowingClearsTheBadgeAndTheIconAndPostsTheVisit) {
    ASSERT_TRUE(file({.id = L"server"}));  // a server notification is on the timeline
    // Starts from a badged icon, since the icon change expected below is the clearing of that
    // badge.
    processor().trayIconBadged = true;
    // Moves the mark past the filing above, so only what ShowView sends is counted.
    setUpSends = host.sentMessages().size();
    EXPECT_EQ(replyOf(processor().ShowView(L"<data><isvisible>1</isvisible></data>")), L"Success");
    EXPECT_TRUE(processor().isPanelVisible);
    EXPECT_FALSE(processor().trayIconBadged);
    EXPECT_EQ(payloadsNamed(L"SET_PIN_STATUS"), std::vector<std::wstring>{L"<htmlData><showBadge>FALSE</showBadge></htmlData>"});
    EXPECT_EQ(payloadsNamed(L"ChangeNotificationIcon").size(), 1u);
    const auto events = testing_support::analyticsEventsSent(host);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().code, L"QSLC_LOBBY_VISIT");
    // The one notification filed above gives Notifications_Count 1 and New_Notifications true.
    EXPECT_EQ(events.front().params, (testing_support::EventParams{{L"State", L"WITHOUT_BADGING"},
                                                                   {L"Badging_Enabled", L"false"},
                                                                   {L"New_Notifications", L"true"},
                                                                   {L"Notifications_Count", L"1"}}));
}

TEST_F(PanelVisibilityTest, TheBadgeWaitsForAServerNotificationAndFollowsTheFeature) {
    processor().setBadgeState(true, false);
    EXPECT_TRUE(payloadsNamed(L"SET_PIN_STATUS").empty()) << "no server notification yet";
    // One row per state of the badging feature: the text expected in showBadge and the value
    // badgeShown must have afterwards.
    struct Case {
        bool badging;
        const wchar_t* sent;
        bool shown;
    };
    for (const Case& test : {Case{false, L"FALSE", false}, Case{true, L"TRUE", true}}) {
        // Both flags are set again in each round, so the second row does not depend on what the
        // first left behind.
        processor().badgeShown = false;
        processor().serverNotificationShown = true;
        context().lobbyPanelBadging = test.badging;
        setUpSends = host.sentMessages().size();
        // Asks for the badge in both rows. With badging off the UI is still told, but it gets
        // FALSE and badgeShown stays false.
        processor().setBadgeState(true, false);
        EXPECT_EQ(textsOf(payloadsNamed(L"SET_PIN_STATUS").at(0), L"//showBadge"), std::vector<std::wstring>{test.sent});
        EXPECT_EQ(processor().badgeShown, test.shown);
    }
    // The context outlives this test, so the feature is switched off for the next one.
    context().lobbyPanelBadging = false;
}

TEST_F(PanelVisibilityTest, TheFirstServerNotificationSendsAShownBadgeAgain) {
    context().lobbyPanelBadging = true;
    processor().badgeShown = true;
    // A notification of LOCAL origin does not count as one from the server, so the badge is not
    // sent again.
    ASSERT_TRUE(file({.id = L"local", .origin = L"LOCAL"}));
    EXPECT_TRUE(payloadsNamed(L"SET_PIN_STATUS").empty());
    ASSERT_TRUE(file({.id = L"server-1"}));
    ASSERT_TRUE(file({.id = L"server-2"}));
    // Two server notifications but a single message: only the first of them repeats the badge.
    EXPECT_EQ(payloadsNamed(L"SET_PIN_STATUS"), std::vector<std::wstring>{L"<htmlData><showBadge>TRUE</showBadge></htmlData>"});
    context().lobbyPanelBadging = false;
}

// A notification service on the test host's port 443 that records the one badge request it gets.
class BadgeCountTest : public testing_support::NotificationPanelFixture {
  protected:
    void SetUp() override {
        NotificationPanelFixture::SetUp();
        ASSERT_TRUE(certificates.valid());
        server = std::make_unique<testing_support::TestHttpServer>(certificates);
        server->routes().Put("/qns/v2/notifications/count", [this](const httplib::Request& request, httplib::Response&) {
            // The handler runs on a thread of the server, so it writes the fields under the lock
            // that the test takes before reading them.
            std::lock_guard guard(lock);
            headers = {request.get_header_value("x-quillon-app-id"), request.get_header_value("x-user-token"),
                       request.get_header_value("Content-Type")};
            body = request.body;
            ++requests;
            // Signalled after requests was raised, since that is the condition the test waits for.
            arrived.notify_all();
        });
        ASSERT_TRUE(server->start());
        // Sends connections meant for the test host's port 443 to the local server's own port, so
        // a test can use a plain https address without a port number.
        platform::HttpClient::setConnectRoutes(
            {std::string(testing_support::kTestServerHost) + ":443:127.0.0.1:" + std::to_string(server->port())});
        setenv("LOBBY_CA_BUNDLE", certificates.rootPath().c_str(), 1);
        // The token in this reply is the one expected behind Bearer in the request's header.
        host.setReply(L"K5Container_BL", L"GetUserProfileXml",
                      L"<profileData><AccessToken>token-7</AccessToken></profileData>");
        context().userId.set(L"user-9");
        context().lobbyPanelBadging = true;
    }
    void TearDown() override {
        (void)context().stopWorkerThread(true);  // joins the pool before the server goes
        platform::HttpClient::setConnectRoutes({});
        // The processor is shared by the whole test program, so the address the tests changed is
        // put back.
        processor().notificationServerURL.set(L"https://notifications.skyloft.quillon.com");
        context().lobbyPanelBadging = false;
        NotificationPanelFixture::TearDown();
    }

    testing_support::TestCertificates certificates;
    std::unique_ptr<testing_support::TestHttpServer> server;
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> headers;  // guarded by lock
    std::string body;                  // guarded by lock
    int requests = 0;                  // guarded by lock
};

TEST_F(BadgeCountTest, ShowingABadgedPanelPutsTheCountWithItsThreeHeadersOnAPoolThread) {
    processor().notificationServerURL.set(L"https://lobby.test");
    processor().badgeShown = true;
    EXPECT_EQ(replyOf(processor().ShowView(L"<data><isvisible>1</isvisible></data>")), L"Success");
    // The wait gives up the lock while it sleeps and holds it again on return, so headers and body
    // are read under it. Since the condition looks at requests, an answer that came before the
    // wait is not missed; the 60 seconds are only an upper limit.
    std::unique_lock guard(lock);
    ASSERT_TRUE(arrived.wait_for(guard, std::chrono::seconds(60), [this] { return requests > 0; }));
    EXPECT_EQ(headers, (std::vector<std::string>{"SkyloftDesktop4", "Bearer token-7", "application/json"}));
    EXPECT_EQ(body, "{\"user-id\":\"user-9\"}\n");
}

TEST_F(BadgeCountTest, NoTokenGoesToANotificationServerInTheClear) {
    processor().notificationServerURL.set(L"http://lobby.test");
    processor().clearBadgeOnServer();
    // With no job manager there is no pool thread that could send something later, so the count of
    // requests can be checked at once without waiting.
    EXPECT_FALSE(context().jobManager()) << "nothing was queued";
    // The profile, which holds the token, is not even asked for when the address is plain http.
    EXPECT_TRUE(payloadsNamed(L"GetUserProfileXml").empty());
    std::lock_guard guard(lock);
    EXPECT_EQ(requests, 0);
}

}  // namespace
