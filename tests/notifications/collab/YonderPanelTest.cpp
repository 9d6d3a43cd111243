// The team-project family end to end on the panel processor of the test program, with the emulator as the
// host: live data reaches the panel and the tray, and the user's clicks reach the UI, the container and the
// analytics extension.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "emulator/ContainerEmulator.h"
#include "emulator/SecretMask.h"
#include "engine/GlobalContext.h"
#include "engine/InvitationActions.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "processor/NotificationService.h"
#include "support/LoadedPanel.h"
#include "support/SentAnalyticsEvents.h"
#include "support/SentRoute.h"
#include "support/TestHttpServer.h"
#include "utils/LogSink.h"

#include "notifications/collab/CollabTestSupport.h"

namespace {

using namespace testing_support;

// A distinctive value that tests can search for: it has to appear in the request for the UI and
// must not appear in the masked transcript or the log.
constexpr wchar_t kToken[] = L"team-token-5d1";

class YonderPanelTest : public ::testing::Test {
  protected:
    // Processor and context are singletons that outlive a test, so each test sets up again what it
    // depends on. Settings and canned replies change while the worker thread is stopped, and it is
    // started last, so its first task already sees them.
    void SetUp() override {
        registerCollaborationNotifications();
        // A local server that answers the reachability check, so requests can be handed over
        // without a real network.
        probe.routes().Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("up", "text/plain");
        });
        ASSERT_TRUE(probe.start());
        orra::setHostLog(host.callbacks().log);  // the exports would keep it
        ASSERT_EQ(processor().initialize(kStartupXml, &host.callbacks()), 1);
        // The flag lives in the shared processor and could still be set from an earlier test.
        processor().uiQuit = false;
        (void)context().stopWorkerThread(true);
        context().allowedUrlPatterns.set({L"https://team.example"});
        const std::wstring probeAddress = StringUtils::fromUTF8(probe.url("/"));
        // Both check addresses lead to the same local server. The failure test later points both
        // elsewhere, so neither can answer.
        setReachabilityCheckAddresses({probeAddress, probeAddress});
        // The profile reply is where the user's token comes from; the accept test finds it again
        // in the request's Authorization header.
        host.setReply(L"K5Container_BL", L"GetUserProfileXml",
                      std::wstring(L"<profileData><AccessToken>") + kToken + L"</AccessToken></profileData>");
        host.setReply(L"K5Container_BL", L"OpenQIDJumpURL", L"0");
        host.setReply(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", L"true");
        ASSERT_TRUE(context().startWorkerThread());
    }
    // Runs before the fixture's members are destroyed, so the worker has stopped by the time the
    // emulator and the server it may use go away.
    void TearDown() override {
        (void)context().stopWorkerThread(true);
        setReachabilityCheckAddresses({});
    }

    [[nodiscard]] static LobbyAppBLMessageProcessor& processor() { return LobbyAppBLMessageProcessor::getInstance(); }
    [[nodiscard]] static GlobalContext& context() { return GlobalContext::getInstance(); }
    // A handler may answer with raw text or with a string; the raw text wins if it is set.
    [[nodiscard]] static std::wstring reply(const HandlerResult& result) {
        return result.rawText != nullptr ? result.rawText : result.text;
    }

