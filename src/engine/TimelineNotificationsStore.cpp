/*
 * Files notifications by id in `objects_` and by time in `order_`, whose entries hold iterators
 * into `objects_`, so the two must change together. addNotification either updates the object held
 * or files a new one, and its Filing tells the caller what came of it. Notifications in the New
 * state are also entered in `newNotifications_` and leave it when an update changes that state.
 * The section messages walk `order_` from its end, which puts the newest first.
 */
#include "engine/TimelineNotificationsStore.h"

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

bool isFinished(const NotificationBase& notification) {
    const std::wstring& state = notification.getState();
    return state == NotificationState::Expired || state == NotificationState::Complete;
}

}  // namespace

// Shared by the section messages and the lookup by id, so both follow the same rule on what is
// listed.
bool isListedInTimeline(const NotificationBase& notification) {
    return isSupportedNotificationType(notification.getType(), notification.getSubType()) &&
           notification.isShownInTimeline();
}

TimelineNotificationsStore::TimelineNotificationsStore(NewNotifications& newNotifications)
    : newNotifications_(newNotifications) {}

TimelineNotificationsStore::Filing TimelineNotificationsStore::addNotification(const NotificationEnvelope& envelope,
                                                                               int32_t deliveryKind) {
    if (!envelope.hasTimestamp()) {
        orra::logPanel(orra::LogLevel::Debug, kComponent,
                       L"Inside processIncomingHistoricalTimelineNotificationsDataOnLoad. No notification-timestamp "
                       L"tag exist. Ignoring");
        return {};
    }
    // This is a range check on the enumerators' values: a delivery kind added outside these two
    // would be ignored.
    if (deliveryKind < static_cast<int32_t>(DeliveryKind::LoadedPage) ||
        deliveryKind > static_cast<int32_t>(DeliveryKind::Live))
        return {};
    // One search finds the object held or where a new one goes.
    const Objects::iterator place = objects_.lower_bound(envelope.id());
    if (place != objects_.end() && place->first == envelope.id())
        return updateHeld(place->second, envelope, deliveryKind);
    // Nothing was inserted since the search, so `place` is still the right hint for the new entry.
    return addNew(envelope, place);
}

// Parses the envelope into the object already held, so pointers handed out earlier see the new
// content. `order_` is not touched: the notification keeps the place it got when first filed.
TimelineNotificationsStore::Filing TimelineNotificationsStore::updateHeld(Entry& entry,
                                                                          const NotificationEnvelope& envelope,
                                                                          int32_t deliveryKind) {
    NotificationBase& notification = *entry.object;
    if (deliveryKind == static_cast<int32_t>(DeliveryKind::Live))
        notification.setIsUpdated(true);
    // Must be read before parsing, which can change the pinned state; the comparison afterwards
    // finds a pin that this envelope took away.
    const bool wasPinned = notification.getIsPinned();
    Filing filing;
    filing.filed = notification.parseNotification(envelope);
    if (wasPinned && !notification.getIsPinned())
        filing.unpinnedBySystem = entry.object;
    if (notification.getState() != NotificationState::New)
        newNotifications_.erase(envelope.id());
    return filing;
}

// Stores nothing until the object is created, parsed and found to have a readable timestamp, so
// each early return leaves both containers as they were.
TimelineNotificationsStore::Filing TimelineNotificationsStore::addNew(const NotificationEnvelope& envelope,
                                                                      Objects::const_iterator place) {
    std::shared_ptr<NotificationBase> notification =
        timelineNotificationFactory().create(envelope.type(), envelope.subType());
    if (!notification || !notification->parseNotification(envelope))
        return {};
    const std::optional<int64_t> timestamp = timestampMilliseconds(notification->getTimestamp());
    if (!timestamp)
        return {};
    // The sequence number keeps keys apart when timestamps are equal: two notifications at 5000
    // might get {5000, 7} and {5000, 8}, and neither displaces the other.
    const OrderKey key{*timestamp, nextSequence_++};
    // The iterator is kept in `order_`, so `objects_` must be a container whose iterators survive
    // later insertions.
    const Objects::iterator held = objects_.emplace_hint(place, envelope.id(), Entry{notification, key});
    // The newest notification, the usual one, goes last.
    order_.emplace_hint(order_.end(), key, held);
    Filing filing;
    filing.filed = true;
    filing.serverNotificationFiled = trackNewNotification(notification);
    return filing;
}

// Enters a notification in the New state and answers whether it came from the server. One in
// another state is not entered and gives false whatever its origin.
bool TimelineNotificationsStore::trackNewNotification(const std::shared_ptr<NotificationBase>& notification) {
    if (notification->getState() != NotificationState::New)
        return false;
    newNotifications_.emplace(notification->getId(), notification);
    return notification->getOrigin() == L"SERVER";
}

// With the feature switched off nothing counts as pinned, so notifications marked as pinned appear
// in the ordinary timeline.
bool TimelineNotificationsStore::showsPinned(const NotificationBase& notification) const {
    return GlobalContext::getInstance().pinnedNotificationsFeature && notification.getIsPinned();
}

