#pragma once

// Fills the updates-and-requests view with pending invitations: for each of eight invitation kinds it asks
// the notification service for the page before the kind's oldest timestamp, turns each page into objects,
// sends them to the UI newest first with the header bar and the dock count, and asks again on the next
// cycle until the service says the kind has no more. A kind is asked only while no request for it is
// outstanding; a request unanswered for one cycle is asked again, and a kind ends after a few error
// replies in a row.
// The updates-and-requests thread asks; the replies arrive on the host's thread. The per-kind state is
// guarded by the fetcher's lock, which is never held while anything is sent or another lock is taken.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/NotificationLoaderServices.h"
#include "engine/NotificationLoaderSettings.h"
#include "utils/NamedLock.h"

class UpdatesRequestsNotificationsFetcher {
  public:
    UpdatesRequestsNotificationsFetcher(NotificationLoaderServices& services,
                                        const NotificationLoaderSettings& settings);
    UpdatesRequestsNotificationsFetcher(const UpdatesRequestsNotificationsFetcher&) = delete;
    UpdatesRequestsNotificationsFetcher& operator=(const UpdatesRequestsNotificationsFetcher&) = delete;

    // Every kind back to not yet asked.
    bool reset();
    // Asks each kind that is to be asked, in the kinds' order.
    bool requestAllUpdatesRequests();
    // True when a request was sent; false when the kind is finished or its request is outstanding.
    [[nodiscard]] bool sendUpdatesRequestsDataRequest(const std::wstring& type, const std::wstring& subType);
    // False for an unparsable reply, an error other than code "1" and a page without items.
    [[nodiscard]] bool processIncomingHistoricalUpdateNotification(const std::wstring& reply);

    // What the next request of a kind (type followed by sub-type) carries, and whether it is finished.
    [[nodiscard]] std::optional<int64_t> oldestTimestampMs(const std::wstring& kindKey);
    [[nodiscard]] bool isFinished(const std::wstring& kindKey);

  private:
    struct KindState {
        std::optional<int64_t> oldestTimestampMs;  // the next request's timestamp; none: now
        std::optional<bool> moreToLoad;            // none: not yet asked; false: finished
        std::optional<int64_t> askedAtMs;          // set while a request is outstanding
        int32_t failures = 0;                      // error replies in a row
    };

    // The kind a page or error is filed under: its request context when that names a kind, else the one
    // kind with a request outstanding; empty when neither.
    [[nodiscard]] std::wstring filingKind(const std::optional<std::wstring>& requestContext);
    void sendPageToUI(const std::multimap<int64_t, std::wstring>& page);

    NotificationLoaderServices& services_;
    const NotificationLoaderSettings& settings_;

    NamedLock lock_{L"QSLC.LOBBY.PANEL.BL.UPDATES.REQUESTS.LOCK.ID"};
    std::map<std::wstring, KindState> kinds_;  // guarded by lock_; keyed by the kind key
};