    // Live data of the notification service: one envelope of notifications for the panel.
    void deliverLive(const std::vector<EnvelopeText>& notifications, bool updates) {
        // Puts any number of notifications into one delivery, which matters for grouping: two
        // notifications in one call are one batch.
        std::wstring data = L"<notifications>";
        for (const EnvelopeText& notification : notifications) data += notification.text();
        data += L"</notifications>";
        const HandlerResult result = updates ? processor().updatesDataChanged(data) : processor().timelineDataChanged(data);
        // A fatal failure inside a helper leaves the helper but not the test that called it, so
        // the test goes on to its own wait.
        ASSERT_EQ(reply(result), L"Success");
    }
    // The skip count is the number of messages sent before the action under test. It has to be
    // taken before that action, or a quick reply would fall into the skipped part. After five
    // seconds without a match the result is empty.
    [[nodiscard]] std::optional<emulator::SentMessage> waitFor(const std::wstring& target, const std::wstring& name,
                                                               size_t skip) {
        return host.waitForSent(
            [&](const emulator::SentMessage& sent) { return sent.targetID == target && sent.name == name; },
            std::chrono::seconds(5), skip);
    }
    // The sub type is left at the envelope's default, which is the invitation's; tests for other
    // classes overwrite it.
    [[nodiscard]] static EnvelopeText invitation(const std::wstring& id, const std::wstring& payload) {
        EnvelopeText envelope;
        envelope.id = id;
        // One minute before now, 60000 milliseconds, so the item is recent whenever the test runs.
        envelope.timestamp = std::to_wstring(NotificationService::nowMs() - 60000);
        envelope.payload = payload;
        return envelope;
    }
    [[nodiscard]] static std::wstring click(const std::wstring& id, const std::wstring& itemIndex) {
        return L"<actionMessage><id>" + id + L"</id><itemIndex>" + itemIndex + L"</itemIndex></actionMessage>";
    }

    // Files the invitation as live data and waits until the panel has it.
    void showInvitation(const std::wstring& id, const std::wstring& payload = invitationPayload()) {
        // One mark serves both waits, since both messages result from the same delivery.
        const size_t mark = host.sentCount();
        deliverLive({invitation(id, payload)}, true);
        ASSERT_TRUE(waitFor(L"LobbyPanel_UI", L"UpdateNotification", mark));
        // The worker's header bar follows its render; clicks come after both.
        ASSERT_TRUE(waitFor(L"LobbyPanel_UI", L"ShowHeaderBar", mark));
    }

    emulator::ContainerEmulator host;
    TestHttpServer probe;
};

// Takes one invitation from live data to the panel. Both waits search from the same mark, so the
// test does not depend on which message comes first.
TEST_F(YonderPanelTest, AnInvitationReachesThePanelWithItsPendingHeader) {
    const size_t mark = host.sentCount();
    deliverLive({invitation(L"inv-1", invitationPayload())}, true);
    const auto shown = waitFor(L"LobbyPanel_UI", L"UpdateNotification", mark);
    ASSERT_TRUE(shown);
    EXPECT_EQ(textOf(shown->payload, L"/htmlData/Notifications/Notification/subtype"), L"sharing.invite");
    EXPECT_EQ(textOf(shown->payload, L"/htmlData/Notifications/Notification/msgHTML"),
              L"<a id=\"3\">Ann Lee</a> has invited you to the team project <b>Plans</b>");
    EXPECT_EQ(textOf(shown->payload, L"/htmlData/Notifications/Notification/payload/positiveItem"), L"Accept");
    const auto header = waitFor(L"LobbyPanel_UI", L"ShowHeaderBar", mark);
    ASSERT_TRUE(header);
    EXPECT_NE(header->payload.find(L"1 Invite"), std::wstring::npos) << header->payload;
}

