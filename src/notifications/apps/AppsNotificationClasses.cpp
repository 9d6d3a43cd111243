#include "notifications/apps/AppsNotificationClasses.h"

#include <mutex>
#include <optional>

#include "engine/NotificationFactory.h"
#include "engine/NotificationTypes.h"
#include "notifications/apps/AddOnsNotificationStatus.h"
#include "notifications/apps/AppsNotificationInstalled.h"
#include "notifications/apps/AppsNotificationNewAppAvailable.h"
#include "notifications/apps/AppsNotificationUpdated.h"
#include "notifications/apps/AppsNotificationUpdatesAvailable.h"
#include "notifications/apps/CustomNotification.h"
#include "notifications/apps/FontsNotificationGlyphlink.h"

void registerAppsNotificationClasses() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        NotificationFactory& timeline = timelineNotificationFactory();
        timeline.registerClass(std::wstring(kGenericNotificationType), std::nullopt,
                               makeNotificationOf<CustomNotification>());
        timeline.registerClass(L"APPS_NOTIFICATIONS", L"APP_INSTALL_NOTIFICATIONS",
                               makeNotificationOf<AppsNotificationInstalled>());
        timeline.registerClass(L"APPS_NOTIFICATIONS", L"UPDATE_INSTALL_NOTIFICATIONS",
                               makeNotificationOf<AppsNotificationUpdated>());
        timeline.registerClass(L"FONTS_NOTIFICATIONS", L"GLYPH_LINK",
                               makeNotificationOf<FontsNotificationGlyphlink>());
        timeline.registerClass(L"ADDON_NOTIFICATIONS", L"ADDON_STATUS",
                               makeNotificationOf<AddOnsNotificationStatus>());
        NotificationFactory& updates = updatesNotificationFactory();
        updates.registerClass(L"APPS_NOTIFICATIONS", L"UPDATES_AVAILABLE_NOTIFICATIONS",
                              makeNotificationOf<AppsNotificationUpdatesAvailable>());
        updates.registerClass(L"APPS_NOTIFICATIONS", L"NEWAPP_AVAILABLE_NOTIFICATIONS",
                              makeNotificationOf<AppsNotificationNewAppAvailable>());
    });
}
