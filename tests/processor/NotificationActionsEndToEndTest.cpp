// Clicks on custom notifications, end to end: the built library in the container emulator signs in, loads,
// receives a live custom notification and raises its toast; then the panel's and the tray's clicks go
// through processMessage and the test reads what the container, the UI and the service were sent.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "emulator/ContainerEmulator.h"
#include "support/LoadedPanel.h"
#include "support/SentAnalyticsEvents.h"
#include "support/SentRoute.h"
#include "utils/XMLParser.h"

namespace {

using namespace std::chrono_literals;

// A click carries its link as Base64 text in itemIndex. The two links differ in their host, and
// only this one's host is on the list of allowed addresses that SetUp delivers.
constexpr wchar_t kAllowedLink[] =
    L"aHR0cHM6Ly9hbGxvd2VkLmV4YW1wbGUvcGFnZQ==";                         // https://allowed.example/page
constexpr wchar_t kRefusedLink[] = L"aHR0cHM6Ly9ldmlsLmV4YW1wbGUveA==";  // https://evil.example/x

// SetUp brings the panel to a state with one live item, custom-1, and one expired item,
// custom-gone. Each test then sends clicks and looks only at what the host recorded after mark.
class NotificationActionsEndToEndTest : public testing_support::LoadedPanel {
  protected:
    void SetUp() override {
        LoadedPanel::SetUp();
        // The replies are set before start(), so they are in place for any request made during
        // startup, sign-in and loading.
        host.setReply(L"K5Container_BL", L"OpenQIDJumpURL", L"0");
        host.setReply(L"K5Container_BL", L"GetUserProfileXml",
                      L"<profileData><UserID>u-1</UserID><AccessToken>tok.e2e</AccessToken></profileData>");
        host.setReply(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", L"true");
        start();
        // Delivered before any click, since it names the one allowed address. With it,
        // kAllowedLink opens and kRefusedLink is turned down.
        deliverOk(
            L"UserContextData",
            L"<feature-response><feature-entry id=\"com.quillon.orra.qsl.v1.collaboration.whitelisted.urls\" "
            L"state=\"ENABLED\"><data>https://allowed.example</data></feature-entry></feature-response>");
        deliverOk(L"SignInComplete", L"<signin/>");
        deliverOk(L"onDocumentReady", L"ready");
        // Counted before the delivery, so the waits below also find a message that was sent before
        // they began, and don't match one from the startup.
        const size_t before = host.sentCount();
        deliverLive(
            L"custom-1", L"NEW",
            L"{\"timeline\":{\"content\":\"Hello\",\"SSO\":\"true\"},\"ostray\":{\"message\":\"A toast\","
            L"\"title\":\"News\"}}");
        // The toast may come some time after the delivery has been answered, hence the wait of up
        // to 10 seconds. It must be over before mark is taken, or this toast would show up among a
        // test's own results.
        ASSERT_TRUE(host.waitForMessage(L"ShowTrayNotification", 10s, before))
            << "the live notification's toast";
        deliverLive(L"custom-gone", L"EXPIRED", L"{\"timeline\":{\"content\":\"Old\"}}");
        // The expired item carries no "ostray" part to wait for, so a message to the UI that
        // mentions its id is the sign that it has been handled.
        ASSERT_TRUE(host.waitForSent(
            [](const emulator::SentMessage& sent) {
                return sent.targetID == L"LobbyPanel_UI" &&
                       sent.payload.find(L"custom-gone") != std::wstring::npos;
            },
            10s, before));
        // Taken last, so that everything sent during the preparation is left out of
        // sentSinceMark() and sentNamed().
        mark = host.sentCount();
    }

    void TearDown() override {
        (void)host.finalize(L"done");
        LoadedPanel::TearDown();
    }

    // Delivers a message as if from the container and expects "Success". A failed ASSERT ends only
    // this helper; the failure is recorded and the caller goes on.
    void deliverOk(const std::wstring& name, const std::wstring& payload) {
        emulator::Delivery delivery = message(name, payload);
        delivery.sourceID = L"K5Container_BL";
        ASSERT_EQ(host.deliver(delivery).text, L"Success") << testing::PrintToString(name);
    }

    // Wraps one notification in a list and delivers it as if from QNSClient_CoreExt. The payload
    // is JSON text inside an XML element, so the document is built through the parser and not by
    // joining strings.
    void deliverLive(const std::wstring& id, const std::wstring& state, const std::wstring& payload) {
        XMLParser parser;
        XMLElement list;
        XMLElement notification;
        ASSERT_TRUE(parser.initWithXMLString(L"<notifications/>") && parser.getRootNode(list));
        ASSERT_TRUE(parser.addChildToNode(L"notification", L"", list, notification));
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // The timestamp is in milliseconds since the epoch and lies one minute back: a now of
        // 1700000060000 gives 1700000000000. The item is recent, yet not in the future.
        const std::pair<const wchar_t*, std::wstring> fields[] = {
            {L"notification-id", id}, {L"type", L"com.quillon.qslc.generic.v1"},
            {L"sub-type", L"promo"},  {L"state", state},
            {L"origin", L"SERVER"},   {L"timestamp", std::to_wstring(now - 60000)},
            {L"payload", payload},
        };
        for (const auto& [name, text] : fields) ASSERT_TRUE(parser.addChildToNode(name, text, notification));
        std::wstring xml;
        ASSERT_TRUE(parser.getXMLString(xml));
        emulator::Delivery delivery = message(L"qslc.lobby.BL.Notifications.Timeline.Data", xml);
        delivery.sourceID = L"QNSClient_CoreExt";
        ASSERT_EQ(host.deliver(delivery).text, L"Success");
    }

    // Unlike deliverOk, keeps the source that message() sets and hands back the reply, because
    // some clicks are expected to fail.
    [[nodiscard]] std::wstring click(const std::wstring& name, const std::wstring& payload) {
        return host.deliver(message(name, payload)).text;
    }

    [[nodiscard]] std::vector<emulator::SentMessage> sentSinceMark() const {
        return testing_support::sentAfter(host, mark);
    }
    [[nodiscard]] std::vector<emulator::SentMessage> sentNamed(const std::wstring& name) const {
        return testing_support::sentNamedAfter(host, mark, name);
    }
    // Takes its own start index, since mark counts all sent messages while this one counts
    // analytics events only. A test reads it before its click.
    [[nodiscard]] std::vector<std::wstring> eventCodesSinceMark(size_t eventsAtMark) const {
        std::vector<std::wstring> codes;
        const auto events = testing_support::analyticsEventsSent(host);
        for (size_t index = eventsAtMark; index < events.size(); ++index) codes.push_back(events[index].code);
        return codes;
    }

    // Index into the host's sent list. A test with two clicks moves it forward between them to
    // tell their messages apart.
    size_t mark = 0;
};

TEST_F(NotificationActionsEndToEndTest,
       APanelClickOpensAnAllowedLinkThroughSignOnReportsReadAndPostsItsEvents) {
    const size_t events = testing_support::analyticsEventsSent(host).size();
    EXPECT_EQ(click(L"timelineViewAction", std::wstring(L"<actionMessage><id>custom-1</id><itemIndex>") +
                                               kAllowedLink + L"</itemIndex></actionMessage>"),
              L"Success");
    const auto jumps = sentNamed(L"OpenQIDJumpURL");
    ASSERT_EQ(jumps.size(), 1u);
    XMLParser jump;
    ASSERT_TRUE(jump.initWithXMLString(jumps.front().payload));
    std::wstring text;
    EXPECT_TRUE(jump.stringValueForXQuery(L"/JumpUrlData/responseType", text));
    EXPECT_EQ(text, L"token");
    EXPECT_TRUE(jump.stringValueForXQuery(L"/JumpUrlData/redirectURI", text));
    // The Base64 text from the click arrives here decoded, as the address to go to after the
    // sign-on.
    EXPECT_EQ(text, L"https://allowed.example/page");
    const std::vector<std::wstring> codes = eventCodesSinceMark(events);
    // Searched for and not compared as a whole list, so other events and their order don't matter
    // here.
    EXPECT_NE(std::find(codes.begin(), codes.end(), L"QSLC_LOBBY_FEED_READ"), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), L"QSLC_NOTIFICATION_ACTION"), codes.end());
    bool reportedRead = false;
    for (const emulator::SentMessage& sent : sentNamed(L"qslc.notifications")) {
        // Both texts must stand in the same payload, but one such message among those sent is
        // enough.
        reportedRead =
            reportedRead || (sent.payload.find(L"UpdateServerNotification") != std::wstring::npos &&
                             sent.payload.find(L"<state>READ</state>") != std::wstring::npos);
    }
    EXPECT_TRUE(reportedRead);
}

