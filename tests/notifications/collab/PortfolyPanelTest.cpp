// The portfolio family end to end on the panel processor of the test program, with the emulator as the
// host: invitations accepted and rejected with the user's token in their request address, grouped toasts,
// and toast clicks; no log line and no transcript line ever holds the token.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "utils/SecretMask.h"
#include "emulator/Transcript.h"
#include "support/SentAnalyticsEvents.h"
#include "support/SentRoute.h"

#include "notifications/collab/CollabFixtures.h"
#include "notifications/collab/PortfolyTestSupport.h"

namespace {

using namespace testing_support;

class PortfolyPanelTest : public CollabPanelFixture {
  protected:
    PortfolyPanelTest() : CollabPanelFixture(L"https://portfoly.example", kPortfolyToken) {}
    void TearDown() override {
        CollabPanelFixture::TearDown();
        orra::forgetRegisteredSecrets();
    }

    struct Live {
        std::wstring id;
        std::wstring subType;
        std::wstring payload = fullPortfolyPayload();
    };
    // Live data of the notification service: one envelope of notifications, for the updates and requests
    // or for the timeline.
    void deliverLive(const std::vector<Live>& notifications, bool updates) {
        std::wstring data = L"<notifications>";
        const std::wstring timestamp = std::to_wstring(NotificationService::nowMs() - 60000);
        for (const Live& live : notifications)
            data += portfolyEnvelope(live.subType, live.payload, live.id, timestamp);
        data += L"</notifications>";
        const HandlerResult result =
            updates ? processor().updatesDataChanged(data) : processor().timelineDataChanged(data);
        ASSERT_EQ(reply(result), L"Success");
    }
    // Waits until a message to the UI names the notification.
    [[nodiscard]] bool waitForItem(const std::wstring& id, size_t skip) {
        return host
            .waitForSent(
                [&](const emulator::SentMessage& sent) {
                    return sent.targetID == L"LobbyPanel_UI" &&
                           sent.payload.find(L">" + id + L"<") != std::wstring::npos;
                },
                std::chrono::seconds(5), skip)
            .has_value();
    }
    [[nodiscard]] static std::wstring click(const std::wstring& id, const std::wstring& itemIndex) {
        return L"<actionMessage><id>" + id + L"</id><itemIndex>" + itemIndex +
               L"</itemIndex></actionMessage>";
    }

    // The position among all sent messages of the toast-th toast sent from `mark` on.
    [[nodiscard]] size_t positionOfToast(size_t mark, size_t toast) const {
        const std::vector<emulator::SentMessage> sent = host.sentMessages();
        for (size_t at = mark; at < sent.size(); ++at) {
            if (sent[at].name == L"ShowTrayNotification" && toast-- == 0) return at;
        }
        return sent.size();
    }

    // Files the invitation and waits until the panel has it and its header.
    void showInvitation(const std::wstring& id, const std::wstring& subType, const std::wstring& payload) {
        const size_t mark = host.sentCount();
        deliverLive({{id, subType, payload}}, true);
        ASSERT_TRUE(waitFor(L"LobbyPanel_UI", L"UpdateNotification", mark));
        ASSERT_TRUE(waitFor(L"LobbyPanel_UI", L"ShowHeaderBar", mark));
    }