// The UI needs the real token to perform the call, so the message carries it. Masking applies to
// what is written down: the transcript and the log lines have to be free of it.
TEST_F(YonderPanelTest, AcceptHandsTheRequestToTheUIWithTheUsersTokenMaskedInTheTranscript) {
    showInvitation(L"inv-1");
    const size_t mark = host.sentCount();
    EXPECT_EQ(reply(processor().updateRequestViewAction(click(L"inv-1", L"1"))), L"Success");
    const auto handed = waitFor(L"LobbyPanel_UI", L"runHttpUrl", mark);
    ASSERT_TRUE(handed);
    EXPECT_EQ(textOf(handed->payload, L"/htmlData/requests/request/url"), L"https://team.example/invites/7/accept");
    EXPECT_EQ(textOf(handed->payload, L"/htmlData/requests/request/type"), L"POST");
    // The stored Authorization value has been replaced by the user's token, while the other header
    // keeps its value of 3.
    EXPECT_EQ(textsOf(handed->payload, L"/htmlData/requests/request/headers/header/val"),
              (std::vector<std::wstring>{std::wstring(L"Bearer ") + kToken, L"3"}));
    EXPECT_EQ(emulator::maskSecrets(handed->payload).find(kToken), std::wstring::npos);

    const std::vector<SentAnalyticsEvent> events = analyticsEventsSent(host);
    // Fatal, because the last element is read next. The last event is the one of the click;
    // showing the invitation may have sent others before it.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, L"QSLC_UC_ACCEPT_REQUEST");
    EXPECT_EQ(events.back().params, (EventParams{{L"QSLC_newsFeed_type", L"TeamProjectInvite"},
                                                 {L"QSLC_ActionOnRequests", L"Accept"},
                                                 {L"QSLC_NotificationType", L"RequestForAction"},
                                                 {L"QSLC_CollabType", L"YonderInvite"}}));

    // While the UI performs the call the invitation no longer counts as pending: the header the click
    // refreshed counts none.
    EXPECT_FALSE(context().notificationsManager.buildPendingRequestsHeader().pending);
    const auto headers = sentNamedAfter(host, mark, L"ShowHeaderBar");
    // The newest header counts, as earlier ones may still describe the invitation as pending.
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(textOf(headers.back().payload, L"/htmlData/headerText"), L"");
    for (const emulator::LogLine& line : host.logLines()) EXPECT_EQ(line.text.find(kToken), std::wstring::npos);
}

// Reaches the same end by two ways: first a plain http address while the check succeeds, then a
// good address while the check fails. In both the handler answers Success, nothing goes to the UI
// and the item is rendered again as NEW.
TEST_F(YonderPanelTest, AFailedHandOverOrARefusedAddressShowsTheInvitationOpenAgain) {
    const std::wstring refused = LR"({"acceptRequest":{"method":"POST","url":"http://team.example/accept",)"
                                 LR"("headers":{"Authorization":"x"}}})";
    showInvitation(L"inv-plain", refused);
    size_t mark = host.sentCount();
    EXPECT_EQ(reply(processor().updateRequestViewAction(click(L"inv-plain", L"1"))), L"Success");
    auto again = waitFor(L"LobbyPanel_UI", L"UpdateNotification", mark);
    ASSERT_TRUE(again);
    EXPECT_EQ(textOf(again->payload, L"/htmlData/Notifications/Notification/state"), L"NEW");
    // Looked up after the item has been rendered again, when the click has already had its result.
    EXPECT_TRUE(sentNamedAfter(host, mark, L"runHttpUrl").empty());

    // The probe fails: nothing is handed over, and the invitation shows as open again.
    setReachabilityCheckAddresses({L"http://127.0.0.1:1/", L"http://127.0.0.1:1/"});
    showInvitation(L"inv-2");
    mark = host.sentCount();
    EXPECT_EQ(reply(processor().updateRequestViewAction(click(L"inv-2", L"0"))), L"Success");
    again = waitFor(L"LobbyPanel_UI", L"UpdateNotification", mark);
    ASSERT_TRUE(again);
    EXPECT_EQ(textOf(again->payload, L"/htmlData/Notifications/Notification/id"), L"inv-2");
    EXPECT_EQ(textOf(again->payload, L"/htmlData/Notifications/Notification/state"), L"NEW");
    EXPECT_TRUE(sentNamedAfter(host, mark, L"runHttpUrl").empty());
    // Contrast with the accept test, where the header is no longer pending: a failed hand-over has
    // to give the invitation back to the count.
    EXPECT_TRUE(context().notificationsManager.buildPendingRequestsHeader().pending);
}