TEST_F(NotificationActionsEndToEndTest, APanelClickOnALinkOffTheListOpensNothing) {
    EXPECT_EQ(click(L"timelineViewAction", std::wstring(L"<actionMessage><id>custom-1</id><itemIndex>") +
                                               kRefusedLink + L"</itemIndex></actionMessage>"),
              L"Failure");
    // The reply alone would not show that the link stayed closed, so the absence of the request is
    // checked as well.
    EXPECT_TRUE(sentNamed(L"OpenQIDJumpURL").empty());
}

TEST_F(NotificationActionsEndToEndTest,
       ATimelineToastRestrictingThePopupSendsNoWindowOtherwiseTheWindowGoesFirst) {
    // The click itself succeeds; the RestrictPopup context only holds back the window.
    EXPECT_EQ(
        click(
            L"timelineViewOSTrayAction",
            L"<data><actionMessage><id>custom-1</id></actionMessage><context>RestrictPopup</context></data>"),
        L"Success");
    EXPECT_TRUE(sentNamed(L"ShowContainerWindow").empty());

    // Moved forward so that the first message in the list below belongs to the second click.
    mark = host.sentCount();
    EXPECT_EQ(
        click(L"timelineViewOSTrayAction", L"<data><actionMessage><id>custom-1</id></actionMessage></data>"),
        L"Success");
    const auto sent = sentSinceMark();
    ASSERT_FALSE(sent.empty());
    // The window request must come before whatever else the click sends, hence front() and not a
    // search by name.
    EXPECT_EQ(testing_support::routeOf(sent.front()),
              L"Applet to K5Container_BL 1.0 from LobbyPanel_BL 1.0 instance-7: ShowContainerWindow, isAsync "
              L"1, flagC 0");
    EXPECT_EQ(sent.front().payload, L"<skipArgs><closeWindow>true</closeWindow></skipArgs>");
}

