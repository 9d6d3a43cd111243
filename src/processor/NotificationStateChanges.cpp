// The processor's notification state and pin changes: a change is applied to the object under the manager's
// lock, then mirrored to the UI and reported to the notification service's client (origin SERVER) or kept
// by that client alone (origin LOCAL).

#include "engine/GlobalContext.h"
#include "engine/NotificationAnalytics.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationsManager.h"
#include "engine/WebPages.h"
#include "host/XmlRecord.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyAppBLMessageProcessor";
constexpr wchar_t kServer[] = L"SERVER";
constexpr wchar_t kLocal[] = L"LOCAL";

// Shared by the single and the bulk state update. The unpin request builds its own element,
// because there the state child is optional.
XmlElementSpec notificationState(const std::wstring& id, const std::wstring& state) {
    return {L"notification", {}, {}, {{L"notification-id", id}, {L"state", state}}};
}

// NEW becomes READ; the origin decides where the change is reported. None for a notification already read
// or of neither origin.
struct ReadChange {
    // Copied out of the object so that the report can be written after the manager's lock is
    // released.
    std::wstring id;
    bool toServer = false;
};
// Changes the object in place, so the caller must hold the manager's lock. A result appears just
// on the step from New to Read: a second call for the same notification yields nothing, which
// keeps the change from being reported twice.
std::optional<ReadChange> markRead(NotificationBase& notification) {
    const std::wstring origin = notification.getOrigin();
    // Both tests come before the setter, so a notification of some other origin keeps its New
    // state instead of turning Read with no one told.
    if (notification.getState() != NotificationState::New || (origin != kServer && origin != kLocal))
        return std::nullopt;
    notification.setState(NotificationState::Read);
    return ReadChange{notification.getId(), origin == kServer};
}

// Walks the live map, so the caller keeps the manager's lock for the whole call. It looks at the
// origin and not at the state; null entries are passed over and an empty map gives false.
bool anyServerNotification(const NewNotifications& notifications) {
    for (const auto& [id, notification] : notifications) {
        if (notification && notification->getOrigin() == kServer)
            return true;
    }
    return false;
}

}  // namespace

// Marks one notification read and takes the badge down once no server notification is left among
// the new ones. With server notifications A and B both new, reading A finds B in the map and
// returns before the badge code; reading B then goes through to clearing the badge, the icon and
// the service's count.
void LobbyAppBLMessageProcessor::markNotificationAsRead(const std::shared_ptr<NotificationBase>& notification,
                                                        bool updateUIAndBadge) {
    if (!notification)
        return;
    std::optional<ReadChange> change;
    std::vector<std::pair<std::wstring, std::wstring>> uiStates;
    bool serverNotificationsStayNew = true;
    {
        NotificationsManager::Access locked = GlobalContext::getInstance().notificationsManager.access();
        change = markRead(*notification);
        // A pinned notification is mirrored to the UI even when the caller asked for no UI update.
        // The state is read after markRead, so the UI gets the new value, and an entry is added
        // even if nothing changed.
        if (updateUIAndBadge || notification->getIsPinned())
            uiStates.emplace_back(notification->getId(), notification->getState());
        // Has to come before the scan on the next line. The scan tests origins, not states, so a
        // server notification left in the map would count itself as still new and keep the badge
        // on.
        locked.newNotifications().erase(notification->getId());
        serverNotificationsStayNew = anyServerNotification(locked.newNotifications());
    }
    if (change)
        sendNotificationStateUpdate(change->id, NotificationState::Read, change->toServer);
    if (!uiStates.empty())
        sendStateToUI(uiStates);
    // Reading without a UI update ends here whatever is left in the map, so the badge and the
    // service's count stay as they were.
    if (!updateUIAndBadge || serverNotificationsStayNew)
        return;
    // Not forced, so the UI gets a message just when the badge was recorded as shown and the panel
    // is hidden.
    setBadgeState(false, false);
    trayIconBadged = false;
    GlobalContext& context = GlobalContext::getInstance();
    // The icon is put back only if a server notification was shown before; 5 is the value that
    // PanelVisibility.cpp names kNormalIcon.
    if (serverNotificationShown && context.containerClient)
        (void)context.containerClient->changeNotificationIcon({5, false, 0});
    clearBadgeOnServer();
}