    // Neither the log nor the transcript holds the token, raw or as the address carries it.
    void expectTokenNowhere() const {
        for (const emulator::LogLine& line : host.logLines()) {
            EXPECT_EQ(line.text.find(kPortfolyToken), std::wstring::npos) << StringUtils::toUTF8(line.text);
            EXPECT_EQ(line.text.find(kPortfolyTokenEncoded), std::wstring::npos)
                << StringUtils::toUTF8(line.text);
        }
        const std::string transcript =
            emulator::formatTranscript(L"portfoly", host.transcript(), host.logLines());
        EXPECT_EQ(transcript.find(StringUtils::toUTF8(kPortfolyToken)), std::string::npos);
        EXPECT_EQ(transcript.find(StringUtils::toUTF8(kPortfolyTokenEncoded)), std::string::npos);
    }
};

struct Answer {
    const wchar_t* index;
    const wchar_t* code;
    const wchar_t* action;
    const wchar_t* url;  // as handed over
};

const Answer kAnswers[] = {
    {L"1", L"QSLC_UC_ACCEPT_REQUEST", L"Accept",
     L"https://portfoly.example/accept?t=tok%2Ben%2F42%3D&again=%3C%25qidAccessToken%25%3E"},
    {L"0", L"QSLC_UC_REJECT_REQUEST", L"Ignore", L"https://portfoly.example/reject?t=tok%2Ben%2F42%3D"},
};

TEST_F(PortfolyPanelTest, EachInvitationIsAcceptedAndRejectedWithTheTokenInItsAddress) {
    const std::pair<const wchar_t*, const wchar_t*> invitations[] = {
        {L"invitation.coown.collection", L"PortfolyCoOwnCollectionInvite"},
        {L"invitation.coown.project", L"PortfolyCoOwnProjectInvite"},
        {L"invitation.feedback.circle", L"PortfolyFeedbackCircleInvite"},
    };
    int round = 0;
    for (const auto& [subType, feed] : invitations) {
        for (const Answer& answer : kAnswers) {
            const std::wstring id = L"inv-" + std::to_wstring(round++);
            showInvitation(id, subType, fullPortfolyPayload());
            const size_t mark = host.sentCount();
            EXPECT_EQ(reply(processor().updateRequestViewAction(click(id, answer.index))), L"Success");
            const auto handed = waitFor(L"LobbyPanel_UI", L"runHttpUrl", mark);
            ASSERT_TRUE(handed) << StringUtils::toUTF8(subType);
            EXPECT_EQ(textOf(handed->payload, L"/htmlData/requests/request/notificationID"), id);
            EXPECT_EQ(textOf(handed->payload, L"/htmlData/requests/request/url"), answer.url);
            EXPECT_EQ(textsOf(handed->payload, L"/htmlData/requests/request/headers/header/name")[0],
                      L"Authorization");
            EXPECT_EQ(textsOf(handed->payload, L"/htmlData/requests/request/headers/header/val")[0],
                      std::wstring(L"Bearer ") + kPortfolyToken);

            const std::vector<SentAnalyticsEvent> events = analyticsEventsSent(host);
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.back().code, answer.code);
            EXPECT_EQ(events.back().params, (EventParams{{L"QSLC_newsFeed_type", feed},
                                                         {L"QSLC_ActionOnRequests", answer.action},
                                                         {L"QSLC_NotificationType", L"RequestForAction"},
                                                         {L"QSLC_CollabType", L"Portfoly_ReqOrInvite"}}));
        }
    }
    expectTokenNowhere();
}

TEST_F(PortfolyPanelTest, APlainOrUnlistedAddressIsNotHandedOverAndTheInvitationIsOpenAgain) {
    for (const wchar_t* url : {L"http://portfoly.example/accept?t=%3C%25qidAccessToken%25%3E",
                               L"https://elsewhere.example/accept?t=%3C%25qidAccessToken%25%3E"}) {
        const std::wstring id = url[4] == L':' ? L"inv-plain" : L"inv-elsewhere";
        showInvitation(id, L"invitation.coown.project",
                       jsonObject({portfolyUser(), portfolyRequests(url), portfolyProject()}));
        const size_t mark = host.sentCount();
        EXPECT_EQ(reply(processor().updateRequestViewAction(click(id, L"1"))), L"Success");
        const auto again = waitFor(L"LobbyPanel_UI", L"UpdateNotification", mark);
        ASSERT_TRUE(again);
        EXPECT_EQ(textOf(again->payload, L"/htmlData/Notifications/Notification/id"), id);
        EXPECT_EQ(textOf(again->payload, L"/htmlData/Notifications/Notification/state"), L"NEW");
        EXPECT_TRUE(sentNamedAfter(host, mark, L"runHttpUrl").empty());
        EXPECT_TRUE(context().notificationsManager.buildPendingRequestsHeader().pending);
    }
    expectTokenNowhere();
}

