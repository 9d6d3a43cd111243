// The manager under threads: the host's thread, a filing thread and readers at once, a stop in the middle,
// a host whose send calls back into the library from another thread, and jobs that outlive their object's
// place in the stores.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "engine/JobsManager.h"
#include "engine/NotificationFactory.h"
#include "engine/NotificationStateListener.h"
#include "engine/NotificationsManager.h"
#include "platform/Event.h"
#include "support/TestNotificationFamily.h"

namespace {

using testing_support::Envelope;
using testing_support::standInPanel;

class CountingListener : public NotificationStateListener {
  public:
    void serverNotificationFiled() override { ++filed; }
    void markNotificationAsRead(const std::shared_ptr<NotificationBase>&, bool) override { ++reads; }
    std::atomic<int> filed{0};
    std::atomic<int> reads{0};
};

class NotificationsManagerThreadTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        testing_support::registerTestNotificationFamily();
        manager.setStateListener(&listener);
    }
    void TearDown() override {
        std::lock_guard guard(standInPanel().lock);
        standInPanel().onHtmlContent = nullptr;
        standInPanel().htmlContents.clear();
    }

    CountingListener listener;
    NotificationsManager manager;
};

TEST_F(NotificationsManagerThreadTest, FilingReadingActingAndStoppingAtOnceKeepEveryObjectWhole) {
    constexpr int kEnvelopes = 300;
    std::atomic<bool> filing{true};
    std::thread filer([&] {
        for (int index = 0; index < kEnvelopes; ++index) {
            // Every third one delivers an id again.
            const int id = index % 3 == 2 ? index - 1 : index;
            std::wstring text = Envelope{.id = L"n-" + std::to_wstring(id), .timestamp = std::to_wstring(1000 - index),
                                         .pinned = index % 5 == 0}
                                    .text();
            (void)manager.parseNotification(text, index % 3);
        }
        filing = false;
    });
    auto reader = [&] {
        while (filing) {
            (void)manager.sendTimelineNotificationsToUI();
            (void)manager.buildTimestampUpdateMessage();
            std::wstring xml;
            int32_t kind = 0;
            if (manager.getNotificationXML(L"n-1", xml, kind))
                (void)isListItemShownInTimeline(manager, xml);
        }
    };
    std::thread readerOne(reader);
    std::thread readerTwo(reader);
    // The host's thread acts, and stops the manager once while the others run.
    for (int round = 0; filing; ++round) {
        (void)manager.takeActionOnItem(L"<actionMessage><id>n-" + std::to_wstring(round % 50) + L"</id></actionMessage>");
        (void)manager.isNew(L"n-4");
        if (round == 20)
            (void)manager.stop(false);
    }
    filer.join();
    readerOne.join();
    readerTwo.join();

    NotificationsManager::Access locked = manager.access();
    for (const std::shared_ptr<NotificationBase>& notification : locked.timeline().notifications()) {
        EXPECT_EQ(locked.lookupIdInCategoryMaps(notification->getId()), notification);
        EXPECT_FALSE(notification->getTimestamp().empty());
    }
}

TEST_F(NotificationsManagerThreadTest, AHostWhoseSendCallsBackFromAnotherThreadIsNeverDeadlocked) {
    std::wstring text = Envelope{.id = L"shown"}.text();
    ASSERT_TRUE(manager.parseNotification(text, 2));
    {
        std::lock_guard guard(standInPanel().lock);
        // The host hands the send to its own thread, which calls into the library before the send returns.
        standInPanel().onHtmlContent = [this] {
            std::async(std::launch::async, [this] { (void)manager.isNew(L"shown"); }).wait();
        };
    }
    auto sent = std::async(std::launch::async, [this] { return manager.sendTimelineNotificationsToUI(); });
    // A guard against hanging the run, not a measure: a deadlock never ends.
    ASSERT_EQ(sent.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    EXPECT_TRUE(sent.get());
}

// What a waiting job reports; owned by the test, so it outlives the job's object.
struct JobProbe {
    platform::Event started{platform::ResetMode::Manual};
    platform::Event release{platform::ResetMode::Manual};
    platform::Event finished{platform::ResetMode::Manual};
    std::wstring idSeen;  // written by the pool thread before `finished`
};
JobProbe* currentProbe = nullptr;  // set by the test before the job is queued

// A notification that runs as a job and waits inside it until the test lets it go.
class WaitingNotification : public testing_support::TestNotification {
  public:
    bool run() override {
        JobProbe& probe = *currentProbe;
        probe.started.set();
        (void)probe.release.wait();
        probe.idSeen = getId();  // reads the object after the stores dropped it
        probe.finished.set();
        return true;
    }
};

TEST_F(NotificationsManagerThreadTest, ANotificationTheStoresDropWhileItsJobRunsIsNeverFreedUnderIt) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        timelineNotificationFactory().registerClass(L"com.quillon.yonder.production.v1", L"notification.asset.comment",
                                                    makeNotificationOf<WaitingNotification>());
    });
    std::wstring text =
        Envelope{.id = L"waiting", .type = L"com.quillon.yonder.production.v1", .subType = L"notification.asset.comment"}
            .text();
    ASSERT_TRUE(manager.parseNotification(text, 2));
    std::shared_ptr<WaitingNotification> notification;
    {
        NotificationsManager::Access locked = manager.access();
        notification = std::dynamic_pointer_cast<WaitingNotification>(locked.lookupIdInCategoryMaps(L"waiting"));
    }
    ASSERT_TRUE(notification);
    JobProbe probe;
    currentProbe = &probe;
    JobsManager jobs;
    ASSERT_TRUE(jobs.startThreads());
    ASSERT_TRUE(jobs.enqueueJob(notification));
    const std::weak_ptr<WaitingNotification> watched = notification;
    notification.reset();
    (void)probe.started.wait();
    (void)manager.stop(true);  // the stores let it go while it runs
    EXPECT_FALSE(watched.expired());
    probe.release.set();
    (void)probe.finished.wait();
    EXPECT_EQ(probe.idSeen, L"waiting");
    (void)jobs.stopThreads();
    EXPECT_TRUE(watched.expired()) << "released once run";
}

}  // namespace
