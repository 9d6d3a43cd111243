#include "engine/UpdateNotificationsStore.h"

#include "engine/GlobalContext.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationEnvelope.h"
#include "engine/NotificationFactory.h"
#include "engine/NotificationList.h"
#include "engine/NotificationTypes.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
constexpr wchar_t kUpdatesAvailable[] = L"UPDATES_AVAILABLE_NOTIFICATIONS";
constexpr wchar_t kNewAppAvailable[] = L"NEWAPP_AVAILABLE_NOTIFICATIONS";

void logUnparsable(const NotificationEnvelope& envelope) {
    orra::logPanel(orra::LogLevel::Error, kComponent, L"Failed to parse Notification : %s", envelope.text());
}

bool isFinished(const std::wstring& state) {
    return state == NotificationState::Expired || state == NotificationState::Complete;
}

// The update context of an app update's payload; none, logged, when there is no such payload.
std::optional<std::wstring> updateContextOf(const NotificationEnvelope& envelope) {
    XMLParser payload;
    std::wstring context;
    const std::optional<std::wstring> payloadText = envelope.payload();
    if (!payloadText || !payload.initWithXMLString(*payloadText) ||
        !payload.stringValueForXQuery(L"//product/updateContext", context)) {
        logUnparsable(envelope);
        return std::nullopt;
    }
    return context;
}

// The envelope with its notification id replaced by the update context, as the last child.
std::shared_ptr<const NotificationEnvelope> rekeyed(const NotificationEnvelope& envelope, const std::wstring& key) {
    XMLParser parser;
    XMLElement root;
    if (!parser.initWithXMLString(envelope.text()) || !parser.getRootNode(root))
        return nullptr;
    (void)parser.deleteNode(parser.getNodeForXQuery(L"/notification/notification-id"));
    std::wstring text;
    if (!parser.addChildToNode(L"notification-id", key, root) || !parser.getXMLString(text))
        return nullptr;
    return NotificationEnvelope::fromText(text);
}

}  // namespace

bool isAppUpdateNotificationType(const std::wstring& type, const std::wstring& subType) {
    return type == kAppsNotificationType && (subType == kUpdatesAvailable || subType == kNewAppAvailable);
}

UpdateNotificationsStore::Filing UpdateNotificationsStore::addNotification(
    const std::shared_ptr<const NotificationEnvelope>& envelope) {
    if (isAppUpdateNotificationType(envelope->type(), envelope->subType()))
        return addAppUpdate(*envelope);
    const Key key{KeyKind::Invitation, envelope->id()};
    if (auto held = notifications_.find(key); held != notifications_.end())
        return {held->second->parseNotification(*envelope), key.text};
    std::shared_ptr<NotificationBase> created = updatesNotificationFactory().create(envelope->type(), envelope->subType());
    if (!created || !created->parseNotification(*envelope))
        return {};
    notifications_.emplace(key, std::move(created));
    return {true, key.text};
}

UpdateNotificationsStore::Filing UpdateNotificationsStore::addAppUpdate(const NotificationEnvelope& envelope) {
    const std::optional<std::wstring> context = updateContextOf(envelope);
    if (!context)
        return {};
    const Key key{KeyKind::AppUpdate, *context};
    const auto held = notifications_.find(key);
    const bool replacing = held != notifications_.end() && held->second->getSubType() != envelope.subType();
    if (replacing && held->second->getState() != NotificationState::Expired) {
        orra::logPanel(orra::LogLevel::Warn, kComponent,
                       L"Got a notification with same context but different subtype and existing object was not "
                       L"expired: Context : %s, %s",
                       *context, envelope.text());
        return {};
    }
    const std::shared_ptr<const NotificationEnvelope> rewritten = rekeyed(envelope, *context);
    if (!rewritten) {
        logUnparsable(envelope);
        return {};
    }
    if (held != notifications_.end() && !replacing)
        return {held->second->parseNotification(*rewritten), key.text};
    // A new object, or one to take an expired one's place: stored only once it has parsed.
    std::shared_ptr<NotificationBase> created = updatesNotificationFactory().create(envelope.type(), envelope.subType());
    if (!created || !created->parseNotification(*rewritten))
        return {};
    notifications_.insert_or_assign(key, std::move(created));
    return {true, key.text};
}

