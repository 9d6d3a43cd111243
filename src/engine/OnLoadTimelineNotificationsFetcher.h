#pragma once

// Fills the timeline at start: pages backwards in time through the notification service from now, keeps
// what the timeline shows, sends each page's survivors to the UI as one group and asks for the next older
// page until ten are collected, the load's window or page bound is spent, or the service has no more.
// Driven by the replies, which arrive on the host's thread; start, reset and the paging point are used on
// that thread too. The only other thread is the scheduler's, which sends a request paused after a page
// that carried nothing: it sends a text built beforehand and checks the load generation, an atomic.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/DelayedTaskRunner.h"
#include "engine/NotificationLoaderServices.h"
#include "engine/NotificationLoaderSettings.h"

class OnLoadTimelineNotificationsFetcher {
  public:
    OnLoadTimelineNotificationsFetcher(NotificationLoaderServices& services, const NotificationLoaderSettings& settings,
                                       TaskScheduler& scheduler);
    OnLoadTimelineNotificationsFetcher(const OnLoadTimelineNotificationsFetcher&) = delete;
    OnLoadTimelineNotificationsFetcher& operator=(const OnLoadTimelineNotificationsFetcher&) = delete;

    // A new load from now: reset, then the first request.
    [[nodiscard]] bool start();
    // Forgets the current load (a scheduled request of it is dropped); the next request pages from now.
    bool reset();
    // False only when the request cannot be built.
    [[nodiscard]] bool sendOnLoadTimelineNotificationsDataRequest(const std::wstring& context);
    // False for an error reply with a code other than "1".
    [[nodiscard]] bool processIncomingTimelineNotificationsDataOnLoad(const std::wstring& reply);
    void sendLoadedGroupToUI();
    // The current group's ids, oldest first, equal timestamps in arrival order.
    bool getLoadedNotificationIds(std::vector<std::wstring>& ids) const;

    // The paging point, where the history loader goes on from; 0 makes the next request page from now.
    [[nodiscard]] int64_t oldestTimestampMs() const { return m_nextTimestampMs; }
    void setOldestTimestampMs(int64_t timestampMs) { m_nextTimestampMs = timestampMs; }
    [[nodiscard]] int32_t countLimit() const { return m_countLimit; }

  private:
    enum class Pace { Now, AfterPause };

    [[nodiscard]] std::wstring buildRequest(const std::wstring& context) const;
    void askForNextPage(Pace pace);
    void retryOrEnd();
    void endLoadWithWhatItHas();
    void sendNoMoreToUI();

    NotificationLoaderServices& services_;
    const NotificationLoaderSettings& settings_;
    TaskScheduler& scheduler_;

    // Host thread only.
    std::multimap<int64_t, std::wstring> m_loadedByTimestamp;  // the current group
    std::map<std::wstring, bool> m_loadedIds;                   // every id taken since the reset
    bool m_bNotificationsExistReported = false;
    int64_t m_loadStartTimeMs = 0;
    int64_t m_nextTimestampMs = 0;
    std::wstring m_lastPageXml;
    int32_t m_countLimit = 0;
    int32_t pagesRequested_ = 0;     // requests of this load, against the page bound
    int32_t pausesInRow_ = 0;        // paused requests since the last page that carried a timestamp
    int32_t failedRepliesInRow_ = 0;  // unparsable or error replies since the last usable one

    // Read by the engine's thread for a scheduled request.
    std::atomic<uint64_t> loadGeneration_{0};
};
