/*
 * Checks how a loader asks for eight kinds of notification and how it digests the replies, with
 * fake services in place of the clock, the sender and the UI. Typically a test sends requests,
 * which makes their kinds outstanding, then feeds in a reply or moves the fake clock. It reads the
 * outcome from what the services recorded and from the loader's isFinished and oldestTimestampMs.
 * The loader keeps its state per kind, so the order of requests, replies and clock steps decides
 * which kinds the next cycle asks and from what time.
 */
#include "engine/UpdatesRequestsNotificationsFetcher.h"

#include <gtest/gtest.h>

#include "FakeLoaderServices.h"

namespace {

using namespace loader_testing;

constexpr int64_t kNow = 1'700'000'000'000;
// A kind is named by its type and sub-type joined with no separator; isFinished and
// oldestTimestampMs take this joined name.
constexpr wchar_t kNimbuloInvite[] = L"com.quillon.nimbulo.v1sharing.invite";

class UpdatesRequestsNotificationsFetcherTest : public ::testing::Test {
  protected:
    void SetUp() override { services.setNow(kNow); }
    // One cycle of the thread, a full period after the last.
    void nextCycle() {
        // A full period lets unanswered kinds be asked again, and clearing before the call leaves
        // just this cycle's requests for askedKinds to read.
        services.advance(settings.updatesRequestsPeriod);
        services.clearSent();
        (void)loader.requestAllUpdatesRequests();
    }
    [[nodiscard]] std::vector<std::wstring> askedKinds() const {
        std::vector<std::wstring> kinds;
        for (const std::wstring& request : services.requests())
            kinds.push_back(textOf(request, L"/NEMessage/request-context"));
        return kinds;
    }