// Both invitations share one group key and arrive in one delivery, so the tray gets a single text
// with the count of 2 instead of two texts.
TEST_F(YonderPanelTest, TwoInvitationsMakeOneGroupedTrayTextAndItsClickOpensTheUpdatesSection) {
    const size_t mark = host.sentCount();
    deliverLive({invitation(L"inv-1", invitationPayload()), invitation(L"inv-2", invitationPayload(L"Bo"))}, true);
    const auto tray = waitFor(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", mark);
    ASSERT_TRUE(tray);
    EXPECT_NE(tray->payload.find(L"You have 2 new team project invitations"), std::wstring::npos) << tray->payload;
    EXPECT_EQ(sentNamedAfter(host, mark, L"ShowTrayNotification").size(), 1u);

    // Set explicitly because the context is shared, so the result does not depend on the view an
    // earlier test left behind.
    context().updatesRequestsViewActive = 0;
    const size_t clicked = host.sentCount();
    // The tray click names just one of the two grouped invitations and still opens the section
    // that holds both.
    EXPECT_EQ(reply(processor().updateRequestViewOSTrayAction(
                  L"<data><actionMessage><id>inv-1</id></actionMessage><context></context></data>")),
              L"Success");
    EXPECT_TRUE(waitFor(L"LobbyPanel_UI", L"MSG_WILL_SHOW_UR", clicked));
}

// Uses the timeline entry points instead of those for updates: rendering, a click on the profile,
// a click on the unknown project page and the tray click.
TEST_F(YonderPanelTest, TimelineClassesRenderOpenProfilesAndSwitchToTheTimeline) {
    EnvelopeText joined = invitation(L"join-1", invitationPayload());
    joined.subType = L"sharing.invite.accept.other";
    size_t mark = host.sentCount();
    deliverLive({joined}, false);
    // Matches by the notification's id in the payload, not by message name, so it does not matter
    // which panel message carries the render.
    const auto shown = host.waitForSent(
        [](const emulator::SentMessage& sent) {
            return sent.targetID == L"LobbyPanel_UI" && sent.payload.find(L"join-1") != std::wstring::npos;
        },
        std::chrono::seconds(5), mark);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->payload.find(L"joined your team project"), std::wstring::npos) << shown->payload;

    mark = host.sentCount();
    EXPECT_EQ(reply(processor().timelineViewAction(click(L"join-1", L"10"))), L"Success");
    const auto jump = waitFor(L"K5Container_BL", L"OpenQIDJumpURL", mark);
    ASSERT_TRUE(jump);
    EXPECT_EQ(textOf(jump->payload, L"/JumpUrlData/redirectURI"), L"https://team.example/u/ann");
    // The false that the notification returns for index 0 reaches the UI as Failure.
    EXPECT_EQ(reply(processor().timelineViewAction(click(L"join-1", L"0"))), L"Failure") << "no project page";

    // A plain-http profile opens over https, whatever its scheme's case.
    EnvelopeText plain = joined;
    // A new id makes this a second item beside the first; the sub type comes along with the copy.
    plain.id = L"join-2";
    plain.payload = LR"({"user":{"firstName":"Bo","url":"HTTP://team.example/u/bo"}})";
    mark = host.sentCount();
    deliverLive({plain}, false);
    ASSERT_TRUE(host.waitForSent(
        [](const emulator::SentMessage& sent) { return sent.payload.find(L"join-2") != std::wstring::npos; },
        std::chrono::seconds(5), mark));
    mark = host.sentCount();
    EXPECT_EQ(reply(processor().timelineViewAction(click(L"join-2", L"1"))), L"Success");
    const auto upgraded = waitFor(L"K5Container_BL", L"OpenQIDJumpURL", mark);
    ASSERT_TRUE(upgraded);
    // A profile address is upgraded to https even with its scheme in capitals, unlike the address
    // of an accept request, which is refused if it is plain http. The rest of the address stays as
    // it was.
    EXPECT_EQ(textOf(upgraded->payload, L"/JumpUrlData/redirectURI"), L"https://team.example/u/bo");

    mark = host.sentCount();
    // Returns to the first item, since a tray click for a timeline class just switches the panel
    // to the timeline.
    EXPECT_EQ(reply(processor().timelineViewOSTrayAction(
                  L"<data><actionMessage><id>join-1</id></actionMessage><context></context></data>")),
              L"Success");
    EXPECT_TRUE(waitFor(L"LobbyPanel_UI", L"SwitchToLobbyPanel", mark));
}

}  // namespace
