#include "engine/NotificationLoaders.h"

#include "engine/NotificationSignals.h"

NotificationLoaders::NotificationLoaders(NotificationLoaderServices& services, platform::Event& urRequestsEvent,
                                         platform::Event& pinnedRequestEvent,
                                         const NotificationLoaderSettings& settings)
    : services_(services),
      settings_(settings),
      onLoadFetcher_(services, settings_, pausedRequests_),
      pinnedFetcher_(services, settings_),
      historyFetcher_(services, settings_, onLoadFetcher_),
      updatesRequestsLoader_(services, settings_),
      requestThreads_(services, settings_, updatesRequestsLoader_, pinnedFetcher_, urRequestsEvent, pinnedRequestEvent) {}

NotificationLoaders::~NotificationLoaders() {
    requestThreads_.stop();
    pausedRequests_.stop();
}

void NotificationLoaders::requestTimelineNotificationsByID(const std::wstring& signal) {
    ::requestTimelineNotificationsByID(signal, services_);
}

void NotificationLoaders::requestUpdatesNotificationsByID(const std::wstring& signal) {
    ::requestUpdatesNotificationsByID(signal, services_);
}

void NotificationLoaders::stop() {
    pausedRequests_.stop();
    requestThreads_.stop();
    historyFetcher_.reset();
    updatesRequestsLoader_.reset();
    onLoadFetcher_.reset();
    pinnedFetcher_.reset();
}

void NotificationLoaders::clearPagingPoints() {
    onLoadFetcher_.setOldestTimestampMs(0);
    pinnedFetcher_.clearPagingPoint();
}
