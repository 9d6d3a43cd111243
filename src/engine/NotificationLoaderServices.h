#pragma once

// What the notification loaders (the on-load, pinned, history and updates-and-requests fetchers, the signal
// requests and the two request threads) need of the rest of the engine: the clock, the panel's flags, the
// notification service, the UI, and the manager's parse and stores. The engine
// implements it over the global context and the notifications manager; tests implement it with a fake.
// Any thread may call it; no implementation holds a lock of its own while it sends.

#include <cstdint>
#include <string>

class NotificationLoaderServices {
  public:
    virtual ~NotificationLoaderServices() = default;

    // Milliseconds since 1970: the seconds clock times 1000.
    [[nodiscard]] virtual int64_t nowMs() const = 0;

    [[nodiscard]] virtual bool isShuttingDown() const = 0;
    [[nodiscard]] virtual bool stopLoading() const = 0;
    virtual void setStopLoading() = 0;
    [[nodiscard]] virtual bool signInComplete() const = 0;
    [[nodiscard]] virtual bool pinnedNotificationsEnabled() const = 0;

    // A request to the notification-service client; its answer comes back later as a property change.
    virtual void sendToNotificationService(const std::wstring& request) = 0;
    // An "htmlContent" document for the panel's UI applet.
    virtual void sendHTMLContentToUI(const std::wstring& htmlContent) = 0;
    // The pending-invitations header bar and the dock count.
    virtual void sendPendingRequestsHeader() = 0;
    // The quick-start state "NotificationsExist" = "1".
    virtual void reportNotificationsExist() = 0;

    [[nodiscard]] virtual bool isTimelinePair(const std::wstring& type, const std::wstring& subType) const = 0;
    [[nodiscard]] virtual bool isUpdatesPair(const std::wstring& type, const std::wstring& subType) const = 0;

    // The manager's parse of one envelope with its delivery kind (0 loaded page, 1 pinned page).
    [[nodiscard]] virtual bool parseNotification(const std::wstring& envelope, int32_t deliveryKind) = 0;
    // Store look-ups, each under the manager's lock for the look-up alone.
    [[nodiscard]] virtual bool timelineSectionHolds(const std::wstring& id) = 0;
    [[nodiscard]] virtual bool pinnedSectionHolds(const std::wstring& id) = 0;
    [[nodiscard]] virtual bool isShownInTimeline(const std::wstring& id) = 0;
    [[nodiscard]] virtual bool holdsNotification(const std::wstring& id) = 0;
    // The rendered fragment of a held notification (timeline, then pinned, then updates store).
    [[nodiscard]] virtual bool notificationXml(const std::wstring& id, std::wstring& xml) = 0;
    // The same for an updates-and-requests notification that is not expired.
    [[nodiscard]] virtual bool liveUpdatesNotificationXml(const std::wstring& id, std::wstring& xml) = 0;
    // The timeline list filter of a rendered fragment.
    [[nodiscard]] virtual bool isListItemShownInTimeline(const std::wstring& fragment) = 0;
};