    FakeLoaderServices services;
    NotificationLoaderSettings settings;
    // The loader is built from the two members above it, and members are initialised in
    // declaration order, so it has to stay below them.
    UpdatesRequestsNotificationsFetcher loader{services, settings};
};

// The order counts: tests compare this list element by element with the requests sent, and one of
// them drops the Nimbulo invite by its position, index 3.
const std::vector<std::wstring> kAllKinds{
    L"com.quillon.portfoly.v1invitation.feedback.circle",  L"com.quillon.portfoly.v1invitation.coown.project",
    L"com.quillon.portfoly.v1invitation.coown.collection", L"com.quillon.nimbulo.v1sharing.invite",
    L"com.quillon.slep.v1sharing.invite",                  L"com.quillon.designlibrary.v1sharing.invite",
    L"com.quillon.slep.designlibrary.v1sharing.invite",    L"com.quillon.yonder.production.v1sharing.invite"};

TEST_F(UpdatesRequestsNotificationsFetcherTest, FirstCycleAsksTheEightKindsInOrderFromNow) {
    ASSERT_TRUE(loader.requestAllUpdatesRequests());
    EXPECT_EQ(askedKinds(), kAllKinds);
    const std::wstring first = services.requests().front();
    EXPECT_EQ(textOf(first, L"/NEMessage/@action"), L"GetDataByTime");
    EXPECT_EQ(textOf(first, L"/NEMessage/timestamp"), std::to_wstring(kNow));
    EXPECT_EQ(textOf(first, L"/NEMessage/type"), L"com.quillon.portfoly.v1");
    EXPECT_EQ(textOf(first, L"/NEMessage/sub-type"), L"invitation.feedback.circle");
    EXPECT_EQ(textOf(first, L"/NEMessage/requestor-namespace"),
              L"qslc.lobby.BL.Notifications.Group.Load.UpdatesRequests");
}

TEST_F(UpdatesRequestsNotificationsFetcherTest, OutstandingKindIsNotAskedAgainUntilACycleHasPassed) {
    ASSERT_TRUE(loader.requestAllUpdatesRequests());
    services.clearSent();
    // One millisecond short of the period no kind is due. The last millisecond, added below, makes
    // the elapsed time equal to the period, and that is enough.
    services.advance(settings.updatesRequestsPeriod - std::chrono::milliseconds(1));
    ASSERT_TRUE(loader.requestAllUpdatesRequests());
    EXPECT_TRUE(services.requests().empty());
    services.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(loader.requestAllUpdatesRequests());
    EXPECT_EQ(askedKinds(), kAllKinds) << "unanswered for a cycle: asked again";
}

TEST_F(UpdatesRequestsNotificationsFetcherTest, ErrorCodeOneEndsThatKindOnlyAndCodeTwoChangesNothing) {
    ASSERT_TRUE(loader.requestAllUpdatesRequests());
    EXPECT_TRUE(loader.processIncomingHistoricalUpdateNotification(errorReply(L"1", kNimbuloInvite)));
    // Code 2 is answered false and leaves its kind open, whereas code 1 above is answered true and
    // finishes its kind.
    EXPECT_FALSE(loader.processIncomingHistoricalUpdateNotification(
        errorReply(L"2", L"com.quillon.slep.v1sharing.invite")));
    nextCycle();
    std::vector<std::wstring> expected = kAllKinds;
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(askedKinds(), expected);
    EXPECT_TRUE(loader.isFinished(kNimbuloInvite));
    EXPECT_FALSE(loader.isFinished(L"com.quillon.slep.v1sharing.invite"));
    // With the Nimbulo invite gone, index 3 is the kind that got code 2. It is asked from the
    // moved clock, one period of 15000 ms after kNow.
    EXPECT_EQ(textOf(services.requests()[3], L"/NEMessage/timestamp"), std::to_wstring(kNow + 15000));
}

TEST_F(UpdatesRequestsNotificationsFetcherTest, PageOfInvitationsGoesToTheUINewestFirstWithHeaderAndDock) {
    ASSERT_TRUE(loader.requestAllUpdatesRequests());
    services.clearSent();
    // Newest first, this gives i2 and i3 (500) in either order, then i1 (300), then other (100).
    // That is why only the first letter of the front id is checked.
    std::wstring reply = page({{L"i1", L"com.quillon.nimbulo.v1", L"sharing.invite", L"300"},
                               {L"i2", L"com.quillon.nimbulo.v1", L"sharing.invite", L"500"},
                               {L"i3", L"com.quillon.nimbulo.v1", L"sharing.invite", L"500"},
                               {L"other", L"com.quillon.portfoly.v1", L"invitation.coown.project", L"100"}});
    // Eight kinds are outstanding, so the reply names the one it answers; the context goes in just
    // before the notifications element.
    reply.insert(reply.find(L"<notifications>"),
                 std::wstring(L"<request-context>") + kNimbuloInvite + L"</request-context>");
    ASSERT_TRUE(loader.processIncomingHistoricalUpdateNotification(reply));
    ASSERT_EQ(services.uiMessages().size(), 1u);
    EXPECT_EQ(textOf(services.lastUiMessage(), L"/htmlContent/messageName"), L"UpdateNotification");
    const auto ids = textsOf(services.lastUiMessage(), L"/htmlContent/htmlData/Notifications/Notification/id");
    ASSERT_EQ(ids.size(), 4u) << "two with one timestamp are both listed";
    EXPECT_EQ(ids.back(), L"other");
    EXPECT_EQ(ids.front().substr(0, 1), L"i");
    ASSERT_EQ(services.headerBars().size(), 1u);
    EXPECT_EQ(services.headerBars()[0].text, L"4 requests");
    ASSERT_EQ(services.docks().size(), 1u);
    EXPECT_TRUE(services.docks()[0].showCount);
    EXPECT_EQ(services.docks()[0].count, 4);

    // The lowest time in the page, 100, comes from an item of another kind, yet it counts for the
    // kind in the reply's context.
    EXPECT_EQ(loader.oldestTimestampMs(kNimbuloInvite), 100) << "filed under the reply's context";
    EXPECT_FALSE(loader.oldestTimestampMs(L"com.quillon.portfoly.v1invitation.coown.project"))
        << "never under the last item's type";
    EXPECT_FALSE(loader.isFinished(L"com.quillon.portfoly.v1invitation.coown.project"));
}

TEST_F(UpdatesRequestsNotificationsFetcherTest, PageOfHeldItemsSendsNothingAndAsksBeforeItsOldest) {
    // Asking a single kind leaves only one that the reply below, which carries no context, can
    // belong to.
    ASSERT_TRUE(loader.sendUpdatesRequestsDataRequest(L"com.quillon.nimbulo.v1", L"sharing.invite"));
    services.hold(L"i1", 2);
    services.clearSent();
    ASSERT_TRUE(loader.processIncomingHistoricalUpdateNotification(
        page({{L"i1", L"com.quillon.nimbulo.v1", L"sharing.invite", L"300"}})));
    EXPECT_TRUE(services.uiMessages().empty());
    EXPECT_TRUE(services.docks().empty());
    // The only item is at 300 and the stored time is one less, 300 - 1 = 299, so the next request
    // asks for what came before that item.
    EXPECT_EQ(loader.oldestTimestampMs(kNimbuloInvite), 299) << "filed under the one kind asked";
    ASSERT_TRUE(loader.sendUpdatesRequestsDataRequest(L"com.quillon.nimbulo.v1", L"sharing.invite"))
        << "the reply ended the outstanding request";
    EXPECT_EQ(textOf(services.lastRequest(), L"/NEMessage/timestamp"), L"299");
}

TEST_F(UpdatesRequestsNotificationsFetcherTest, FailedRepliesAnswerFalseAndAKindEndsAfterAFewFailures) {
    EXPECT_FALSE(loader.processIncomingHistoricalUpdateNotification(L"<broken"));
    EXPECT_FALSE(loader.processIncomingHistoricalUpdateNotification(page({})));
    EXPECT_FALSE(loader.processIncomingHistoricalUpdateNotification(errorReply(L"1")))
        << "an error without its context files nothing";
    // The loop runs maxFailedReplies + 1 times: with a limit of 2, say, the third failure would
    // end the kind. The send has to succeed on each pass, which shows that the kind stays open up
    // to the limit.
    for (int failure = 0; failure <= settings.maxFailedReplies; ++failure) {
        ASSERT_TRUE(loader.sendUpdatesRequestsDataRequest(L"com.quillon.slep.v1", L"sharing.invite"));
        EXPECT_FALSE(loader.processIncomingHistoricalUpdateNotification(
            errorReply(L"3", L"com.quillon.slep.v1sharing.invite")));
    }
    EXPECT_TRUE(loader.isFinished(L"com.quillon.slep.v1sharing.invite"));
    EXPECT_FALSE(loader.sendUpdatesRequestsDataRequest(L"com.quillon.slep.v1", L"sharing.invite"));
}

}  // namespace
