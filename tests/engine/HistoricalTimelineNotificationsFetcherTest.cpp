/*
 * Drives the history fetcher through whole loads against fake services: a test starts a load,
 * feeds it reply pages as text, and reads back the requests and UI messages the fakes recorded.
 * The fetcher keeps its paging point in the on-load fetcher, so both objects are built over the
 * same services and settings. A load ends with a full page, an empty page, too many failed replies
 * or an expired time window, and until then a second one is refused.
 */
#include "engine/HistoricalTimelineNotificationsFetcher.h"

#include <gtest/gtest.h>

#include "FakeLoaderServices.h"

namespace {

using namespace loader_testing;

// The fake clock's start, far later than the item timestamps used below, which are in the
// thousands.
constexpr int64_t kNow = 1'700'000'000'000;

class HistoricalTimelineNotificationsFetcherTest : public ::testing::Test {
  protected:
    // 5000 stands for the point where the on-load fetcher stopped; the first history request must
    // start there.
    void SetUp() override {
        services.setNow(kNow);
        onLoad.setOldestTimestampMs(5000);
    }
    // Reads the latest request only, so a check has to follow the call that sent it.
    [[nodiscard]] std::wstring requestField(const std::wstring& field) const {
        return textOf(services.lastRequest(), L"/NEMessage/" + field);
    }
    [[nodiscard]] std::vector<std::wstring> sentIds() const {
        return textsOf(services.lastUiMessage(), L"/htmlContent/htmlData/Notifications/Notification/id");
    }

    // The order matters: both fetchers are constructed from the members above them, and `history`
    // also from `onLoad`.
    FakeLoaderServices services;
    NotificationLoaderSettings settings;
    FakeScheduler scheduler;
    OnLoadTimelineNotificationsFetcher onLoad{services, settings, scheduler};
    HistoricalTimelineNotificationsFetcher history{services, settings, onLoad};
};

TEST_F(HistoricalTimelineNotificationsFetcherTest, FirstRequestStartsWhereTheOnLoadFetcherStoppedAndASecondLoadWaits) {
    ASSERT_TRUE(history.loadHistoryOnce());
    EXPECT_EQ(requestField(L"timestamp"), L"5000");
    EXPECT_EQ(requestField(L"notifications-count-limit"), L"10");
    EXPECT_EQ(requestField(L"request-context"), L"qslc.lobby.BL.Notifications.Group.Load.History");
    EXPECT_EQ(requestField(L"requestor-namespace"), L"qslc.lobby.BL.Notifications.Group.Load.History");
    EXPECT_FALSE(history.loadHistoryOnce()) << "a load is under way";
    EXPECT_EQ(services.requests().size(), 1u);
}

// Timestamps fall by 10 from h1 at 4000, so h10, the last one sent, has 4000 - 9 * 10 = 3910.
// Paging goes on from there and not from h12, so the two items left out can still be fetched by
// the next load.
TEST_F(HistoricalTimelineNotificationsFetcherTest, PageOfTwelveSendsTenNewestFirstAndMovesThePagingPointBack) {
    ASSERT_TRUE(history.loadHistoryOnce());
    // Drops the load's own request, so the empty list below shows that a full page asks for
    // nothing more.
    services.clearSent();
    ASSERT_TRUE(history.processIncomingHistoricalTimelineNotificationsDataOnLoad(page(items(L"h", 12, 4000, 10))));
    EXPECT_TRUE(services.requests().empty());
    ASSERT_EQ(services.uiMessages().size(), 1u);
    EXPECT_EQ(textOf(services.lastUiMessage(), L"/htmlContent/messageName"), L"HistoricalTimelineNotification");
    const std::vector<std::wstring> expected{L"h1", L"h2", L"h3", L"h4", L"h5", L"h6", L"h7", L"h8", L"h9", L"h10"};
    EXPECT_EQ(sentIds(), expected);
    EXPECT_EQ(onLoad.oldestTimestampMs(), 3910);
    EXPECT_FALSE(history.loadInProgress());
    ASSERT_TRUE(history.loadHistoryOnce());
    EXPECT_EQ(requestField(L"timestamp"), L"3910") << "each load goes further back";
}

// Two items are fewer than the ten wanted, so the load asks again from 4000. The repeated page
// brings nothing new, and asking from 4000 once more could return it forever, hence 3998. The
// empty page then ends the load with two items: equal timestamps do not merge them, and the repeat
// does not double them.
TEST_F(HistoricalTimelineNotificationsFetcherTest, ShortPagesGoOnAndTwoWithOneTimestampAreBothSent) {
    ASSERT_TRUE(history.loadHistoryOnce());
    const std::wstring shortPage = page({{L"a", L"com.quillon.qslc.generic.v1", L"g", L"4000"},
                                         {L"b", L"com.quillon.qslc.generic.v1", L"g", L"4000"}});
    ASSERT_TRUE(history.processIncomingHistoricalTimelineNotificationsDataOnLoad(shortPage));
    EXPECT_EQ(requestField(L"timestamp"), L"4000");
    ASSERT_TRUE(history.processIncomingHistoricalTimelineNotificationsDataOnLoad(shortPage));
    EXPECT_EQ(requestField(L"timestamp"), L"3998") << "the same short page again steps back";
    ASSERT_TRUE(history.processIncomingHistoricalTimelineNotificationsDataOnLoad(page({})));
    EXPECT_EQ(sentIds().size(), 2u);
}

TEST_F(HistoricalTimelineNotificationsFetcherTest, LoadWhoseReplyNeverCameIsGivenUpAfterItsWindow) {
    ASSERT_TRUE(history.loadHistoryOnce());
    // Exactly the window still counts as under way; one millisecond more gives the load up.
    services.advance(settings.historyWindow);
    EXPECT_FALSE(history.loadHistoryOnce());
    services.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(history.loadHistoryOnce());
    EXPECT_EQ(services.requests().size(), 2u);
}

// The answer is true although nothing is requested, shown or filed, so true does not mean that the
// page was used.
TEST_F(HistoricalTimelineNotificationsFetcherTest, ReplyWhileNoLoadIsUnderWayIsIgnored) {
    EXPECT_TRUE(history.processIncomingHistoricalTimelineNotificationsDataOnLoad(page(items(L"h", 3, 4000))));
    EXPECT_TRUE(services.requests().empty());
    EXPECT_TRUE(services.uiMessages().empty());
    EXPECT_FALSE(services.holdsNotification(L"h1"));
}

// h1 is already held, so the first page yields only h2 and a second request follows.
TEST_F(HistoricalTimelineNotificationsFetcherTest, HeldItemsAreSkippedAndFailedRepliesEndTheLoadWithWhatItHas) {
    services.hold(L"h1", 0);
    ASSERT_TRUE(history.loadHistoryOnce());
    ASSERT_TRUE(history.processIncomingHistoricalTimelineNotificationsDataOnLoad(page(items(L"h", 2, 4000))));
    // Runs one time more than the limit. Each failed reply up to the limit repeats the request and
    // the last one ends the load; with a limit of 3 that makes 4 replies and 2 + 3 = 5 requests.
    for (int reply = 0; reply <= settings.maxFailedReplies; ++reply)
        ASSERT_TRUE(history.processIncomingHistoricalTimelineNotificationsDataOnLoad(L"<broken"));
    EXPECT_EQ(services.requests().size(), 2u + settings.maxFailedReplies);
    EXPECT_FALSE(history.loadInProgress());
    EXPECT_EQ(sentIds(), std::vector<std::wstring>{L"h2"});
}

}  // namespace
