#pragma once

// The loaders the notifications manager owns: the on-load, pinned, history and updates-and-requests
// fetchers, the scheduler of paused requests and the two request threads, with the signal requests. Built
// and stopped on the host's thread; the stop ends every thread they run before it resets the fetchers.

#include <string>

#include "engine/DelayedTaskRunner.h"
#include "engine/HistoricalTimelineNotificationsFetcher.h"
#include "engine/NotificationLoaderServices.h"
#include "engine/NotificationLoaderSettings.h"
#include "engine/NotificationRequestThreads.h"
#include "engine/OnLoadTimelineNotificationsFetcher.h"
#include "engine/PinnedNotificationsFetcher.h"
#include "engine/UpdatesRequestsNotificationsFetcher.h"

class NotificationLoaders {
  public:
    // The two events wake the request threads; they belong to the notifications manager.
    NotificationLoaders(NotificationLoaderServices& services, platform::Event& urRequestsEvent,
                        platform::Event& pinnedRequestEvent, const NotificationLoaderSettings& settings = {});
    ~NotificationLoaders();
    NotificationLoaders(const NotificationLoaders&) = delete;
    NotificationLoaders& operator=(const NotificationLoaders&) = delete;

    [[nodiscard]] OnLoadTimelineNotificationsFetcher& onLoadFetcher() { return onLoadFetcher_; }
    [[nodiscard]] PinnedNotificationsFetcher& pinnedFetcher() { return pinnedFetcher_; }
    [[nodiscard]] HistoricalTimelineNotificationsFetcher& historyFetcher() { return historyFetcher_; }
    [[nodiscard]] UpdatesRequestsNotificationsFetcher& updatesRequestsLoader() { return updatesRequestsLoader_; }
    [[nodiscard]] NotificationRequestThreads& requestThreads() { return requestThreads_; }

    void requestTimelineNotificationsByID(const std::wstring& signal);
    void requestUpdatesNotificationsByID(const std::wstring& signal);

    // Drops the paused requests, joins the two request threads (the caller has set the shutdown flag and
    // woken them), then resets the history, updates-and-requests, on-load and pinned fetchers in that order.
    void stop();
    // The next user's on-load and pinned lists are fetched from now.
    void clearPagingPoints();

  private:
    NotificationLoaderServices& services_;
    const NotificationLoaderSettings settings_;
    DelayedTaskRunner pausedRequests_;
    OnLoadTimelineNotificationsFetcher onLoadFetcher_;
    PinnedNotificationsFetcher pinnedFetcher_;
    HistoricalTimelineNotificationsFetcher historyFetcher_;
    UpdatesRequestsNotificationsFetcher updatesRequestsLoader_;
    NotificationRequestThreads requestThreads_;
};