// Collects everything in one pass under the lock and sends afterwards. With s1 (SERVER, New), l1
// (LOCAL, New) and r1 (already Read) in the map, the UI is told of s1 and l1, one bulk request
// goes out for s1 and another for l1, and r1 leaves the map without a message.
void LobbyAppBLMessageProcessor::markAllNewNotificationsAsRead() {
    std::vector<std::shared_ptr<NotificationBase>> viewed;
    std::vector<std::pair<std::wstring, std::wstring>> uiStates;
    std::vector<std::wstring> serverIds;
    std::vector<std::wstring> localIds;
    {
        NotificationsManager::Access locked = GlobalContext::getInstance().notificationsManager.access();
        for (const auto& [id, notification] : locked.newNotifications()) {
            if (!notification)
                continue;
            const std::optional<ReadChange> change = markRead(*notification);
            if (!change)
                continue;
            uiStates.emplace_back(id, notification->getState());
            // The shared pointer is kept, not just the id, because the analytics call needs the
            // object after the map has been emptied.
            if (notification->getType() == L"com.quillon.qslc.generic.v1")
                viewed.push_back(notification);
            (change->toServer ? serverIds : localIds).push_back(id);
        }
        // Also drops the entries that the loop skipped, so nothing is still counted as new
        // afterwards.
        locked.newNotifications().clear();
    }
    for (const std::shared_ptr<NotificationBase>& notification : viewed)
        sendNotificationViewAnalytics(*notification, L"LOBBY_PANEL");
    if (!uiStates.empty())
        sendStateToUI(uiStates);
    // The service's badge count is reset only when a server notification changed; reading local
    // ones alone leaves it untouched.
    if (!serverIds.empty()) {
        clearBadgeOnServer();
        sendNotificationsStateUpdate(serverIds, NotificationState::Read, true);
    }
    if (!localIds.empty())
        sendNotificationsStateUpdate(localIds, NotificationState::Read, false);
}

// The action name alone tells the client whether to pass the change on to the service or keep it
// to itself; the rest of the message is the same in both cases.
void LobbyAppBLMessageProcessor::sendNotificationStateUpdate(const std::wstring& id, const std::wstring& state,
                                                             bool toServer) {
    const std::wstring message = xmlRecordText(
        {L"NEMessage",
         {},
         {{L"action", toServer ? L"UpdateServerNotification" : L"UpdateNotification"}},
         {notificationState(id, state), {L"requestor-namespace", L"qslc.lobby.BL.notifications.State.Update"}}});
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"Sending request to update Notification state : %s", message);
    sendMessageToQNSClient(message);
}

// One request has one action and one state for all its ids, which is why callers split them by
// origin first. An empty list would still be sent as a request with no notifications, so callers
// test for that.
void LobbyAppBLMessageProcessor::sendNotificationsStateUpdate(const std::vector<std::wstring>& ids,
                                                              const std::wstring& state, bool toServer) {
    XmlElementSpec notifications{L"notifications"};
    for (const std::wstring& id : ids)
        notifications.children.push_back(notificationState(id, state));
    const std::wstring message = xmlRecordText({L"NEMessage",
                                                {},
                                                {{L"action", toServer ? L"UpdateServerNotifications" : L"UpdateNotifications"}},
                                                {notifications}});
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"Sending request to update multiple notifications state : %s",
                   message);
    sendMessageToQNSClient(message);
}

// Delivery is synchronous, so callers leave the manager's lock before they come here.
void LobbyAppBLMessageProcessor::sendStateToUI(const std::vector<std::pair<std::wstring, std::wstring>>& states) {
    XmlElementSpec list{L"Notifications"};
    for (const auto& [id, state] : states)
        list.children.push_back({L"Notification", {}, {}, {{L"id", id}, {L"state", state}}});
    const std::wstring payload = xmlRecordText({L"htmlData", {}, {}, {list}});
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"Sending request to update notifications state to ui locally: %s",
                   payload);
    (void)sendToApplet(L"LobbyPanel_UI", L"1.0", L"UPDATE_STATE", payload, Delivery::Synchronous);
}

void LobbyAppBLMessageProcessor::sendPinStateToUI(const std::wstring& id,
                                                  const std::optional<std::wstring>& changedState) {
    // isPinned is fixed to false: this message reports an unpin and cannot announce a new pin.
    XmlElementSpec item{L"Notification", {}, {}, {{L"id", id}, {L"isPinned", L"false"}}};
    if (changedState)
        item.children.push_back({L"state", *changedState});
    const std::wstring payload = xmlRecordText({L"htmlData", {}, {}, {{L"Notifications", {}, {}, {item}}}});
    orra::logPanel(orra::LogLevel::Debug, kComponent,
                   L"Sending request to update notifications pin status to ui locally: %s", payload);
    (void)sendToApplet(L"LobbyPanel_UI", L"1.0", L"UPDATE_PIN_STATE", payload, Delivery::Synchronous);
}

