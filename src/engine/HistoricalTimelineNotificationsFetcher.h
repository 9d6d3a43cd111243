#pragma once

// Loads older timeline notifications when the user scrolls to the end of the timeline: pages backwards
// from where the on-load fetcher stopped, keeps the timeline notifications the panel does not hold yet,
// until ten are collected or the load's window or page bound is spent, and sends them newest first in one
// group. It writes its paging point back to the on-load fetcher, so that each load goes further back.
// Host thread only: the "getHistoricalNotifications" handler, the replies and the manager's stop.

#include <cstdint>
#include <map>
#include <string>

#include "engine/NotificationLoaderServices.h"
#include "engine/NotificationLoaderSettings.h"
#include "engine/OnLoadTimelineNotificationsFetcher.h"

class HistoricalTimelineNotificationsFetcher {
  public:
    HistoricalTimelineNotificationsFetcher(NotificationLoaderServices& services,
                                           const NotificationLoaderSettings& settings,
                                           OnLoadTimelineNotificationsFetcher& onLoadFetcher);
    HistoricalTimelineNotificationsFetcher(const HistoricalTimelineNotificationsFetcher&) = delete;
    HistoricalTimelineNotificationsFetcher& operator=(const HistoricalTimelineNotificationsFetcher&) = delete;

    // Idle, with the paging point taken from the on-load fetcher.
    bool reset();
    // Starts a load unless one is under way; a load whose reply has not come within the window is given
    // up. False when a load is under way.
    [[nodiscard]] bool loadHistoryOnce();
    [[nodiscard]] bool sendHistoricalNotificationsRequest(const std::wstring& requestorNamespace);
    [[nodiscard]] bool processIncomingHistoricalTimelineNotificationsDataOnLoad(const std::wstring& reply);
    void sendHistoricalNotificationsToUI();

    [[nodiscard]] bool loadInProgress() const { return loadInProgress_; }

  private:
    void retryOrEnd();
    void endLoad();

    NotificationLoaderServices& services_;
    const NotificationLoaderSettings& settings_;
    OnLoadTimelineNotificationsFetcher& onLoadFetcher_;

    bool loadInProgress_ = false;
    std::multimap<int64_t, std::wstring> notificationsByTime_;  // two with one timestamp are both kept
    std::map<std::wstring, bool> collectedIds_;
    int64_t loadStartMs_ = 0;
    int64_t oldestTimestampMs_ = 0;
    std::wstring previousPageXml_;
    int32_t countLimit_ = 0;
    int32_t pagesRequested_ = 0;
    int32_t failedRepliesInRow_ = 0;
};
