#include "engine/LoadTimeNotifications.h"

#include "engine/LoaderMessages.h"
#include "utils/LogSink.h"

bool getAllLoadTimeNotifications(const std::vector<std::wstring>& ids, NotificationLoaderServices& services,
                                 std::wstring& out) {
    out.clear();
    if (ids.empty())
        return false;
    loader_messages::NotificationsElement notifications;
    for (const std::wstring& id : ids) {
        std::wstring fragment;
        if (!services.notificationXml(id, fragment))
            continue;
        if (services.isListItemShownInTimeline(fragment)) {
            (void)notifications.append(fragment);
        } else {
            orra::logPanel(orra::LogLevel::Debug, loader_messages::kLoaderComponent,
                           L"NotificationsManager::getAllLoadTimeNotifications : Notification filtered : %s",
                           fragment);
        }
    }
    return notifications.xml(out);
}

std::wstring renderNewestFirst(const std::multimap<int64_t, std::wstring>& idsByTime,
                               NotificationLoaderServices& services) {
    loader_messages::NotificationsElement notifications;
    for (auto entry = idsByTime.rbegin(); entry != idsByTime.rend(); ++entry) {
        std::wstring fragment;
        if (services.notificationXml(entry->second, fragment) && services.isListItemShownInTimeline(fragment))
            (void)notifications.append(fragment);
    }
    std::wstring xml;
    (void)notifications.xml(xml);
    return xml;
}
