#pragma once

// The notifications manager as the notification worker's store: live data is filed with delivery kind 2,
// and what the worker needs of a filed notification is copied under the manager lock. The list-item tests
// and the receipt run outside the lock, since they may ask the container.

#include <functional>

#include "engine/NotificationWorker.h"

class NotificationsManager;

class ManagerLiveStore : public LiveNotificationStore {
  public:
    // Whether a notification type's toasts are on; may ask the container.
    using TrayPreference = std::function<bool(const std::wstring& type)>;

    // The manager must outlive the store.
    ManagerLiveStore(NotificationsManager& manager, TrayPreference isTrayPreferenceOn);

    bool fileLiveNotification(const std::shared_ptr<const NotificationEnvelope>& envelope,
                              std::wstring& filedId) override;
    bool describe(const std::wstring& id, LiveNotification& notification) override;
    bool pendingRequestsHeader(std::wstring& text, int32_t& pendingCount, int32_t& headerKind) override;
    void sendReceiptAnalytics(const LiveNotification& notification) override;

  private:
    NotificationsManager& manager_;
    const TrayPreference isTrayPreferenceOn_;
};