// The click is broadcast although the item has expired and the reply is "Failure". RestrictPopup
// in the payload keeps the window request out, which leaves the broadcast as the only message.
TEST_F(NotificationActionsEndToEndTest, AToastOfAnExpiredItemOnlyBroadcastsTheClick) {
    const size_t events = testing_support::analyticsEventsSent(host).size();
    EXPECT_EQ(click(L"timelineViewOSTrayAction",
                    L"<data><actionMessage><id>custom-gone</id></actionMessage><context>RestrictPopup</"
                    L"context></data>"),
              L"Failure");
    std::vector<std::wstring> names;
    // Takes all names without a filter, so an analytics or service message would break the
    // comparison below too.
    for (const emulator::SentMessage& sent : sentSinceMark()) names.push_back(sent.name);
    EXPECT_EQ(names, std::vector<std::wstring>{L"BroadCastMessageToAllPanels"});
    EXPECT_EQ(testing_support::analyticsEventsSent(host).size(), events);
}

TEST_F(NotificationActionsEndToEndTest, AnUpdatesToastBringsUpTheWindowEvenWhenItsPayloadIsNotXml) {
    // The window doesn't depend on the payload: it is requested even though the text can't be
    // parsed and the click ends in "Failure".
    EXPECT_EQ(click(L"updateRequestViewOSTrayAction", L"not xml"), L"Failure");
    const auto windows = sentNamed(L"ShowContainerWindow");
    ASSERT_EQ(windows.size(), 1u);
    // Empty here, whereas the timeline toast sends skipArgs with its window request.
    EXPECT_EQ(windows.front().payload, L"");
}

TEST_F(NotificationActionsEndToEndTest, AFailedAnswerForAnIdNoStoreHoldsOnlyShowsTheToast) {
    EXPECT_EQ(click(L"ErrorAcceptReject",
                    L"<data><id>nobody</id><updateOnServer>true</updateOnServer><showOSTray>true</"
                    L"showOSTray></data>"),
              L"Success");
    // The payload asks for an update on the server, but with no stored item behind the id nothing
    // is reported. The toast below depends only on showOSTray.
    EXPECT_TRUE(sentNamed(L"qslc.notifications").empty());
    const auto trays = sentNamed(L"ShowTrayNotification");
    ASSERT_EQ(trays.size(), 1u);
    EXPECT_NE(trays.front().payload.find(L"Sorry, this invitation is no longer valid."), std::wstring::npos);
}

TEST_F(NotificationActionsEndToEndTest, TheDebugHandlerRefusesFileRelativeAndUnlistedAddresses) {
    // Three reasons to refuse: a file address, one without a scheme, and a well-formed https
    // address whose host isn't on the list from SetUp.
    for (const wchar_t* address : {L"file:///etc/passwd", L"docs/page", L"https://evil.example/page"}) {
        EXPECT_EQ(click(L"DebugMessageHandler", std::wstring(L"<HTMLMessage>") + address + L"</HTMLMessage>"),
                  L"Failure")
            << testing::PrintToString(std::wstring(address));
    }
    // Checked once after all three clicks and for any message at all, so a refused address may not
    // cause even a log-like event to the analytics target.
    EXPECT_TRUE(sentSinceMark().empty());
}

}  // namespace
