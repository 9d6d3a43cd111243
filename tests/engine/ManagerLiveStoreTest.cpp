// The notification worker on the real notifications manager, with the tests' own notification family: live
// envelopes filed in timestamp order, fresh and updated items, their toasts, expiry, pending invitations.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "support/TestNotificationFamily.h"
#include "engine/ManagerLiveStore.h"
#include "engine/NotificationWorker.h"
#include "engine/NotificationsManager.h"
#include "engine/WorkerFakes.h"

namespace {

using worker_fakes::envelopeOf;
using Lines = std::vector<std::wstring>;

// Joins the real manager and store to a worker whose output is recorded as lines of text, so a
// test can feed in an envelope and read what would have reached the UI, the tray, the header bar
// and the dock.
class ManagerLiveStoreTest : public testing_support::EngineFixture {
  protected:
    ManagerLiveStoreTest()
        : store(manager, [](const std::wstring&) { return true; }),
          worker(store, output, wakeEvent, NotificationWorker::AppUpdateTrays{held, appUpdatesTotal},
                 L"{0} updates") {}
    void SetUp() override {
        EngineFixture::SetUp();
        testing_support::registerTestNotificationFamily();
    }

    // Reduces the recorded output to what the ordering test compares. UI and remove lines stay
    // whole, a tray line shrinks to "tray " and its id, and other lines are dropped. A tray line
    // containing id 'a' becomes "tray a".
    [[nodiscard]] Lines uiAndTrays() const {
        Lines lines;
        for (const std::wstring& line : output.lines()) {
            if (line.starts_with(L"UI ") || line.starts_with(L"remove "))
                lines.push_back(line);
            else if (line.starts_with(L"tray ")) {
                // The 5 is the length of the searched text with its opening quote, so the position
                // lands on the first character of the id, and the next quote ends it.
                const size_t id = line.find(L" id '") + 5;
                lines.push_back(L"tray " + line.substr(id, line.find(L'\'', id) - id));
            }
        }
        return lines;
    }

    // Members are built in the order they are declared. The store needs the manager, and the
    // worker needs the store, output, event, tray map and counter, so the worker must stay last.
    // That also destroys it first.
    NotificationsManager manager;
    ManagerLiveStore store;
    worker_fakes::FakeOutput output;
    platform::Event wakeEvent;
    LockedValue<std::map<std::wstring, PendingTrayNotification>> held;
    std::atomic<int32_t> appUpdatesTotal{0};
    NotificationWorker worker;
};

// Timestamps are compared as numbers: 999999999999 has one digit less than the others and comes
// first, although as text it would sort after them. b and same share a timestamp and keep their
// order within the envelope.
TEST_F(ManagerLiveStoreTest, NotificationsOfOneEnvelopeAreFiledOldestFirstAndEachIsToasted) {
    (void)worker.processEnvelope(envelopeOf({{L"c", L"1700000000300", L"promo"},
                                             {L"b", L"1700000000200", L"promo"},
                                             {L"same", L"1700000000200", L"promo"},
                                             {L"a", L"999999999999", L"promo"}}));
    EXPECT_EQ(uiAndTrays(),
              (Lines{L"tray a", L"tray b", L"tray same", L"tray c", L"UI FreshTimelineNotification a b same c"}));
}

TEST_F(ManagerLiveStoreTest, ARedeliveryUpdatesTheItemAndExpiryTakesItsToastAway) {
    (void)worker.processEnvelope(envelopeOf({{L"n", L"1700000000000", L"promo"}}));
    // Marks where the first delivery's output ends, so the checks look only at what the two
    // re-deliveries add.
    const size_t before = output.lines().size();
    (void)worker.processEnvelope(envelopeOf({{L"n", L"1700000000000", L"promo", L"NEW"}}));
    (void)worker.processEnvelope(envelopeOf({{L"n", L"1700000000000", L"promo", L"EXPIRED"}}));
    const Lines lines = output.lines();
    const Lines after(lines.begin() + static_cast<long>(before), lines.end());
    ASSERT_FALSE(after.empty());
    // The re-delivery must announce itself to the UI before anything else appears.
    EXPECT_EQ(after.front(), L"UI UpdateTimelineNotification n") << "a re-delivery is an update, not a toast";
    // Searched for at any position, since the update lines stand around it. Its exact place is not
    // part of this check.
    EXPECT_NE(std::find(after.begin(), after.end(), L"remove <data><notificationID>n</notificationID></data>"),
              after.end());
    for (const std::wstring& line : after)
        EXPECT_FALSE(line.starts_with(L"tray ")) << line;
}

// One pending invitation reaches three places in a fixed order: the UI item, the header bar with
// its count text, and the dock badge with the number 1.
TEST_F(ManagerLiveStoreTest, APendingInvitationUpdatesTheHeaderBarAndTheDock) {
    (void)worker.processEnvelope(envelopeOf(
        {{L"invite", L"1700000000000", L"sharing.invite", L"NEW", L"com.quillon.nimbulo.v1"}}));
    const Lines lines = output.lines();
    // Fatal, because the three lines are then read by index. Further lines are allowed.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"UI UpdateNotification invite");
    EXPECT_EQ(lines[1], L"header 0 '1 Invite'");
    EXPECT_EQ(lines[2], L"dock true 1");
}

}  // namespace
