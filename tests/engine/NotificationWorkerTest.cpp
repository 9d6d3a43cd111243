// The notification worker's envelope work, with a store and a host of the test's own.

#include <gtest/gtest.h>

#include "engine/NotificationWorker.h"
#include "engine/WorkerFakes.h"

namespace {

using worker_fakes::envelopeOf;
using worker_fakes::FakeOutput;
using worker_fakes::FakeStore;
using Lines = std::vector<std::wstring>;

// The context expected in the toast of a single timeline item. The empty context element belongs
// to items without a popupRestriction; an item that has one shows its text there.
constexpr wchar_t kTimelineContext[] =
    L"<data><actionMessage><id>%ID%</id></actionMessage><context/></data>";

// Builds the line expected for one item's toast: id b gives the message 'toast b', an empty title,
// the id 'b' and the context with b in place of the four characters %ID%. The id goes in
// unescaped, so it must be plain text.
std::wstring timelineToast(const std::wstring& id, const std::wstring& message = L"") {
    std::wstring context = kTimelineContext;
    context.replace(context.find(L"%ID%"), 4, id);
    return L"tray '" + (message.empty() ? L"toast " + id : message) + L"' title '' id '" + id +
           L"' activity 0 on timelineViewOSTrayAction context " + context;
}

class NotificationWorkerTest : public ::testing::Test {
  protected:
    // The worker acts on the fixture's own store, output, map and total, not on copies: tests
    // change store.shape or the total after this call and the worker follows the change.
    void makeWorker(NotificationWorkerSettings settings = {}) {
        worker = std::make_unique<NotificationWorker>(store, output, wakeEvent,
                                                      NotificationWorker::AppUpdateTrays{held, appUpdatesTotal},
                                                      L"You have {0} App updates available", settings);
    }
    [[nodiscard]] size_t heldCount() const { return held.get().size(); }
    void SetUp() override { makeWorker(); }

