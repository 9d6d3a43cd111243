#pragma once

// The notifications manager's two request threads: the updates-and-requests thread asks the invitation
// kinds at its pace, the pinned thread drives the pinned fetcher. Each makes a pass at once and then one
// per wait on its event; each ends when it sees the shutdown flag (the pinned one also when all pinned
// notifications are loaded). Start, wake and stop are called on the host's thread; stop joins both
// threads, logging one that is late, and leaves them ready to be started again.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/NotificationLoaderServices.h"
#include "engine/NotificationLoaderSettings.h"
#include "engine/PinnedNotificationsFetcher.h"
#include "engine/UpdatesRequestsNotificationsFetcher.h"
#include "platform/Event.h"

class NotificationRequestThreads {
  public:
    // The events are the notifications manager's; they outlive the threads.
    NotificationRequestThreads(NotificationLoaderServices& services, const NotificationLoaderSettings& settings,
                               UpdatesRequestsNotificationsFetcher& updatesRequestsLoader,
                               PinnedNotificationsFetcher& pinnedFetcher, platform::Event& urRequestsEvent,
                               platform::Event& pinnedRequestEvent);
    ~NotificationRequestThreads();
    NotificationRequestThreads(const NotificationRequestThreads&) = delete;
    NotificationRequestThreads& operator=(const NotificationRequestThreads&) = delete;

    // True when the thread exists afterwards; a thread that exists, also one that ended by itself, is
    // not started again before stop.
    [[nodiscard]] bool startURRequestsThread();
    [[nodiscard]] bool startPinnedRequestsThread();
    // Signals both events, so that each thread makes its next pass now (at shutdown: sees the flag).
    void wake();
    void stop();

  private:
    // A thread and the signal it gives when its procedure returns, for the bounded wait before the join.
    struct RequestThread {
        std::thread thread;  // host thread only
        std::mutex mutex;
        std::condition_variable endedSignal;
        bool ended = false;  // guarded by mutex
    };

    [[nodiscard]] bool start(RequestThread& requestThread, void (NotificationRequestThreads::*procedure)(),
                             const wchar_t* failureLine);
    void join(RequestThread& requestThread, const wchar_t* name);
    void endPause();
    void urRequestsThreadProc();
    void pinnedRequestsThreadProc();

    NotificationLoaderServices& services_;
    const NotificationLoaderSettings& settings_;
    UpdatesRequestsNotificationsFetcher& updatesRequestsLoader_;
    PinnedNotificationsFetcher& pinnedFetcher_;
    platform::Event& urRequestsEvent_;
    platform::Event& pinnedRequestEvent_;
    RequestThread urRequestsThread_;
    RequestThread pinnedRequestsThread_;
};
