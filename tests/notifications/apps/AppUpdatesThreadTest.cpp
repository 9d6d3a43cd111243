// App updates under threads: the worker files updates and new app versions, ignored ones among them, while
// the host's thread delivers the Apps panel's counts and reports, clicks, "Update All" and view switches. The
// host answers each UserAction only after another thread of its own has delivered a report into the library,
// which deadlocks if the UserAction leaves under the manager's lock.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "notifications/apps/AppsNotificationClasses.h"
#include "notifications/apps/FamilyTestFixture.h"

namespace {

// Indices 0 to 5 are the ignored updates and 6 to 23 the ones that may be filed. contextOf, SetUp
// and the final checks split at kIgnored, so it must stay below kContexts.
constexpr int kContexts = 24;
constexpr int kIgnored = 6;

// Index 3 gives "ign-3" and index 7 gives "c-7", so an ignored context cannot equal a filed one.
std::wstring contextOf(int index) {
    return (index < kIgnored ? L"ign-" : L"c-") + std::to_wstring(index);
}

std::wstring reportFor(const std::wstring& context, const std::wstring& mode, int progress) {
    return L"<propertyChange><propertyID>productsAppListChanged</"
           L"propertyID><data><productsInfo><actionDetails>"
           L"<UpdateProducts/></actionDetails><objects><object><context>" +
           context + L"</context><mode>" + mode + L"</mode><progress>" + std::to_wstring(progress) +
           L"</progress></object></objects></productsInfo></data></propertyChange>";
}

// callingBackSend is a plain function without captures, so the emulator's own send is kept here.
// SetUp must fill it before initialize receives the table, as every send ends in a call through
// it.
HostSendFunction forwardedSend = nullptr;
// Atomic because the count goes up in whichever thread makes the send, while the test reads it
// from its own.
std::atomic<int> callbacksMade{0};

// The host's send: a UserAction is answered once another host thread has delivered a report for it.
const wchar_t* callingBackSend(const RawMessage* message, ReplyReleaseFn* releaseSlot) {
    if (std::wstring(message->name) == L"UserAction") {
        std::wstring payload = message->payload;
        // Nine is the length of "<context>", so open points at the first character of the text.
        const size_t open = payload.find(L"<context>") + 9;
        const std::wstring context = payload.substr(open, payload.find(L"</context>") - open);
        std::thread other([context] {
            (void)LobbyAppBLMessageProcessor::getInstance().HandleMessagesFromAppsPanel(
                reportFor(context, L"progress", 50));
        });
        // The join makes the send wait for the report. If the caller held a lock the report needs,
        // neither thread could go on and the test would hang here.
        other.join();
        ++callbacksMade;
    }
    return forwardedSend(message, releaseSlot);
}

class AppUpdatesThreadTest : public testing_support::FamilyTestFixture {
  protected:
    void SetUp() override {
        FamilyTestFixture::SetUp();
        registerAppsNotificationClasses();
        callbacks = host.callbacks();
        forwardedSend = callbacks.send;
        // The table is changed before initialize sees it, so the library starts with the replaced
        // send.
        callbacks.send = &callingBackSend;
        ASSERT_EQ(processor().initialize(testing_support::kStartupXml, &callbacks), 1);
        GlobalContext& context = GlobalContext::getInstance();
        (void)context.userState.resetGettingStartedState();
        // The ignored contexts are listed before the worker starts; otherwise it could file one of
        // them first.
        for (int index = 0; index < kIgnored; ++index)
            ASSERT_TRUE(context.userState.appendIgnoredUpdate(contextOf(index)));
        ASSERT_TRUE(context.startWorkerThread());
    }
    // Stops the worker while callbacks, a member of the fixture, still exists.
    void TearDown() override { (void)GlobalContext::getInstance().stopWorkerThread(true); }

    // Even indices are updates and odd ones new apps: index 7 gives a new app with id "id-7" and
    // context "c-7". Both kinds occur among the ignored indices too.
    [[nodiscard]] static std::wstring data(int index) {
        const std::wstring subType =
            index % 2 == 0 ? L"UPDATES_AVAILABLE_NOTIFICATIONS" : L"NEWAPP_AVAILABLE_NOTIFICATIONS";
        const std::wstring context = contextOf(index);
        return L"<notifications>" +
               envelope(L"APPS_NOTIFICATIONS", subType,
                        L"<payload><product><productName>P" + context + L"</productName><updateContext>" +
                            context + L"</updateContext></product></payload>",
                        L"id-" + std::to_wstring(index)) +
               L"</notifications>";
    }