    FakeStore store;
    FakeOutput output;
    platform::Event wakeEvent;
    LockedValue<std::map<std::wstring, PendingTrayNotification>> held;
    // Zero means that no count has arrived. The worker puts it back to zero once it has shown the
    // held updates.
    std::atomic<int32_t> appUpdatesTotal{0};
    // Declared last and so destroyed first, while the store, the output and the event it was given
    // still exist.
    std::unique_ptr<NotificationWorker> worker;
};

// The envelope lists c 300, b 200, a 1000. As numbers that sorts to b, c, a; as text, "1000" would
// come before "200". The toasts go out one by one in that order, ahead of the one message that
// lists all three ids.
TEST_F(NotificationWorkerTest, FreshItemsAreSentOldestFirstWithOneToastEach) {
    EXPECT_EQ(worker->processEnvelope(envelopeOf({{L"c", L"300"}, {L"b", L"200"}, {L"a", L"1000"}})),
              NotificationWorker::EnvelopeResult::Processed);
    EXPECT_EQ(output.lines(),
              (Lines{timelineToast(L"b"), timelineToast(L"c"), timelineToast(L"a"),
                     L"UI FreshTimelineNotification b c a"}))
        << "timestamps compare as numbers: 1000 is the newest";
    EXPECT_EQ(store.receipts, (Lines{L"b", L"c", L"a"})) << "generic notifications report their receipt";
}

// Equal timestamps neither order two items nor identify them, so one must not replace the other
// and the envelope's own order decides.
TEST_F(NotificationWorkerTest, TwoNotificationsWithOneTimestampBothAppearInDocumentOrder) {
    (void)worker->processEnvelope(envelopeOf({{L"second", L"5"}, {L"first", L"5"}}));
    EXPECT_EQ(output.lines().back(), L"UI FreshTimelineNotification second first");
}

TEST_F(NotificationWorkerTest, ARedeliveryUpdatesTheItemWithoutAToastAndExpiryRemovesItsToast) {
    (void)worker->processEnvelope(envelopeOf({{L"a", L"1"}}));
    // The first delivery leaves its toast and its list line behind. The check below starts after
    // them and sees just what the two later deliveries add.
    const size_t before = output.lines().size();
    (void)worker->processEnvelope(envelopeOf({{L"a", L"1", L"custom", L"READ"}}));
    (void)worker->processEnvelope(envelopeOf({{L"a", L"1", L"custom", L"EXPIRED"}}));
    const Lines lines = output.lines();
    // READ brings one update line and no toast. EXPIRED first removes the toast by its id and then
    // sends the update.
    EXPECT_EQ(Lines(lines.begin() + static_cast<long>(before), lines.end()),
              (Lines{L"UI UpdateTimelineNotification a",
                     L"remove <data><notificationID>a</notificationID></data>",
                     L"UI UpdateTimelineNotification a"}));
}

TEST_F(NotificationWorkerTest, EnvelopesWithoutNotificationsAndTextThatIsNotXmlSendNothing) {
    EXPECT_EQ(worker->processEnvelope(L"<notifications/>"), NotificationWorker::EnvelopeResult::NoNotifications);
    EXPECT_EQ(worker->processEnvelope(L"not xml"), NotificationWorker::EnvelopeResult::NotXml);
    // Processed describes the envelope, not its items: it is returned although the one
    // notification inside is dropped.
    EXPECT_EQ(worker->processEnvelope(L"<notifications><notification><notification-id>x</notification-id>"
                                      L"</notification></notifications>"),
              NotificationWorker::EnvelopeResult::Processed)
        << "a notification without a timestamp is skipped";
    EXPECT_TRUE(output.lines().empty());
}

TEST_F(NotificationWorkerTest, ItemsOutsideTheTimelineAreFiledButNotListed) {
    // The store runs shape on the items it makes, so a test can set their fields by id or sub
    // type. The hidden item is the older one and would head the list if it were listed.
    store.shape = [](LiveNotification& item) { item.listedInTimeline = item.id != L"hidden"; };
    (void)worker->processEnvelope(envelopeOf({{L"hidden", L"1"}, {L"shown", L"2"}}));
    EXPECT_EQ(output.lines().back(), L"UI FreshTimelineNotification shown");
}

TEST_F(NotificationWorkerTest, GroupedToastsCountTheirNotificationsAndAGroupOfOneKeepsItsOwnText) {
    // i1, i2 and i3 form one group through their sub type, s1 another. The solo item also gets a
    // trayMessage whose {0} must come out as typed, because it is the user's text and not a
    // template.
    store.shape = [](LiveNotification& item) {
        item.grouped = item.subType == L"invite" || item.subType == L"solo";
        item.groupTitle = L"Invitations";
        item.groupMessageTemplate = L"You have {0} new invitations";
        if (item.subType == L"solo")
            item.trayMessage = L"A {0} in the user's own text";
    };
    (void)worker->processEnvelope(envelopeOf(
        {{L"i1", L"1", L"invite"}, {L"s1", L"2", L"solo"}, {L"i2", L"3", L"invite"}, {L"i3", L"4", L"invite"}}));
    const Lines lines = output.lines();
    ASSERT_EQ(lines.size(), 3u);
    // Group toasts follow the list message, whereas the toast of an ungrouped item precedes it.
    EXPECT_EQ(lines[0], L"UI FreshTimelineNotification i1 s1 i2 i3");
    // The group's toast takes its title from the items, puts 3 in place of {0}, leaves the id
    // empty and points its context at i3, the member with the highest timestamp.
    EXPECT_EQ(lines[1], L"tray 'You have 3 new invitations' title 'Invitations' id '' activity 0 on "
                        L"timelineViewOSTrayAction context <data><actionMessage><id>i3</id></actionMessage></data>");
    EXPECT_EQ(lines[2], L"tray 'A {0} in the user's own text' title '' id '' activity 0 on "
                        L"timelineViewOSTrayAction context <data><actionMessage><id>s1</id></actionMessage></data>");
}

// Once parsed, the id contains a closing id tag and an ampersand. Pasted raw into the context it
// would end the id element early, so it has to be escaped again on the way out.
TEST_F(NotificationWorkerTest, AGroupedContextIsBuiltWithTheDom) {
    store.shape = [](LiveNotification& item) {
        item.grouped = true;
        item.groupMessageTemplate = L"{0} items";
    };
    (void)worker->processEnvelope(envelopeOf({{L"a&lt;/id&gt;&amp;", L"1"}}));
    ASSERT_FALSE(output.lines().empty());
    EXPECT_NE(output.lines().back().find(L"<id>a&lt;/id&gt;&amp;</id>"), std::wstring::npos)
        << output.lines().back();
}

TEST_F(NotificationWorkerTest, APendingRequestUpdatesTheHeaderBarAndTheDock) {
    store.shape = [](LiveNotification& item) {
        item.category = 1;
        item.listedInTimeline = false;
        item.popupRestriction = L"RestrictPopup";
    };
    store.headerAnswer = true;
    store.headerText = L"1 Invite";
    store.pendingCount = 1;
    store.headerKind = 0;
    (void)worker->processEnvelope(envelopeOf({{L"r1", L"1", L"sharing.invite"}}));
    // Without a header answer the worker sends an empty header of kind 1 and a dock count of 0,
    // although headerKind is still 0 and pendingCount still 1. The INPROGRESS request also gets no
    // toast.
    store.headerAnswer = false;
    store.headerText.clear();
    (void)worker->processEnvelope(envelopeOf({{L"r2", L"2", L"sharing.invite", L"INPROGRESS"}}));
    EXPECT_EQ(output.lines(),
              (Lines{L"UI UpdateNotification r1", L"header 0 '1 Invite'", L"dock true 1",
                     L"tray 'toast r1' title '' id 'r1' activity 0 on updateRequestViewOSTrayAction context "
                     L"<data><actionMessage><id>r1</id></actionMessage><context>RestrictPopup</context></data>",
                     L"UI UpdateNotification r2", L"header 1 ''", L"dock false 0"}));
}

TEST_F(NotificationWorkerTest, AMachineActiveToastAsksForActivity) {
    store.shape = [](LiveNotification& item) { item.showWhenMachineActive = true; };
    (void)worker->processEnvelope(envelopeOf({{L"a", L"1"}}));
    EXPECT_NE(output.lines().front().find(L"activity 1"), std::wstring::npos);
}

class HeldAppUpdatesTest : public NotificationWorkerTest {
  protected:
    // Replaces the base set-up instead of extending it, so the single worker made is the one with
    // the ten-minute hold.
    void SetUp() override {
        NotificationWorkerSettings settings;
        settings.appUpdateHold = std::chrono::minutes(10);
        makeWorker(settings);
        store.shape = [](LiveNotification& item) {
            item.type = L"APPS_NOTIFICATIONS";
            item.category = 1;
            // Held updates are told apart by this context. Deriving it from the id makes u1 and u2
            // two entries, and u1 delivered twice one entry.
            item.popupRestriction = L"context-" + item.id;
            item.trayTitle = L"Update";
        };
    }
    void deliverUpdates(const std::vector<std::wstring>& ids) {
        std::vector<worker_fakes::Item> items;
        for (const std::wstring& id : ids)
            items.push_back({id, L"1", L"UPDATES_AVAILABLE_NOTIFICATIONS", L"NEW", L"APPS_NOTIFICATIONS"});
        (void)worker->processEnvelope(envelopeOf(items));
    }
};

TEST_F(HeldAppUpdatesTest, ToastsWaitForTheAppsPanelsCountsAndAreThenSummarised) {
    deliverUpdates({L"u1", L"u2"});
    EXPECT_TRUE(output.lines().empty()) << "app updates are neither listed nor toasted at once";
    EXPECT_EQ(heldCount(), 2u);
    worker->showHeldAppUpdates(NotificationWorker::Clock::now());
    EXPECT_TRUE(output.lines().empty()) << "no count has arrived yet";
    appUpdatesTotal = 3;
    worker->showHeldAppUpdates(NotificationWorker::Clock::now());
    EXPECT_TRUE(output.lines().empty()) << "three are expected, two are held";
    appUpdatesTotal = 2;
    worker->showHeldAppUpdates(NotificationWorker::Clock::now());
    // The summary puts the number held in place of {0}, drops the items' own title and takes its
    // id and context from u1.
    EXPECT_EQ(output.lines(),
              (Lines{L"tray 'You have 2 App updates available' title '' id '' activity 0 on "
                     L"updateRequestViewOSTrayAction context <data><actionMessage><id>u1</id></actionMessage>"
                     L"<context>context-u1</context></data>"}));
    EXPECT_EQ(heldCount(), 0u);
    EXPECT_EQ(appUpdatesTotal.load(), 0);
}

TEST_F(HeldAppUpdatesTest, ASingleUpdateKeepsItsOwnTextAndARepeatedContextIsHeldOnce) {
    deliverUpdates({L"u1"});
    (void)worker->processEnvelope(envelopeOf({{L"u1", L"2", L"UPDATES_AVAILABLE_NOTIFICATIONS", L"NEW",
                                               L"APPS_NOTIFICATIONS"}}));
    // The repeated u1 must count once: one held matches the total of one. Held twice, it would not
    // match and no toast would appear.
    appUpdatesTotal = 1;
    worker->showHeldAppUpdates(NotificationWorker::Clock::now());
    ASSERT_EQ(output.lines().size(), 1u);
    EXPECT_EQ(output.lines()[0].substr(0, 31), L"tray 'toast u1' title 'Update' ");
}

TEST_F(HeldAppUpdatesTest, HeldToastsAreShownOnceTheHoldHasPassedWithoutCounts) {
    deliverUpdates({L"u1", L"u2", L"u3"});
    // The time is an argument, so the hold can pass without a real wait. The total is still zero
    // here, which leaves the elapsed ten minutes as the one reason to show the toasts.
    worker->showHeldAppUpdates(NotificationWorker::Clock::now() + std::chrono::minutes(10));
    ASSERT_EQ(output.lines().size(), 1u);
    EXPECT_EQ(output.lines()[0].substr(0, 40), L"tray 'You have 3 App updates available' ");
}

}  // namespace
