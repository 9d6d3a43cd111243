#pragma once

// The notification worker: one thread that drains the queue of live notification data. Each envelope's
// notifications are filed in timestamp order, rendered to the panel as fresh and updated timeline items and
// as updates and requests, and shown as single, grouped or summarised tray toasts. The worker reaches the
// notification store and the host only through the two interfaces below, so a test can stand in for both.
//
// start, stop and wake may be called from any thread (the host's thread in practice); the envelope work runs
// on the worker's own thread. The worker holds no lock while it sends: what it needs of a notification is
// copied into a LiveNotification by the store under the store's own lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/GlobalContext.h"
#include "host/ContainerRecords.h"
#include "host/TrayRecords.h"
#include "platform/Event.h"

class NotificationBase;
class NotificationEnvelope;

// One filed notification as the worker needs it, copied under the store's lock.
struct LiveNotification {
    std::shared_ptr<NotificationBase> object;  // kept alive for the receipt analytics; never read here
    std::wstring id;
    int32_t category = -1;  // 0 the timeline store, 1 the updates-and-requests store
    std::wstring renderedXml;
    std::wstring type;
    std::wstring subType;
    std::wstring state;
    bool updated = false;  // a known id delivered again
    bool pinned = false;
    bool showWhenMachineActive = false;
    bool listedInTimeline = false;  // the rendered item may be listed in the timeline
    bool toastable = false;         // the item may be toasted (new, and its namespace's toasts are on)
    std::wstring trayMessage;
    std::wstring trayTitle;
    std::wstring popupRestriction;  // the toast's context; an app update's update context
    // Tray grouping: the key always, the texts when grouped.
    bool grouped = false;
    std::wstring groupKey;
    std::wstring groupTitle;
    std::wstring groupMessageTemplate;  // "{0}" stands for the number of grouped notifications
};

// What the worker asks of the notification store.
class LiveNotificationStore {
  public:
    virtual ~LiveNotificationStore() = default;
    // Files one delivered notification as live data; `filedId` receives the id it is filed under (an app
    // update's is its update context). False when the store refuses it.
    [[nodiscard]] virtual bool fileLiveNotification(const std::shared_ptr<const NotificationEnvelope>& envelope,
                                                    std::wstring& filedId) = 0;
    // The filed notification of that id, rendered; false when none is held or it cannot be rendered.
    [[nodiscard]] virtual bool describe(const std::wstring& id, LiveNotification& notification) = 0;
    // The header of the pending requests: false, with an empty text, when none is pending.
    [[nodiscard]] virtual bool pendingRequestsHeader(std::wstring& text, int32_t& pendingCount,
                                                     int32_t& headerKind) = 0;
    virtual void sendReceiptAnalytics(const LiveNotification& notification) = 0;
};

// Where the worker's output goes.
class LiveNotificationOutput {
  public:
    virtual ~LiveNotificationOutput() = default;
    // An "htmlContent" document for the panel's UI applet.
    virtual void sendHTMLContentToUI(const std::wstring& htmlContent) = 0;
    virtual void sendShowHeaderBarToUI(int32_t headerKind, const std::wstring& headerText) = 0;
    virtual void sendUpdateDock(const Dock& dock) = 0;
    virtual void showTrayNotification(TrayNotificationData& notification) = 0;
    virtual void removeTrayNotification(const std::wstring& payload) = 0;
};

struct NotificationWorkerSettings {
    // The longest idle wait; a wake-up or the stop signal ends it sooner.
    std::chrono::milliseconds idleWait{5000};
    // The pause between envelopes while more are queued.
    std::chrono::milliseconds queuedPause{50};
    // How long app-update toasts wait for the Apps panel's counts before they are shown anyway.
    std::chrono::milliseconds appUpdateHold{30000};
};

class NotificationWorker {
  public:
    using Clock = std::chrono::steady_clock;
    // Pops the oldest queued text into its argument; false when the queue is empty.
    using PopFunction = std::function<bool(std::wstring&)>;
    using CountFunction = std::function<int32_t()>;

    // The app-update toasts held for the Apps panel's counts, keyed by update context, and those counts'
    // total (updates plus new apps). Whoever changes the total signals the wake-up event.
    struct AppUpdateTrays {
        LockedValue<std::map<std::wstring, PendingTrayNotification>>& held;
        std::atomic<int32_t>& total;
        // Consumes the counts behind the total once the grouped toast is shown; none: the total alone.
        std::function<void()> consumeCounts = {};
    };

    // Every argument must outlive the worker; the event is the one that a push onto the queue signals.
    // `appUpdatesSummaryTemplate` is the summary toast's text, whose "{0}" stands for the number of updates.
    NotificationWorker(LiveNotificationStore& store, LiveNotificationOutput& output, platform::Event& wakeEvent,
                       AppUpdateTrays appUpdates, std::wstring appUpdatesSummaryTemplate,
                       NotificationWorkerSettings settings = {});
    ~NotificationWorker();
    NotificationWorker(const NotificationWorker&) = delete;
    NotificationWorker& operator=(const NotificationWorker&) = delete;

    enum class EnvelopeResult { NotXml, NoNotifications, Processed };
    // Files and renders one queued envelope; the worker's thread calls it, tests may call it directly.
    EnvelopeResult processEnvelope(const std::wstring& envelope);
    // Shows the held app-update toasts as one when the Apps panel's total is reached or the hold has passed.
    void showHeldAppUpdates(Clock::time_point now);

    // Starts the thread unless it runs; it loops while `keepRunning` answers true. False when no thread
    // could be made.
    bool start(PopFunction pop, CountFunction count, std::function<bool()> keepRunning);
    [[nodiscard]] bool isStarted() const;
    // Wakes the thread: new data, a changed total, or a stop (the caller makes `keepRunning` false first).
    void wake();
    // Wakes the thread and joins it; nothing when it does not run.
    void stop();

  private:
    void run(const PopFunction& pop, const CountFunction& count, const std::function<bool()>& keepRunning);
    void holdAppUpdateToast(const std::wstring& updateContext, TrayNotificationData tray);

    // Fixed at construction.
    LiveNotificationStore& store_;
    LiveNotificationOutput& output_;
    const std::wstring appUpdatesSummaryTemplate_;
    const NotificationWorkerSettings settings_;

    platform::Event& wakeEvent_;
    const AppUpdateTrays appUpdates_;
    // When the oldest held toast was held; nanoseconds of the steady clock, 0 for none. The worker's thread.
    std::atomic<int64_t> holdingSince_{0};

    mutable std::mutex threadLock_;  // start and stop, one at a time
    std::thread thread_;     // guarded by threadLock_
};
