#include "notifications/apps/AppsNotificationClasses.h"

#include <mutex>
#include <optional>

#include "engine/NotificationFactory.h"
#include "engine/NotificationTypes.h"
#include "notifications/apps/CustomNotification.h"

void registerAppsNotificationClasses() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        timelineNotificationFactory().registerClass(std::wstring(kGenericNotificationType), std::nullopt,
                                                    makeNotificationOf<CustomNotification>());
    });
}
