#pragma once

// Loads the notifications the server marks as pinned, page by page, newest first, and sends each page's
// pinned notifications to the UI. Driven by the pinned request thread, which calls runRequestPass once per
// pass; the replies arrive on the host's thread. A request unanswered for a few passes is asked again, and
// a load ends when the service has no more, after a bound of pages, or after a few failed replies in a row.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "engine/NotificationLoaderServices.h"
#include "engine/NotificationLoaderSettings.h"

class PinnedNotificationsFetcher {
  public:
    PinnedNotificationsFetcher(NotificationLoaderServices& services, const NotificationLoaderSettings& settings);
    PinnedNotificationsFetcher(const PinnedNotificationsFetcher&) = delete;
    PinnedNotificationsFetcher& operator=(const PinnedNotificationsFetcher&) = delete;

    // A new load: nothing pending or finished; the first request pages from now.
    bool reset();
    // Sends the request for the page before the paging point. False only when it cannot be built.
    [[nodiscard]] bool sendPinnedNotificationsDataRequest(const std::wstring& context);
    // False for an error reply with a code other than "1".
    [[nodiscard]] bool processIncomingPinnedNotificationsDataOnLoad(const std::wstring& reply);
    void sendLoadedPinnedToUI();

    // One pass of the pinned request thread: asks for the next page unless a request is pending that has
    // not yet gone unanswered for the bound of passes.
    void runRequestPass(const std::wstring& context);

    [[nodiscard]] bool requestPending() const { return m_bRequestPending.load(); }
    [[nodiscard]] bool allPinnedLoaded() const { return m_bAllPinnedLoaded.load(); }
    [[nodiscard]] int64_t nextTimestampMs() const;
    // The next request pages from now.
    void clearPagingPoint();

  private:
    void noteFailedReply();

    NotificationLoaderServices& services_;
    const NotificationLoaderSettings& settings_;

    // Shared by the pinned request thread and the host's thread without a lock.
    std::atomic<bool> m_bRequestPending{false};
    std::atomic<bool> m_bAllPinnedLoaded{false};

    mutable std::mutex lock_;
    std::multimap<int64_t, std::wstring> m_loadedByTimestamp;  // guarded by lock_: the current page
    int64_t m_nextTimestampMs = 0;                              // guarded by lock_; 0 pages from now
    int32_t m_countLimit = 10;                                  // guarded by lock_
    int32_t unansweredPasses_ = 0;                              // guarded by lock_
    int32_t pagesRequested_ = 0;                                // guarded by lock_
    int32_t failedRepliesInRow_ = 0;                            // guarded by lock_
};
