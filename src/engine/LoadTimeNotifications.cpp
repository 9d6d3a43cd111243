/*
 * Fetches each id's XML fragment from the services, tests it against the timeline filter and
 * appends it to the group if it passes. Both public functions share appendShown and differ in
 * order and logging.
 */
#include "engine/LoadTimeNotifications.h"

#include "engine/LoaderMessages.h"
#include "utils/LogSink.h"

namespace {

// The list filter's refusals are logged only for the on-load group.
enum class Filtered { Logged, Silent };

void appendShown(const std::wstring& id, NotificationLoaderServices& services, NotificationListMessage& group,
                 Filtered filtered) {
    std::wstring fragment;
    // An id without a fragment is skipped, and the ids after it are still tried.
    if (!services.notificationXml(id, fragment))
        return;
    if (services.isListItemShownInTimeline(fragment)) {
        (void)group.append(fragment);
    } else if (filtered == Filtered::Logged) {
        orra::logPanel(orra::LogLevel::Debug, loader_messages::kLoaderComponent,
                       L"NotificationsManager::getAllLoadTimeNotifications : Notification filtered : %s", fragment);
    }
}

}  // namespace

bool getAllLoadTimeNotifications(const std::vector<std::wstring>& ids, NotificationLoaderServices& services,
                                 NotificationListMessage& group) {
    if (ids.empty())
        return false;
    for (const std::wstring& id : ids)
        appendShown(id, services, group, Filtered::Logged);
    // True even if the filter refused every fragment, so the group may still be empty.
    return true;
}

void appendNewestFirst(const std::multimap<int64_t, std::wstring>& idsByTime, NotificationLoaderServices& services,
                       NotificationListMessage& group) {
    // The map ascends by time: keys 100, 200, 300 are appended as 300, 200, 100.
    for (auto entry = idsByTime.rbegin(); entry != idsByTime.rend(); ++entry)
        appendShown(entry->second, services, group, Filtered::Silent);
}