std::optional<std::wstring> TimelineNotificationsStore::buildSectionMessage(const wchar_t* messageName,
                                                                            bool pinnedSection,
                                                                            const wchar_t* logFormat) {
    // The number of objects is an upper bound for the list, since each is appended at most once.
    NotificationList list(messageName, objects_.size());
    std::wstring fragment;  // one buffer for every fragment in turn
    for (auto position = order_.rbegin(); position != order_.rend(); ++position) {
        const Objects::iterator held = position->second;
        NotificationBase& notification = *held->second.object;
        // Comparing with `pinnedSection` puts a notification in one section or the other, never in
        // both.
        if (showsPinned(notification) != pinnedSection || isFinished(notification) || !isListedInTimeline(notification))
            continue;
        if (notification.getNotificationXML(held->first, fragment))
            (void)list.append(fragment);
    }
    // No message at all when nothing qualified, rather than one with an empty list.
    if (list.empty())
        return std::nullopt;
    std::wstring message = std::move(list).takeMessage();
    orra::logPanel(orra::LogLevel::Debug, kComponent, logFormat, message);
    return message;
}

std::optional<std::wstring> TimelineNotificationsStore::buildTimelineMessage() {
    return buildSectionMessage(L"HistoricalTimelineNotification", false, L"sending data to render on UI....%s");
}

std::optional<std::wstring> TimelineNotificationsStore::buildPinnedMessage() {
    // The walk would find nothing in this case, since showsPinned is false for each notification
    // while the feature is off.
    if (!GlobalContext::getInstance().pinnedNotificationsFeature)
        return std::nullopt;
    return buildSectionMessage(L"HistoricalPinnedTimelineNotification", true,
                               L"sending data to render on Pinned Section UI....%s");
}

// Recomputes the relative time of each object held and reports only those whose text changed, as
// id and timeString pairs, so the notifications need not be rendered again.
std::optional<std::wstring> TimelineNotificationsStore::buildTimestampUpdateMessage() {
    XMLParser parser;
    if (!parser.initWithXMLString(
            L"<htmlContent><messageName>UpdateTimestamp</messageName><htmlData><Notifications/></htmlData>"
            L"</htmlContent>"))
        return std::nullopt;
    const XMLElement list = parser.getNodeForXQuery(L"/htmlContent/htmlData/Notifications");
    bool changed = false;
    for (auto& [id, entry] : objects_) {
        // A copy, not a reference: computeTimeAgoText can replace the string, and a reference
        // would then compare equal to itself.
        const std::wstring before = entry.object->getTimeString();
        if (!entry.object->computeTimeAgoText() || entry.object->getTimeString() == before)
            continue;
        XMLElement item;
        if (parser.addChildToNode(L"Notification", L"", list, item)) {
            (void)parser.addChildToNode(L"id", id, item);
            (void)parser.addChildToNode(L"timeString", entry.object->getTimeString(), item);
            changed = true;
        }
    }
    std::wstring message;
    // Without a change the document still has its empty Notifications element, so `changed` is
    // what keeps it from being sent.
    if (!changed || !parser.getXMLString(message))
        return std::nullopt;
    return message;
}

std::shared_ptr<NotificationBase> TimelineNotificationsStore::findNotification(const std::wstring& id) const {
    const auto held = objects_.find(id);
    return held == objects_.end() ? nullptr : held->second.object;
}

bool TimelineNotificationsStore::getNotificationXML(const std::wstring& id, std::wstring& xml) {
    const auto held = objects_.find(id);
    return held != objects_.end() && held->second.object->getNotificationXML(id, xml);
}

// An id not held answers true; only a notification held and not listed gives false.
bool TimelineNotificationsStore::isShownInTimeline(const std::wstring& id) const {
    const auto held = objects_.find(id);
    return held == objects_.end() || isListedInTimeline(*held->second.object);
}

// Walks from the newest end and skips notifications of other origins; the result is empty when
// none came from the server.
std::wstring TimelineNotificationsStore::getNewestServerTimestamp() const {
    for (auto position = order_.rbegin(); position != order_.rend(); ++position) {
        const NotificationBase& notification = *position->second->second.object;
        if (notification.getOrigin() == L"SERVER")
            return notification.getTimestamp();
    }
    return {};
}

// The pointers share ownership, so the objects stay alive for the caller even after clear.
std::vector<std::shared_ptr<NotificationBase>> TimelineNotificationsStore::notifications() const {
    std::vector<std::shared_ptr<NotificationBase>> all;
    all.reserve(objects_.size());
    for (const auto& [id, entry] : objects_)
        all.push_back(entry.object);
    return all;
}

void TimelineNotificationsStore::clear() {
    // Goes first because its entries hold iterators into `objects_`, which clearing that container
    // makes invalid.
    order_.clear();
    objects_.clear();
}
