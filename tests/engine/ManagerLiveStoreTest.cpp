// The notification worker on the real notifications manager, with a family of the tests' own for the
// generic type: live envelopes filed in timestamp order, fresh and updated items, their toasts, expiry.

#include <gtest/gtest.h>

#include <mutex>

#include "EngineFixture.h"
#include "engine/ManagerLiveStore.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationFactory.h"
#include "engine/NotificationWorker.h"
#include "engine/NotificationsManager.h"
#include "engine/WorkerFakes.h"
#include "host/XmlRecord.h"

namespace {

using worker_fakes::envelopeOf;
using Lines = std::vector<std::wstring>;

// Renders the fields the list-item tests read; its toast says "toast <id>", or opens a page when its
// sub-type says so.
class LiveTestNotification : public NotificationBase {
  public:
    bool generateNotificationXML() override {
        return writeXmlRecord({L"Notification",
                               {},
                               {},
                               {{L"id", id}, {L"type", type}, {L"subtype", subType}, {L"timeString", timeString},
                                {L"state", state}}},
                              notificationXML);
    }
    bool parseNotification(const NotificationEnvelope& envelope) override {
        return NotificationBase::parseNotification(envelope) && generateMessageStrings();
    }
    bool generateMessageStrings() override {
        trayText = L"toast " + id;
        return true;
    }
    [[nodiscard]] std::wstring getPopupRestriction() const override {
        return subType == L"openURL" ? L"RestrictPopup" : L"";
    }
};

void registerTestFamily() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        timelineNotificationFactory().registerClass(L"com.quillon.qslc.generic.v1", std::nullopt,
                                                    makeNotificationOf<LiveTestNotification>());
    });
}

class ManagerLiveStoreTest : public testing_support::EngineFixture {
  protected:
    ManagerLiveStoreTest()
        : store(manager, [](const std::wstring&) { return true; }),
          worker(store, output, wakeEvent, NotificationWorker::AppUpdateTrays{held, appUpdatesTotal},
                 L"{0} updates") {}
    void SetUp() override {
        EngineFixture::SetUp();
        registerTestFamily();
    }

    [[nodiscard]] Lines uiAndTrays() const {
        Lines lines;
        for (const std::wstring& line : output.lines()) {
            if (line.starts_with(L"UI ") || line.starts_with(L"remove "))
                lines.push_back(line);
            else if (line.starts_with(L"tray "))
                lines.push_back(line.substr(0, line.find(L"' title")) + L"'");
        }
        return lines;
    }

    NotificationsManager manager;
    ManagerLiveStore store;
    worker_fakes::FakeOutput output;
    platform::Event wakeEvent;
    LockedValue<std::map<std::wstring, PendingTrayNotification>> held;
    std::atomic<int32_t> appUpdatesTotal{0};
    NotificationWorker worker;
};

TEST_F(ManagerLiveStoreTest, NotificationsOfOneEnvelopeAreFiledOldestFirstAndEachIsToasted) {
    (void)worker.processEnvelope(envelopeOf({{L"c", L"1700000000300", L"promo"},
                                             {L"b", L"1700000000200", L"promo"},
                                             {L"same", L"1700000000200", L"promo"},
                                             {L"a", L"999999999999", L"promo"}}));
    EXPECT_EQ(uiAndTrays(), (Lines{L"tray 'toast a'", L"tray 'toast b'", L"tray 'toast same'", L"tray 'toast c'",
                                   L"UI FreshTimelineNotification a b same c"}));
}

TEST_F(ManagerLiveStoreTest, ARedeliveryUpdatesTheItemAndExpiryTakesItsToastAway) {
    (void)worker.processEnvelope(envelopeOf({{L"n", L"1700000000000", L"promo"}}));
    const size_t before = output.lines().size();
    (void)worker.processEnvelope(envelopeOf({{L"n", L"1700000000000", L"promo", L"NEW"}}));
    (void)worker.processEnvelope(envelopeOf({{L"n", L"1700000000000", L"promo", L"EXPIRED"}}));
    const Lines lines = output.lines();
    const Lines after(lines.begin() + static_cast<long>(before), lines.end());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), L"UI UpdateTimelineNotification n") << "a re-delivery is an update, not a toast";
    EXPECT_NE(std::find(after.begin(), after.end(), L"remove <data><notificationID>n</notificationID></data>"),
              after.end());
    for (const std::wstring& line : after)
        EXPECT_FALSE(line.starts_with(L"tray ")) << line;
}

TEST_F(ManagerLiveStoreTest, APageOpeningToastRestrictsThePopup) {
    (void)worker.processEnvelope(envelopeOf({{L"page", L"1700000000000", L"openURL"}}));
    ASSERT_FALSE(output.lines().empty());
    EXPECT_NE(output.lines().front().find(L"<context>RestrictPopup</context>"), std::wstring::npos)
        << output.lines().front();
}

}  // namespace