std::optional<std::wstring> UpdateNotificationsStore::buildUpdatesMessage() {
    NotificationList list(L"UpdateNotification");
    for (auto& [key, notification] : notifications_) {
        // App updates send their own messages from their progress.
        if (key.kind == KeyKind::AppUpdate || isFinished(notification->getState()))
            continue;
        std::wstring fragment;
        if (notification->getNotificationXML(key.text, fragment))
            (void)list.append(fragment);
    }
    if (list.empty())
        return std::nullopt;
    std::wstring message = std::move(list).takeMessage();
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"sending data to render on UI....%s", message);
    return message;
}

PendingRequestsHeader UpdateNotificationsStore::buildPendingRequestsHeader() const {
    PendingRequestsHeader header;
    bool open = false;
    for (const auto& [key, notification] : notifications_) {
        if (!notification->getFinalStateReceived() && !isFinished(notification->getState()))
            open = true;
        int32_t kind = 0;
        bool pending = false;
        if (notification->getPendingRequestInfo(kind, pending) && kind == 1 && pending)
            ++header.pendingCount;
    }
    header.headerColor = open ? 0 : 1;
    header.pending = header.pendingCount > 0;
    const LocalizedStrings& texts = GlobalContext::getInstance().localizedStrings;
    if (header.pendingCount == 1) {
        header.text = texts.get(LocalizedStringId::HeadersNumRequestsOne);
    } else if (header.pendingCount > 1) {
        header.text = texts.get(LocalizedStringId::HeadersNumRequestsMany);
        (void)replaceFirstOccurrence(header.text, L"{0}", std::to_wstring(header.pendingCount));
    }
    return header;
}

std::shared_ptr<NotificationBase> UpdateNotificationsStore::findNotification(const std::wstring& key) const {
    for (KeyKind kind : {KeyKind::Invitation, KeyKind::AppUpdate}) {
        if (auto held = notifications_.find(Key{kind, key}); held != notifications_.end())
            return held->second;
    }
    return nullptr;
}

std::shared_ptr<NotificationBase> UpdateNotificationsStore::findAppUpdate(const std::wstring& updateContext) const {
    const auto held = notifications_.find(Key{KeyKind::AppUpdate, updateContext});
    return held == notifications_.end() ? nullptr : held->second;
}

void UpdateNotificationsStore::forEachNotification(const std::function<void(NotificationBase&)>& visit) const {
    for (const auto& [key, notification] : notifications_)
        visit(*notification);
}

bool UpdateNotificationsStore::setState(const std::wstring& key, const std::wstring& state) {
    if (key.empty())
        return false;
    const std::shared_ptr<NotificationBase> notification = findNotification(key);
    if (!notification)
        return false;
    notification->setState(state);
    return true;
}

std::vector<std::pair<std::shared_ptr<NotificationBase>, std::wstring>> UpdateNotificationsStore::installAllPending(
    const std::wstring& subType) const {
    std::vector<std::pair<std::shared_ptr<NotificationBase>, std::wstring>> installs;
    for (const auto& [key, notification] : notifications_) {
        const std::wstring state = notification->getState();
        if (key.kind != KeyKind::AppUpdate || notification->getSubType() != subType || isFinished(state) ||
            state == NotificationState::InProgress)
            continue;
        XMLParser parser;
        XMLElement root;
        std::wstring message;
        if (parser.initWithXMLString(L"<actionMessage/>") && parser.getRootNode(root) &&
            parser.addChildToNode(L"id", key.text, root) && parser.addChildToNode(L"itemIndex", L"1", root) &&
            parser.getXMLString(message))
            installs.emplace_back(notification, std::move(message));
    }
    return installs;
}

void UpdateNotificationsStore::clear() { notifications_.clear(); }