TEST_F(PortfolyPanelTest, ThreeInvitationsMakeOneGroupedToastAndCountAsPending) {
    const size_t mark = host.sentCount();
    deliverLive({{L"inv-1", L"invitation.coown.collection"},
                 {L"inv-2", L"invitation.coown.project"},
                 {L"inv-3", L"invitation.feedback.circle"}},
                true);
    const auto tray = waitFor(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", mark);
    ASSERT_TRUE(tray);
    EXPECT_EQ(textOf(tray->payload, L"/TrayNotificationData/message"), L"You have 3 new invitations");
    EXPECT_EQ(textOf(tray->payload, L"/TrayNotificationData/title"), L"New Invitations on Portfoly");
    EXPECT_EQ(sentNamedAfter(host, mark, L"ShowTrayNotification").size(), 1u);
    EXPECT_TRUE(host.waitForSent(
        [](const emulator::SentMessage& sent) {
            return sent.name == L"ShowHeaderBar" &&
                   textOf(sent.payload, L"/htmlData/headerText") == L"3 Invites";
        },
        std::chrono::seconds(5), mark));

    context().updatesRequestsViewActive = 0;
    const size_t clicked = host.sentCount();
    EXPECT_EQ(reply(processor().updateRequestViewOSTrayAction(trayClickMessage(L"inv-2"))), L"Success");
    EXPECT_TRUE(waitFor(L"LobbyPanel_UI", L"MSG_WILL_SHOW_UR", clicked));
}

TEST_F(PortfolyPanelTest, AppreciationsAreGroupedInTheTrayAndCollectionAdditionsAndFriendsAreNot) {
    const struct {
        const wchar_t* subType;
        size_t toasts;
        const wchar_t* message;  // of the first toast
    } cases[] = {
        {L"notification.project.appreciated", 1, L"You have 2 new appreciations on your work"},
        {L"notification.project.collection.add", 2, L"Ann Lee added Poster to their collection Logos"},
        {L"notification.user.social.friend.join", 2, L"Your Circles friend Ann Lee has joined Portfoly"},
    };
    int round = 0;
    for (const auto& shown : cases) {
        const std::wstring first = L"t-" + std::to_wstring(round++);
        const std::wstring second = L"t-" + std::to_wstring(round++);
        const size_t mark = host.sentCount();
        deliverLive({{first, shown.subType}, {second, shown.subType}}, false);
        // A grouped toast comes once both are filed; single ones come one by one.
        size_t next = mark;
        for (size_t toast = 0; toast < shown.toasts; ++toast) {
            ASSERT_TRUE(waitFor(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", next));
            next = positionOfToast(mark, toast) + 1;
        }
        ASSERT_TRUE(waitForItem(first, mark));
        ASSERT_TRUE(waitForItem(second, mark));
        const auto toasts = sentNamedAfter(host, mark, L"ShowTrayNotification");
        ASSERT_EQ(toasts.size(), shown.toasts) << StringUtils::toUTF8(shown.subType);
        EXPECT_EQ(textOf(toasts[0].payload, L"/TrayNotificationData/message"), shown.message);
    }
}

TEST_F(PortfolyPanelTest, ToastClicksSwitchToTheTimelineAndAnAppreciationWithoutAProjectFails) {
    const size_t mark = host.sentCount();
    deliverLive({{L"t-follow", L"notification.user.follower"},
                 {L"t-bare", L"notification.project.appreciated", jsonObject({portfolyUser()})}},
                false);
    ASSERT_TRUE(waitForItem(L"t-follow", mark));
    ASSERT_TRUE(waitForItem(L"t-bare", mark));

    size_t clicked = host.sentCount();
    EXPECT_EQ(reply(processor().timelineViewOSTrayAction(trayClickMessage(L"t-follow"))), L"Success");
    EXPECT_TRUE(waitFor(L"LobbyPanel_UI", L"SwitchToLobbyPanel", clicked));

    clicked = host.sentCount();
    EXPECT_EQ(reply(processor().timelineViewOSTrayAction(trayClickMessage(L"t-bare"))), L"Failure");
    EXPECT_TRUE(sentNamedAfter(host, clicked, L"SwitchToLobbyPanel").empty());

    // A click on the follower's name opens the profile through the portfolio's jump, after the feed-read
    // event.
    clicked = host.sentCount();
    EXPECT_EQ(reply(processor().timelineViewAction(click(L"t-follow", L"0"))), L"Success");
    const auto jump = waitFor(L"K5Container_BL", L"OpenQIDJumpURL", clicked);
    ASSERT_TRUE(jump);
    EXPECT_EQ(textOf(jump->payload, L"/JumpUrlData/redirectURI"), L"https://portfoly.example/ann");
    EXPECT_EQ(textOf(jump->payload, L"/JumpUrlData/clientId"), L"PortfolyWebSusi1");
    const std::vector<SentAnalyticsEvent> events = analyticsEventsSent(host);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, L"QSLC_LOBBY_FEED_READ");
}

}  // namespace