// Removes a pin; there is no path here that sets one. SERVER and New: the pin goes, the state
// becomes Read, and both the UI and the service get both facts. SERVER and Read: both get the pin
// change alone. LOCAL: the object changes and analytics are sent, with no message to the UI or the
// client.
HandlerResult LobbyAppBLMessageProcessor::changePinState(const std::wstring& payload) {
    GlobalContext& context = GlobalContext::getInstance();
    // Asked before the payload is read, so an offline attempt shows the alert and leaves the
    // notification pinned. Any answer other than exactly "true" counts as offline.
    if (sendToCore(L"IsOnline", L"<valid/>") != L"true") {
        AlertData alert;
        alert.visibilityState = 3;
        alert.showIcon = true;
        alert.iconType = 0;
        alert.isModal = true;
        alert.onActionMessage = L"LOBBY_NO_NETWORK_ERROR";
        if (context.containerClient)
            (void)context.containerClient->showAlert(alert);
        return HandlerResult::ofStatic(L"Failure");
    }
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"LobbyAppBLMessageProcessor::changePinState : %s", payload);
    XMLParser parser;
    std::wstring id;
    if (!parser.initWithXMLString(payload) || !parser.stringValueForXQuery(L"//actionMessage/id", id))
        return HandlerResult::ofStatic(L"Failure");

    std::shared_ptr<NotificationBase> unpinned;
    std::optional<std::wstring> changedState;
    bool toServer = false;
    {
        NotificationsManager::Access locked = context.notificationsManager.access();
        std::shared_ptr<NotificationBase> notification = locked.timeline().findNotification(id);
        // An unknown id and a notification that is not pinned both leave the pointer null and end
        // in Success, so repeating a request sends nothing the second time.
        if (notification && notification->getIsPinned()) {
            notification->setIsPinned(false);
            unpinned = notification;
            toServer = notification->getOrigin() == kServer;
            // The order of the operands matters: markRead changes the object, and for a local
            // notification it must not run, so that one loses its pin but keeps its state.
            if (toServer && markRead(*notification))
                changedState = NotificationState::Read;
        }
    }
    if (!unpinned)
        return HandlerResult::ofStatic(L"Success");
    sendNotificationUnpinnedAnalytics(*unpinned, L"user");
    if (!toServer)
        return HandlerResult::ofStatic(L"Success");
    sendPinStateToUI(id, changedState);
    XmlElementSpec notification{L"notification", {}, {}, {{L"notification-id", id}}};
    if (changedState)
        notification.children.push_back({L"state", *changedState});
    // The pin travels as a metadata entry of key and value while the state is a child of its own,
    // so one request can carry both changes.
    notification.children.push_back(
        {L"metadata", {}, {}, {{L"entry", {}, {{L"key-name", L"pinned"}, {L"key-value", L"false"}}}}});
    const std::wstring message =
        xmlRecordText({L"NEMessage",
                       {},
                       {{L"action", L"UpdateServerNotification"}},
                       {notification, {L"requestor-namespace", L"qslc.lobby.BL.notifications.Pinned.State.Update"}}});
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"Sending request to update Pinned Notification flag : %s",
                   message);
    sendMessageToQNSClient(message);
    return HandlerResult::ofStatic(L"Success");
}

HandlerResult LobbyAppBLMessageProcessor::ChangeNotificationState(const std::wstring& payload) {
    // Only the states the service knows reach an object.
    XMLParser parser;
    std::wstring state = NotificationState::New;
    if (parser.initWithXMLString(payload))
        (void)parser.stringValueForXQuery(L"//state", state);
    using namespace NotificationState;
    if (state != New && state != Read && state != InProgress && state != Complete && state != Expired)
        return HandlerResult::ofStatic(L"Failure");
    // The manager gets the whole payload, not just the state checked above. The header is
    // refreshed after it has accepted the change, never on a refusal.
    if (!GlobalContext::getInstance().notificationsManager.updateNotificationState(payload))
        return HandlerResult::ofStatic(L"Failure");
    refreshUpdatesHeader();
    return HandlerResult::ofStatic(L"Success");
}
