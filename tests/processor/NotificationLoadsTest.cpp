// The notification loaders through the built library, with the emulator as the container and the test as
// the notification service: each request is answered by delivering the property change its request
// context names.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/LoadedPanel.h"
#include "NotificationService.h"
#include "utils/StringUtils.h"

namespace {

using namespace testing_support;

// Runs the notification loaders against a scripted service. A test starts the panel, signs in,
// waits for the request a loader sends, answers it under the same request context and then checks
// what went to the UI and whether another request followed. Because the host keeps all messages in
// one list, tests note its length before each step and search only past that mark. The pages built
// here hold items 100 ms apart, newest first.
class NotificationLoadsTest : public LoadedPanel {
  protected:
    // Finalizes through the host before the base class tears down what the host works with.
    void TearDown() override {
        (void)host.finalize(L"");
        LoadedPanel::TearDown();
    }
    // Base class parts are constructed before derived members, so host already exists when this
    // initializer binds to it.
    NotificationService service{host};
};

TEST_F(NotificationLoadsTest, OnLoadPagesBackFromNowAndSendsEachPageToTheUIAsAGroup) {
    start();
    // Read before sign-in, so a request that pages from the present must carry a timestamp at or
    // after it.
    const int64_t before = NotificationService::nowMs();
    service.signIn();
    const auto first = service.request(kTimelineLoad);
    ASSERT_TRUE(first);
    EXPECT_EQ(textOf(first->payload, L"/NEMessage/@action"), L"GetDataByTime");
    EXPECT_GE(StringUtils::convertStringToInt64(textOf(first->payload, L"/NEMessage/timestamp")), before);
    EXPECT_EQ(textOf(first->payload, L"/NEMessage/notifications-count-limit"), L"10");
    EXPECT_EQ(textOf(first->payload, L"/NEMessage/requestor-namespace"), kTimelineLoad);

    const int64_t newest = before - 60000;
    // The mark is taken before the answer is delivered; taken afterwards, it could skip messages
    // sent while the answer is handled.
    size_t mark = host.sentCount();
    EXPECT_EQ(service.answer(kTimelineLoad, page(L"t", 3, newest)), L"Success");
    const auto group = service.toUI(L"HistoricalTimelineNotification", mark);
    ASSERT_TRUE(group);
    EXPECT_EQ(countOf(group->payload, L"/htmlData/Notifications/Notification"), 3);
    const auto next = service.request(kTimelineLoad, mark);
    ASSERT_TRUE(next);
    // The items lie at newest, newest - 100 and newest - 200, and the next request starts at the
    // last of them.
    EXPECT_EQ(textOf(next->payload, L"/NEMessage/timestamp"), std::to_wstring(newest - 200)) << "the oldest of three";

    // The same short page again: nothing new, and the paging point steps back past it.
    mark = host.sentCount();
    EXPECT_EQ(service.answer(kTimelineLoad, page(L"t", 3, newest)), L"Success");
    const auto stepped = service.request(kTimelineLoad, mark);
    ASSERT_TRUE(stepped);
    // The point moves from newest - 200 to newest - 202, below every item of the repeated page. If
    // it stayed, the same page would be requested over and over.
    EXPECT_EQ(textOf(stepped->payload, L"/NEMessage/timestamp"), std::to_wstring(newest - 202));

    // Twelve more: seven of them make ten, the rest is not read and the load ends.
    mark = host.sentCount();
    EXPECT_EQ(service.answer(kTimelineLoad, page(L"u", 12, newest - 1000)), L"Success");
    const auto last = service.toUI(L"HistoricalTimelineNotification", mark);
    ASSERT_TRUE(last);
    // Three items were loaded by the first page and none by its repeat, so 3 + 7 reaches the ten
    // at which the load ends.
    EXPECT_EQ(countOf(last->payload, L"/htmlData/Notifications/Notification"), 7);
    EXPECT_EQ(service.requestsSince(kTimelineLoad, mark), 0u) << "the request would have been sent by now";
}

TEST_F(NotificationLoadsTest, FirstPageOfTwelveGivesTenAndEndsTheLoad) {
    start();
    service.signIn();
    ASSERT_TRUE(service.request(kTimelineLoad));
    const size_t mark = host.sentCount();
    EXPECT_EQ(service.answer(kTimelineLoad, page(L"n", 12, NotificationService::nowMs() - 60000)), L"Success");
    const auto group = service.toUI(L"HistoricalTimelineNotification", mark);
    ASSERT_TRUE(group);
    // Nothing was loaded before, so this page alone fills the quota: ten of its twelve items go
    // out in one group and two are left.
    EXPECT_EQ(countOf(group->payload, L"/htmlData/Notifications/Notification"), 10);
    EXPECT_EQ(service.requestsSince(kTimelineLoad, mark), 0u);
    // The late answer is still accepted with "Success", so the reply alone does not show that the
    // load is over; the missing request does.
    EXPECT_EQ(service.answer(kTimelineLoad, page(L"late", 3, 1000)), L"Success");
    EXPECT_EQ(service.requestsSince(kTimelineLoad, mark), 0u) << "a reply after the load ended is dropped";
}

TEST_F(NotificationLoadsTest, FullPageRaisesTheLimitAndCodeOneSaysThereIsNoMore) {
    start();
    service.signIn();
    ASSERT_TRUE(service.request(kTimelineLoad));
    // Ten items the timeline does not list fill the page without loading anything.
    size_t mark = host.sentCount();
    // Ten items came back for a limit of 10, yet none of them counts as loaded because of their
    // state. The loader asks again with room for 20 instead of ending.
    EXPECT_EQ(service.answer(kTimelineLoad, page(L"x", 10, NotificationService::nowMs() - 5000, L"EXPIRED")),
              L"Success");
    const auto raised = service.request(kTimelineLoad, mark);
    ASSERT_TRUE(raised);
    EXPECT_EQ(textOf(raised->payload, L"/NEMessage/notifications-count-limit"), L"20");

    mark = host.sentCount();
    EXPECT_EQ(service.answer(kTimelineLoad, L"<notification-error><error code=\"1\"/></notification-error>"),
              L"Success");
    // Code 1 ends the load even though nothing was loaded, and the UI is told so by a message of
    // its own.
    EXPECT_TRUE(service.toUI(L"NoMoreTimelineNotification", mark));
    EXPECT_EQ(service.requestsSince(kTimelineLoad, mark), 0u);
}

TEST_F(NotificationLoadsTest, LoadAfterTheNetworkRetryStartsFromNowAgain) {
    start();
    service.signIn();
    ASSERT_TRUE(service.request(kTimelineLoad));
    // Puts the paging point at 4800, just after the epoch: 5000 less two steps of 100. If the
    // retry kept that point, the timestamp check below would fail.
    EXPECT_EQ(service.answer(kTimelineLoad, page(L"t", 3, 5000)), L"Success");
    const size_t mark = host.sentCount();
    const int64_t before = NotificationService::nowMs();
    // The retry message has to come before onDocumentReady: the first resets the loader, the
    // second makes it ask again. The limit is back at 10 as well.
    EXPECT_EQ(host.deliver(message(L"HEX_NETWORK_ERROR_RETRY")).text, L"Success");
    EXPECT_EQ(host.deliver(message(L"onDocumentReady", L"again")).text, L"Success");
    const auto again = service.request(kTimelineLoad, mark);
    ASSERT_TRUE(again);
    EXPECT_GE(StringUtils::convertStringToInt64(textOf(again->payload, L"/NEMessage/timestamp")), before);
    EXPECT_EQ(textOf(again->payload, L"/NEMessage/notifications-count-limit"), L"10");
}

TEST_F(NotificationLoadsTest, PinnedItemsAreAskedForOnlyWithTheFeatureAndGoToTheUINewestFirst) {
    start();
    service.signIn();
    // The eight requests show that loading after sign-in did take place, which gives the zero on
    // the next line its meaning.
    ASSERT_EQ(service.updatesRequests().size(), 8u);
    EXPECT_EQ(service.requestsSince(kPinnedLoad, 0), 0u) << "the pinned feature is off";
    EXPECT_EQ(host.deliver(message(L"SignedOut")).text, L"Success");

    service.enablePinnedFeature();
    // Marked after the feature is enabled, so the request found below can only come from the
    // second sign-in.
    size_t mark = host.sentCount();
    EXPECT_EQ(host.deliver(message(L"SignInComplete")).text, L"Success");
    const auto pinned = service.request(kPinnedLoad, mark);
    ASSERT_TRUE(pinned);
    EXPECT_EQ(textOf(pinned->payload, L"/NEMessage/pinState"), L"true");
    EXPECT_EQ(textOf(pinned->payload, L"/NEMessage/notifications-count-limit"), L"10");

    mark = host.sentCount();
    const int64_t base = NotificationService::nowMs() - 10000;
    std::wstring items;
    // The offsets are out of order on purpose, and each id repeats its offset. The expected p400,
    // p300, p200, p100 can therefore only come from sorting by time, not from keeping the order of
    // arrival.
    for (const int64_t offset : {300, 100, 400, 200})
        items += envelope(L"p" + std::to_wstring(offset), base + offset, L"NEW", L"<isPinned>true</isPinned>");
    EXPECT_EQ(service.answer(kPinnedLoad, L"<r><notifications>" + items + L"</notifications></r>"), L"Success");
    const auto shown = service.toUI(L"HistoricalPinnedTimelineNotification", mark);
    ASSERT_TRUE(shown);
    EXPECT_EQ(textsOf(shown->payload, L"/htmlData/Notifications/Notification/id"),
              (std::vector<std::wstring>{L"p400", L"p300", L"p200", L"p100"}));
    EXPECT_EQ(service.answer(kPinnedLoad, L"<notification-error><error code=\"1\"/></notification-error>"),
              L"Success");
}

TEST_F(NotificationLoadsTest, UpdatesAndRequestsAreAskedKindByKindAndOnlyCodeOneEndsAKind) {
    start();
    service.signIn();
    const std::vector<std::wstring> requests = service.updatesRequests();
    ASSERT_EQ(requests.size(), 8u);
    // Each context is the namespace followed directly by the type, with no separator. The order
    // matters, since the loop compares request by request; the size check above keeps the index in
    // range.
    const std::vector<std::wstring> kinds{
        L"com.quillon.portfoly.v1invitation.feedback.circle", L"com.quillon.portfoly.v1invitation.coown.project",
        L"com.quillon.portfoly.v1invitation.coown.collection", L"com.quillon.nimbulo.v1sharing.invite",
        L"com.quillon.slep.v1sharing.invite", L"com.quillon.designlibrary.v1sharing.invite",
        L"com.quillon.slep.designlibrary.v1sharing.invite", L"com.quillon.yonder.production.v1sharing.invite"};
    for (size_t index = 0; index < kinds.size(); ++index) {
        EXPECT_EQ(textOf(requests[index], L"/NEMessage/request-context"), kinds[index]);
        EXPECT_EQ(textOf(requests[index], L"/NEMessage/requestor-namespace"), kUpdatesRequestsLoad);
    }
    // The answer names its kind in request-context, so the two errors below reach different kinds.
    // Code 1 is a normal end and gives "Success"; code 2 gives "Failure", as does text that is not
    // XML.
    EXPECT_EQ(service.answer(kUpdatesRequestsLoad, L"<notification-error><request-context>" + kinds[3] +
                                                       L"</request-context><error code=\"1\"/></notification-error>"),
              L"Success");
    EXPECT_EQ(service.answer(kUpdatesRequestsLoad, L"<notification-error><request-context>" + kinds[4] +
                                                       L"</request-context><error code=\"2\"/></notification-error>"),
              L"Failure");
    EXPECT_EQ(service.answer(kUpdatesRequestsLoad, L"not xml"), L"Failure");
}

TEST_F(NotificationLoadsTest, SignalsAreTurnedIntoOneRequestByIdForTheirTimelinePairs) {
    start();
    service.signIn();
    const size_t mark = host.sentCount();
    // Two signals carry a timeline pair of type and sub-type; the invitation between them does not
    // and is left out of the request.
    EXPECT_EQ(service.answer(L"qslc.lobby.BL.Notifications.Timeline",
                             L"<notifications-signal>"
                             L"<notification-signal type=\"com.quillon.qslc.generic.v1\" sub-type=\"promo\">"
                             L"<notification-id>first</notification-id></notification-signal>"
                             L"<notification-signal type=\"com.quillon.nimbulo.v1\" sub-type=\"sharing.invite\">"
                             L"<notification-id>invite</notification-id></notification-signal>"
                             L"<notification-signal type=\"com.quillon.qslc.generic.v1\" sub-type=\"promo\">"
                             L"<notification-id>a&amp;b</notification-id></notification-signal>"
                             L"</notifications-signal>"),
              L"Success");
    const auto request = service.request(L"qslc.lobby.BL.Notifications.Timeline.Data", mark);
    ASSERT_TRUE(request);
    EXPECT_EQ(textOf(request->payload, L"/NEMessage/@action"), L"GetDataByID");
    // The id arrives as a&amp;b and is compared after parsing as a&b. The loader must escape it
    // again when it builds the request, or the payload would not be valid XML.
    EXPECT_EQ(textsOf(request->payload, L"/NEMessage/notification-ids/notification-id"),
              (std::vector<std::wstring>{L"first", L"a&b"}));
    // Both ids travel in one request; one request per signal would give 2 here.
    EXPECT_EQ(service.requestsSince(L"qslc.lobby.BL.Notifications.Timeline.Data", mark), 1u);
}

TEST_F(NotificationLoadsTest, HistoryGoesOnFromTheOnLoadPointAndSendsTenNewestFirst) {
    start();
    service.signIn();
    ASSERT_TRUE(service.request(kTimelineLoad));
    // Lies 100 seconds back, so the point left by the on-load fetcher, which started from the time
    // of sign-in, must be later. Code 1 ends that load without moving the point to an item.
    const int64_t newest = NotificationService::nowMs() - 100000;
    EXPECT_EQ(service.answer(kTimelineLoad, L"<notification-error><error code=\"1\"/></notification-error>"),
              L"Success");

    size_t mark = host.sentCount();
    EXPECT_EQ(host.deliver(message(L"getHistoricalNotifications")).text, L"Success");
    const auto first = service.request(kHistoryLoad, mark);
    ASSERT_TRUE(first);
    EXPECT_EQ(textOf(first->payload, L"/NEMessage/notifications-count-limit"), L"10");
    const std::wstring point = textOf(first->payload, L"/NEMessage/timestamp");
    EXPECT_GE(StringUtils::convertStringToInt64(point), newest) << "the on-load fetcher's point";
    // The first history request is still unanswered, and a second one is refused rather than
    // queued. The answer below makes the loader free again.
    EXPECT_EQ(host.deliver(message(L"getHistoricalNotifications")).text, L"Failure") << "a load is under way";

    mark = host.sentCount();
    EXPECT_EQ(service.answer(kHistoryLoad, page(L"h", 12, newest)), L"Success");
    const auto older = service.toUI(L"HistoricalTimelineNotification", mark);
    ASSERT_TRUE(older);
    std::vector<std::wstring> expected;
    // The page numbers its items from 1, newest first, so h1 to h10 are the ten newest and h11 and
    // h12 are not sent.
    for (int index = 1; index <= 10; ++index)
        expected.push_back(L"h" + std::to_wstring(index));
    EXPECT_EQ(textsOf(older->payload, L"/htmlData/Notifications/Notification/id"), expected);

    mark = host.sentCount();
    EXPECT_EQ(host.deliver(message(L"getHistoricalNotifications")).text, L"Success");
    const auto further = service.request(kHistoryLoad, mark);
    ASSERT_TRUE(further);
    // That is the time of h10, nine steps of 100 below newest. Starting from h12 at newest - 1100
    // instead would lose the two items that were not sent.
    EXPECT_EQ(textOf(further->payload, L"/NEMessage/timestamp"), std::to_wstring(newest - 900));
    // A page without items is a valid answer too and gets "Success".
    EXPECT_EQ(service.answer(kHistoryLoad, page(L"h", 0, 0)), L"Success");
}

}  // namespace
