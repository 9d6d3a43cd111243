#include "engine/NotificationRequestThreads.h"

#include "engine/LoaderMessages.h"
#include "utils/LogSink.h"

NotificationRequestThreads::NotificationRequestThreads(NotificationLoaderServices& services,
                                                       const NotificationLoaderSettings& settings,
                                                       UpdatesRequestsNotificationsFetcher& updatesRequestsLoader,
                                                       PinnedNotificationsFetcher& pinnedFetcher,
                                                       platform::Event& urRequestsEvent,
                                                       platform::Event& pinnedRequestEvent)
    : services_(services),
      settings_(settings),
      updatesRequestsLoader_(updatesRequestsLoader),
      pinnedFetcher_(pinnedFetcher),
      urRequestsEvent_(urRequestsEvent),
      pinnedRequestEvent_(pinnedRequestEvent) {}

NotificationRequestThreads::~NotificationRequestThreads() {
    stop();
}

bool NotificationRequestThreads::startURRequestsThread() {
    return start(urRequestsThread_, &NotificationRequestThreads::urRequestsThreadProc,
                 L"Failed to start the URRequests Thread");
}

bool NotificationRequestThreads::startPinnedRequestsThread() {
    return start(pinnedRequestsThread_, &NotificationRequestThreads::pinnedRequestsThreadProc,
                 L"Failed to start the pinned notifications Thread");
}

bool NotificationRequestThreads::start(RequestThread& requestThread, void (NotificationRequestThreads::*procedure)(),
                                       const wchar_t* failureLine) {
    if (requestThread.thread.joinable())
        return true;
    {
        std::lock_guard guard(requestThread.mutex);
        requestThread.ended = false;
    }
    try {
        requestThread.thread = std::thread([this, &requestThread, procedure] {
            (this->*procedure)();
            std::lock_guard guard(requestThread.mutex);
            requestThread.ended = true;
            requestThread.endedSignal.notify_all();
        });
    } catch (const std::system_error&) {
        orra::logPanel(orra::LogLevel::Error, loader_messages::kLoaderComponent, failureLine);
        return false;
    }
    return true;
}

void NotificationRequestThreads::wake() {
    urRequestsEvent_.set();
    pinnedRequestEvent_.set();
}

void NotificationRequestThreads::stop() {
    join(urRequestsThread_, L"URRequests");
    join(pinnedRequestsThread_, L"pinned notifications");
}

void NotificationRequestThreads::join(RequestThread& requestThread, const wchar_t* name) {
    if (!requestThread.thread.joinable())
        return;
    bool ended = false;
    {
        std::unique_lock lock(requestThread.mutex);
        ended = requestThread.endedSignal.wait_for(lock, settings_.threadJoinWarning,
                                                   [&requestThread] { return requestThread.ended; });
    }
    if (!ended) {
        // A thread is never killed: it would keep its locks. Say it is late, and wait for it.
        orra::logPanel(orra::LogLevel::Error, loader_messages::kLoaderComponent,
                       L"The %s thread did not end within %d ms; waiting for it", name,
                       settings_.threadJoinWarning.count());
    }
    requestThread.thread.join();
}

void NotificationRequestThreads::endPause() {
    std::this_thread::sleep_for(settings_.threadEndPause);
}

void NotificationRequestThreads::urRequestsThreadProc() {
    for (;;) {
        if (services_.isShuttingDown()) {
            endPause();
            return;
        }
        (void)updatesRequestsLoader_.requestAllUpdatesRequests();
        (void)urRequestsEvent_.wait(settings_.updatesRequestsPeriod);
    }
}

void NotificationRequestThreads::pinnedRequestsThreadProc() {
    for (;;) {
        if (services_.isShuttingDown() || pinnedFetcher_.allPinnedLoaded()) {
            endPause();
            return;
        }
        if (services_.signInComplete() && services_.pinnedNotificationsEnabled())
            pinnedFetcher_.runRequestPass(loader_messages::kPinnedLoadContext);
        (void)pinnedRequestEvent_.wait(settings_.pinnedRequestsPeriod);
    }
}
