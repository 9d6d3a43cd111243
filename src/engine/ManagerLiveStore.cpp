/*
 * Connects the notification worker to the manager: live data is filed under an id, and describe
 * turns that id into a self-contained LiveNotification. The pending header and the receipt are
 * passed through with little change of their own.
 */
#include "engine/ManagerLiveStore.h"

#include "engine/NotificationAnalytics.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationsManager.h"

namespace {

constexpr int32_t kLiveDelivery = 2;

}  // namespace

ManagerLiveStore::ManagerLiveStore(NotificationsManager& manager, TrayPreference isTrayPreferenceOn)
    : manager_(manager), isTrayPreferenceOn_(std::move(isTrayPreferenceOn)) {}

bool ManagerLiveStore::fileLiveNotification(const std::shared_ptr<const NotificationEnvelope>& envelope,
                                            std::wstring& filedId) {
    return manager_.fileNotification(envelope, kLiveDelivery, &filedId);
}

bool ManagerLiveStore::describe(const std::wstring& id, LiveNotification& item) {
    {
        // Held to the end of this block, so that the rendered XML and the object's fields are read
        // under one lock and belong to the same state.
        NotificationsManager::Access access = manager_.access();
        // On a false return from here or from the object lookup below, the item may be partly
        // filled and must not be used.
        if (!manager_.getNotificationXML(id, item.renderedXml, item.category))
            return false;
        item.object = access.lookupIdInCategoryMaps(id);
        if (!item.object)
            return false;
        const NotificationBase& object = *item.object;
        item.id = id;
        item.type = object.getType();
        item.subType = object.getSubType();
        item.state = object.getState();
        item.updated = object.getIsUpdated();
        item.pinned = object.getIsPinned();
        item.showWhenMachineActive = object.getShowWhenMachineActive();
        item.trayMessage = object.getTrayMessage();
        item.trayTitle = object.getTrayTitle();
        item.popupRestriction = object.getPopupRestriction();
        item.grouped =
            getTrayGroupingInfo(&object, item.groupMessageTemplate, item.groupTitle, item.groupKey);
    }
    // Both tests work on the XML copied above, so they have to come after the block that fills it.
    item.listedInTimeline = isListItemShownInTimeline(manager_, item.renderedXml);
    item.toastable = isListItemNewForTray(manager_, item.renderedXml, isTrayPreferenceOn_);
    return true;
}

// The outputs are written even when the result is false; the result alone tells whether requests
// are pending.
bool ManagerLiveStore::pendingRequestsHeader(std::wstring& text, int32_t& pendingCount, int32_t& headerKind) {
    const PendingRequestsHeader header = manager_.buildPendingRequestsHeader();
    text = header.text;
    pendingCount = header.pendingCount;
    headerKind = header.headerColor;
    return header.pending;
}

void ManagerLiveStore::sendReceiptAnalytics(const LiveNotification& notification) {
    if (notification.object)
        sendNotificationReceiptAnalytics(*notification.object);
}
