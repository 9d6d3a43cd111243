#pragma once

// The loaders' services over the process's global context and a notifications manager: the context's flags,
// clients and the processor's UI sends, the manager's parse, stores and header bar. Any thread.

#include "engine/NotificationLoaderServices.h"

class NotificationsManager;

class EngineLoaderServices final : public NotificationLoaderServices {
  public:
    explicit EngineLoaderServices(NotificationsManager& manager) : manager_(manager) {}

    [[nodiscard]] int64_t nowMs() const override;
    [[nodiscard]] bool isShuttingDown() const override;
    [[nodiscard]] bool stopLoading() const override;
    void setStopLoading() override;
    [[nodiscard]] bool signInComplete() const override;
    [[nodiscard]] bool pinnedNotificationsEnabled() const override;
    void sendToNotificationService(const std::wstring& request) override;
    void sendHTMLContentToUI(const std::wstring& htmlContent) override;
    void sendPendingRequestsHeader() override;
    void reportNotificationsExist() override;
    [[nodiscard]] bool isTimelinePair(const std::wstring& type, const std::wstring& subType) const override;
    [[nodiscard]] bool isUpdatesPair(const std::wstring& type, const std::wstring& subType) const override;
    [[nodiscard]] bool parseNotification(const std::wstring& envelope, int32_t deliveryKind) override;
    [[nodiscard]] bool timelineSectionHolds(const std::wstring& id) override;
    [[nodiscard]] bool pinnedSectionHolds(const std::wstring& id) override;
    [[nodiscard]] bool isShownInTimeline(const std::wstring& id) override;
    [[nodiscard]] bool holdsNotification(const std::wstring& id) override;
    [[nodiscard]] bool notificationXml(const std::wstring& id, std::wstring& xml) override;
    [[nodiscard]] bool liveUpdatesNotificationXml(const std::wstring& id, std::wstring& xml) override;
    [[nodiscard]] bool isListItemShownInTimeline(const std::wstring& fragment) override;

  private:
    NotificationsManager& manager_;
};