    HostCallbacks callbacks{};
};

TEST_F(AppUpdatesThreadTest, TheWorkerFilesWhileTheHostActsReportsAndCallsBack) {
    GlobalContext& context = GlobalContext::getInstance();
    LobbyAppBLMessageProcessor& panel = processor();
    // Every update is filed once before the rounds, so the clicks find entries however far behind the worker
    // runs; the rounds' deliveries then reach the worker while the host acts.
    for (int index = 0; index < kContexts; ++index) ASSERT_TRUE(context.messageQueue.enqueueMessage(data(index)));
    while (context.messageQueue.getCount() > 0) std::this_thread::yield();
    for (int round = 0; round < 3; ++round) {
        for (int index = 0; index < kContexts; ++index) {
            ASSERT_TRUE(context.messageQueue.enqueueMessage(data(index)));
            // As 7 and 24 share no factor, a round aims at each context once, in another order
            // than the deliveries. In round 1, index 4 gives 29 % 24 = 5, which is "ign-5", so
            // reports and clicks reach ignored contexts as well.
            const std::wstring target = contextOf((index * 7 + round) % kContexts);
            (void)panel.HandleMessagesFromAppsPanel(
                L"<propertyChange><propertyID>" +
                std::wstring(index % 2 ? L"NewAppsRequestDone" : L"UpdatesRequestDone") +
                L"</propertyID><data><updatesAvailableRequest count=\"" + std::to_wstring(index % 5) +
                L"\"/></data></propertyChange>");
            (void)panel.HandleMessagesFromAppsPanel(
                reportFor(target, index % 3 ? L"progress" : L"error", index));
            (void)panel.updateRequestViewAction(L"<data><actionMessage><id>" + target + L"</id><itemIndex>" +
                                                std::to_wstring(index % 4 == 0 ? 0 : 1) +
                                                L"</itemIndex></actionMessage></data>");
            // The two remainders keep the buttons apart: updates at 0, 6, 12 and 18, new apps at
            // 3, 9, 15 and 21.
            if (index % 6 == 0) (void)panel.UpdateAllClicked(L"");
            if (index % 6 == 3) (void)panel.UpdateAllNewAppClicked(L"");
            // Of 0, 8 and 16 only 8 leaves a remainder by 16, so a round switches the view to 0,
            // to 1 and back to 0.
            if (index % 8 == 0)
                (void)panel.ShowUpdatesAndRequestsView(index % 16 ? L"<v><ShowView>1</ShowView></v>"
                                                                  : L"<v><ShowView>0</ShowView></v>");
        }
    }
    while (context.messageQueue.getCount() > 0) std::this_thread::yield();
    // Kept to the end of the test, so the lookups below share one access to the manager.
    NotificationsManager::Access locked = context.notificationsManager.access();
    for (int index = 0; index < kIgnored; ++index)
        EXPECT_EQ(locked.updates().findAppUpdate(contextOf(index)), nullptr) << index;
    // "c-6" was filed before the rounds and must still be found, although round 2, index 4 clicks
    // it with itemIndex 0 (30 % 24 = 6).
    EXPECT_NE(locked.updates().findAppUpdate(contextOf(kIgnored)), nullptr);
    // The final numbers depend on how the threads interleave, so only their sign can be checked:
    // no count may be taken below zero.
    EXPECT_GE(context.appUpdatesCount, 0);
    EXPECT_GE(context.newAppsCount, 0);
    EXPECT_GE(context.appUpdatesTotal, 0);
    // Without one answered UserAction the run would not have tried the lock at all.
    EXPECT_GT(callbacksMade.load(), 0);
}

TEST_F(AppUpdatesThreadTest, TheGroupedToastConsumesBothCountsSoALaterReportStartsAfresh) {
    GlobalContext& context = GlobalContext::getInstance();
    LobbyAppBLMessageProcessor& panel = processor();
    const auto count = [&](const wchar_t* property, const wchar_t* value) {
        (void)panel.HandleMessagesFromAppsPanel(std::wstring(L"<propertyChange><propertyID>") + property +
                                                L"</propertyID><data><updatesAvailableRequest count=\"" +
                                                value + L"\"/></data></propertyChange>");
    };
    count(L"NewAppsRequestDone", L"2");
    count(L"UpdatesRequestDone", L"3");
    EXPECT_EQ(context.appUpdatesTotal, 5);
    // A new count replaces the earlier one of its property instead of adding to it: 2 + 3 becomes
    // 2 + 1 and then 0 + 1.
    count(L"UpdatesRequestDone", L"1");
    count(L"NewAppsRequestDone", L"0");
    EXPECT_EQ(context.appUpdatesTotal, 1);
    // Index 6 is even and not ignored, so this is one update, which meets the outstanding total of
    // 1 and lets the toast go.
    ASSERT_TRUE(context.messageQueue.enqueueMessage(data(kIgnored)));
    ASSERT_TRUE(host.waitForMessage(L"ShowTrayNotification", std::chrono::seconds(30), sendsAtMark));
    while (context.appUpdatesTotal != 0) std::this_thread::yield();
    EXPECT_EQ(context.appUpdatesCount, 0);
    // Had the toast left the old update count of 1 in place, the total would now be 2.
    count(L"NewAppsRequestDone", L"1");
    EXPECT_EQ(context.appUpdatesTotal, 1) << "the shown update is not counted again";
}

}  // namespace
