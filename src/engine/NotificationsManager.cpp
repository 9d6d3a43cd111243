/*
 * Each delivered envelope is filed in one of two stores according to its type, and a map from id
 * to kind records which store holds it. Later calls name a notification by id: the kind leads to
 * the store, and the store hands out a shared object. Methods that act or send work in two steps:
 * they take an Access, copy out the objects, texts or flags they need, and do the outside work
 * once the lock is free. Work that arises while filing is queued on the Access and runs when the
 * outermost one ends. Stopping ends the loaders before the stores and the map are emptied.
 */
#include "engine/NotificationsManager.h"

#include "engine/AnalyticsEvents.h"
#include "engine/GlobalContext.h"
#include "engine/NotificationAnalytics.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationEnvelope.h"
#include "engine/NotificationStateListener.h"
#include "engine/NotificationTypes.h"
#include "engine/PanelServices.h"
#include "host/ContainerRecords.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

// The text of a query in a UI message; none when the message is no XML or lacks it.
std::optional<std::wstring> messageField(const std::wstring& message, const wchar_t* query) {
    XMLParser parser;
    std::wstring value;
    if (!parser.initWithXMLString(message) || !parser.stringValueForXQuery(query, value))
        return std::nullopt;
    return value;
}

// Without panel services the message is dropped, and the send result is ignored, so callers cannot
// tell whether anything reached the UI.
void sendToUI(const std::wstring& content) {
    if (PanelServices* services = GlobalContext::getInstance().services())
        (void)services->sendHTMLContentToUI(content);
}

// Works on a copied header, so it needs no manager lock. With three requests pending the bar gets
// the header's colour and text and the dock becomes {true, 3}. With none pending the bar gets kind
// 1 and an empty text, and a default Dock still goes out, so the container also hears when the
// last request is gone.
void sendHeaderAndDock(const PendingRequestsHeader& header) {
    GlobalContext& context = GlobalContext::getInstance();
    PanelServices* services = context.services();
    if (services == nullptr)
        return;
    Dock dock;
    if (header.pending) {
        services->sendShowHeaderBarToUI(header.headerColor, header.text);
        orra::logPanel(orra::LogLevel::Debug, kComponent, L"Sending header text to container : %s", header.text);
        dock = {true, header.pendingCount};
    } else {
        services->sendShowHeaderBarToUI(1, L"");
        orra::logPanel(orra::LogLevel::Debug, kComponent, L"Sending NONE state to container...");
    }
    if (context.containerClient)
        (void)context.containerClient->sendUpdateDock(dock);
}

// The tray-click event of a notification kind the analytics know; none for another kind.
std::optional<AnalyticsEventData> trayClickAnalytics(const NotificationBase& notification, const wchar_t* product,
                                                     const wchar_t* entryKind) {
    std::wstring feedType;
    std::wstring collabType;
    if (!getAnalyticsFeedType(feedType, collabType, notification.getType(), notification.getSubType()))
        return std::nullopt;
    AnalyticsEventData event;
    event.eventCode = L"QSLC_ALL_PANELS_OS_NOTIFICATION";
    (void)event.addParam(L"Product_ID", product);
    (void)event.addParam(L"QSLC_NotificationType", entryKind);
    (void)event.addParam(L"QSLC_newsFeed_type", feedType.c_str());
    // The collaboration type is an optional parameter: the event is sent without it when the
    // lookup leaves it empty.
    if (!collabType.empty())
        (void)event.addParam(L"QSLC_CollabType", collabType.c_str());
    return event;
}

// Building and sending are separate steps so that the event can be built under the manager lock
// and sent after its release.
void sendIfAny(std::optional<AnalyticsEventData>& event) {
    if (event)
        sendAnalyticsEvent(*event);
}

struct ListItem {
    std::wstring id;
    std::wstring type;
    std::wstring subType;
};

// All three fields must be found; a fragment that lacks even its subtype yields none, and both
// list-item tests then answer false.
std::optional<ListItem> listItemOf(const std::wstring& fragment) {
    XMLParser parser;
    ListItem item;
    if (!parser.initWithXMLString(fragment) || !parser.stringValueForXQuery(L"//id", item.id) ||
        !parser.stringValueForXQuery(L"//type", item.type) || !parser.stringValueForXQuery(L"//subtype", item.subType))
        return std::nullopt;
    return item;
}

}  // namespace

// The lock comes first because it guards the depth counter. A nested Access on the same thread
// enters the re-entrant lock again and raises the depth from 1 to 2.
NotificationsManager::Access::Access(NotificationsManager& manager) : manager_(manager) {
    manager_.lock_.lock();
    ++manager_.lockDepth_;
}

NotificationsManager::Access::~Access() { manager_.unlock(); }

// The queue belongs to the manager, not to this Access, so work added by a nested Access waits for
// the outermost one. Captures must stay valid until then.
void NotificationsManager::Access::afterUnlock(std::function<void()> work) {
    manager_.afterUnlock_.push_back(std::move(work));
}

std::shared_ptr<NotificationBase> NotificationsManager::Access::lookupIdInCategoryMaps(const std::wstring& id) {
    // An id that was never entered counts as Timeline, so the search goes to the timeline store
    // and finds nothing there.
    switch (manager_.kindOf(id)) {
        case Timeline:
            return manager_.timeline_.findNotification(id);
        case UpdatesRequests:
            return manager_.updates_.findNotification(id);
        default:
            return nullptr;
    }
}

void NotificationsManager::unlock() {
    std::vector<std::function<void()>> work;
    // The queue is swapped into a local while the lock is still held, since another thread may
    // fill it right after the release. With two nested Accesses the inner end brings the depth
    // from 2 to 1 and leaves the queue alone; the outer end reaches 0 and takes everything. The
    // steps run without the lock and may open an Access of their own.
    if (--lockDepth_ == 0)
        work.swap(afterUnlock_);
    lock_.unlock();
    for (std::function<void()>& step : work)
        step();
}

NotificationsManager::NotificationsManager() = default;

NotificationsManager::~NotificationsManager() { (void)stop(true); }

void NotificationsManager::setStateListener(NotificationStateListener* listener) { listener_ = listener; }

// Reads the map without locking, so the caller must hold an Access. The Timeline fallback hides
// whether the id is known; code that needs to know must search the map itself, as
// getNotificationXML does.
int32_t NotificationsManager::kindOf(const std::wstring& id) const {
    const auto entered = notificationKinds_.find(id);
    return entered == notificationKinds_.end() ? Timeline : entered->second;
}

bool NotificationsManager::parseNotification(std::wstring& envelope, int32_t deliveryKind) {
    const std::shared_ptr<const NotificationEnvelope> parsed = NotificationEnvelope::fromText(envelope);
    if (!parsed)
        return false;  // logged by the envelope
    std::wstring filedId;
    const bool filed = fileNotification(parsed, deliveryKind, &filedId);
    // A timeline notification is filed under its own id, so only an updates-and-requests key can
    // differ here. The caller's text is replaced only once the whole rewrite has been serialised;
    // if a step fails it stays as delivered and the result is still the filing's.
    if (filed && filedId != parsed->id()) {
        // The caller reads the id the object is filed under from its text.
        XMLParser parser;
        XMLElement root;
        std::wstring text;
        if (parser.initWithXMLString(envelope) && parser.getRootNode(root)) {
            (void)parser.deleteNode(parser.getNodeForXQuery(L"/notification/notification-id"));
            if (parser.addChildToNode(L"notification-id", filedId, root) && parser.getXMLString(text))
                envelope = std::move(text);
        }
    }
    return filed;
}

bool NotificationsManager::fileNotification(const std::shared_ptr<const NotificationEnvelope>& envelope,
                                            int32_t deliveryKind, std::wstring* filedId) {
    if (!envelope)
        return false;
    orra::logPanel(orra::LogLevel::Info, kComponent,
                   L"NotificationsManager::parseNotification : parsing notification : type: %s, subtype : %s, "
                   L"NotificationID : %s",
                   envelope->type(), envelope->subType(), envelope->id());
    // One hold covers both the store and the kind map, so no other thread sees a filed object
    // whose kind is not yet entered. The timeline test comes first and wins if both would accept
    // the type; a type that neither accepts stays unfiled.
    Access locked = access();
    std::wstring key;
    bool filed = false;
    if (isTimelineNotificationType(envelope->type(), envelope->subType())) {
        const TimelineNotificationsStore::Filing filing = timeline_.addNotification(*envelope, deliveryKind);
        filed = filing.filed;
        key = envelope->id();
        // A repeated delivery finds its entry present and leaves it unchanged.
        if (filed)
            notificationKinds_.try_emplace(key, Timeline);
        // The atomic is read once, so the pointer tested for null is the one captured. The
        // listener must outlive the deferred call.
        NotificationStateListener* listener = listener_;
        if (listener != nullptr && filing.serverNotificationFiled)
            locked.afterUnlock([listener] { listener->serverNotificationFiled(); });
        // The capture shares ownership, so the unpinned object lives until its analytics are sent
        // even if the store has dropped it.
        if (filing.unpinnedBySystem)
            locked.afterUnlock([object = filing.unpinnedBySystem] {
                sendNotificationUnpinnedAnalytics(*object, L"system");
            });
    } else if (isUpdatesNotificationType(envelope->type(), envelope->subType())) {
        const UpdateNotificationsStore::Filing filing = updates_.addNotification(envelope);
        filed = filing.filed;
        key = filing.key;
        if (filed)
            notificationKinds_.try_emplace(key, UpdatesRequests);
    }
    if (!filed) {
        orra::logPanel(orra::LogLevel::Trace, kComponent,
                       L"NotificationsManager:: Notification ignored. This may be due to some error or unsupported "
                       L"parameters. Detailed reason logged earlier. : type: %s, subtype : %s, NotificationID : %s",
                       envelope->type(), envelope->subType(), envelope->id());
        return false;
    }
    // Written on success only; after a refusal the caller's string is untouched.
    if (filedId != nullptr)
        *filedId = key;
    return true;
}

// Kind, object and expiry are read in one hold, so they belong together. The expiry is a snapshot
// from before any action. A message without the id gives a null notification with kind Timeline,
// so callers must test the pointer and not the kind alone.
NotificationsManager::Target NotificationsManager::findTarget(const std::wstring& message, const wchar_t* query) {
    const std::optional<std::wstring> id = messageField(message, query);
    if (!id)
        return {};
    Access locked = access();
    Target target;
    target.kind = kindOf(*id);
    target.notification = locked.lookupIdInCategoryMaps(*id);
    target.expired = target.notification && target.notification->getState() == NotificationState::Expired;
    return target;
}

bool NotificationsManager::takeActionOnItem(const std::wstring& message) {
    const Target target = findTarget(message, L"//actionMessage/id");
    if (!target.notification)
        return false;
    // The object's action may open a page or call a server: never under the lock.
    const bool acted = target.notification->takeActionOnItem(message);
    // The read mark follows the action and does not depend on its success. Updates and requests
    // are not marked.
    if (NotificationStateListener* listener = listener_; target.kind == Timeline && listener != nullptr)
        listener->markNotificationAsRead(target.notification, false);
    return acted;
}

bool NotificationsManager::takeActionOnOSTrayItem(const std::wstring& message) {
    const Target target = findTarget(message, L"//actionMessage/id");
    NotificationBase* notification = target.notification.get();
    if (notification == nullptr)
        return false;
    // The worker may file the object again meanwhile: what the broadcast and the event tell is read under
    // the lock, and sent after it.
    std::wstring broadcast;
    std::optional<AnalyticsEventData> event;
    {
        Access locked = access();
        broadcast = buildOSTrayClickBroadcast(*notification);
        event = target.kind == UpdatesRequests ? trayClickAnalytics(*notification, L"UC", L"RequestForAction")
                                               : trayClickAnalytics(*notification, L"Lobby", L"TimeLineEntry");
    }
    // The broadcast goes out before the expiry test, so a click on an expired timeline toast is
    // still announced, but it triggers no read mark, action or analytics.
    sendOSTrayClickBroadcast(broadcast);
    if (target.kind == UpdatesRequests) {
        const bool acted = notification->takeActionOnOSTrayItem(message);
        sendIfAny(event);
        return acted;
    }
    if (target.expired)
        return false;
    if (NotificationStateListener* listener = listener_)
        listener->markNotificationAsRead(target.notification, true);
    const bool acted = notification->takeActionOnOSTrayItem(message);
    sendIfAny(event);
    bool listed = false;
    {
        // The listing is tested after the read mark and the action, so it reflects the state they
        // leave. The inner scope frees the lock before the UI message is sent, which happens
        // whatever the action returned.
        Access locked = access();
        listed = isListedInTimeline(*notification);
    }
    if (listed)
        sendToUI(L"<htmlContent><messageName>ShowNewActivity</messageName><htmlData><noxml/></htmlData></htmlContent>");
    return acted;
}

bool NotificationsManager::takeAcceptRejectActionViaHttp(const std::wstring& message) {
    const Target target = findTarget(message, L"//id");
    return target.kind == UpdatesRequests && target.notification &&
           target.notification->takeAcceptRejectActionViaHttp(message);
}

bool NotificationsManager::getNotificationXML(const std::wstring& id, std::wstring& xml, int32_t& kind) {
    Access locked = access();
    // The map is searched directly because kindOf would report an unknown id as Timeline. A known
    // id whose object cannot be rendered returns false with its kind still set.
    kind = -1;
    const auto entered = notificationKinds_.find(id);
    if (entered == notificationKinds_.end())
        return false;
    kind = entered->second;
    const std::shared_ptr<NotificationBase> notification = locked.lookupIdInCategoryMaps(id);
    return notification && notification->getNotificationXML(id, xml);
}

bool NotificationsManager::isShownInTimeline(const std::wstring& id) {
    Access locked = access();
    const std::shared_ptr<NotificationBase> notification = locked.lookupIdInCategoryMaps(id);
    return !notification || isListedInTimeline(*notification);
}

bool NotificationsManager::isNew(const std::wstring& id) {
    Access locked = access();
    const std::shared_ptr<NotificationBase> notification = locked.lookupIdInCategoryMaps(id);
    return !notification || notification->isNew();
}

bool NotificationsManager::holdsTimelineNotification(const std::wstring& id) {
    Access locked = access();
    return timeline_.findNotification(id) != nullptr;
}

bool NotificationsManager::updateNotificationState(const std::wstring& message) {
    XMLParser parser;
    std::wstring id;
    if (!parser.initWithXMLString(message) || !parser.stringValueForXQuery(L"//id", id))
        return false;
    std::wstring state = NotificationState::New;
    (void)parser.stringValueForXQuery(L"//state", state);
    Access locked = access();
    // An id not entered in the map also lands in the Timeline case and answers true.
    switch (kindOf(id)) {
        case Timeline:
            return true;
        case UpdatesRequests:
            return updates_.setState(id, state);
        default:
            return false;
    }
}

// The store picks the pending updates and their action messages under the lock; the actions run
// afterwards on objects the list keeps alive. The answer is true even when nothing was pending or
// an action failed.
bool NotificationsManager::installAll(const std::wstring& subType) {
    std::vector<std::pair<std::shared_ptr<NotificationBase>, std::wstring>> installs;
    {
        Access locked = access();
        installs = updates_.installAllPending(subType);
    }
    for (auto& [notification, message] : installs)
        (void)notification->takeActionOnItem(message);
    return true;
}

bool NotificationsManager::findUpdatesAvailableNotification() { return installAll(L"UPDATES_AVAILABLE_NOTIFICATIONS"); }
bool NotificationsManager::findNewAppAvailableNotification() { return installAll(L"NEWAPP_AVAILABLE_NOTIFICATIONS"); }

bool NotificationsManager::startFetchers() {
    // Both senders return true, so the short-circuit does not skip the second one.
    return sendTimelineNotificationsToUI() && sendUpdateNotificationsToUI();
}

bool NotificationsManager::sendTimelineNotificationsToUI() {
    std::optional<std::wstring> pinned;
    std::optional<std::wstring> timeline;
    {
        // Both messages are built in one hold and so describe the same moment; the pinned section
        // is sent first.
        Access locked = access();
        pinned = timeline_.buildPinnedMessage();
        timeline = timeline_.buildTimelineMessage();
    }
    for (const std::optional<std::wstring>& message : {pinned, timeline}) {
        if (message)
            sendToUI(*message);
    }
    return true;
}

bool NotificationsManager::sendUpdateNotificationsToUI() {
    std::optional<std::wstring> message;
    PendingRequestsHeader header;
    {
        // The invitations and the header come from the same hold, so the count matches the list
        // sent with it.
        Access locked = access();
        message = updates_.buildUpdatesMessage();
        header = updates_.buildPendingRequestsHeader();
    }
    if (message)
        sendToUI(*message);
    // Also with nothing left to render: the header must not keep a count that is gone.
    sendHeaderAndDock(header);
    return true;
}

void NotificationsManager::sendPendingRequestsHeader() { sendHeaderAndDock(buildPendingRequestsHeader()); }

PendingRequestsHeader NotificationsManager::buildPendingRequestsHeader() {
    Access locked = access();
    return updates_.buildPendingRequestsHeader();
}

std::optional<std::wstring> NotificationsManager::buildTimestampUpdateMessage() {
    Access locked = access();
    return timeline_.buildTimestampUpdateMessage();
}

// The loaders end first so that none of their threads can file into stores already emptied. The
// destructor calls this again after an explicit stop, so every step must tolerate a repeat.
bool NotificationsManager::stop(bool /*clearMaps*/) {
    // Outside the lock: a loader's thread may be waiting for it.
    loaders_.stop();
    Access locked = access();
    notificationKinds_.clear();
    newNotifications_.clear();
    timeline_.clear();
    updates_.clear();
    return true;
}

bool isListItemShownInTimeline(NotificationsManager& manager, const std::wstring& fragment) {
    const std::optional<ListItem> item = listItemOf(fragment);
    // The type test comes first and needs no manager lock. A supported pair whose id has no object
    // still passes, because isShownInTimeline answers true for it.
    return item && isSupportedNotificationType(item->type, item->subType) && manager.isShownInTimeline(item->id);
}

bool isListItemNewForTray(NotificationsManager& manager, const std::wstring& fragment,
                          const std::function<bool(const std::wstring& type)>& isTrayPreferenceOn) {
    const std::optional<ListItem> item = listItemOf(fragment);
    // The preference callback runs before isNew takes the manager lock, so it is not called under
    // a lock taken here.
    return item && isSupportedTrayNotificationType(item->type, item->subType, isTrayPreferenceOn) &&
           manager.isNew(item->id);
}

bool isListItemShownInTimeline(const std::wstring& fragment) {
    return isListItemShownInTimeline(GlobalContext::getInstance().notificationsManager, fragment);
}

bool isListItemNewForTray(const std::wstring& fragment) {
    GlobalContext& context = GlobalContext::getInstance();
    // Without tray preferences the callback answers false for every type.
    return isListItemNewForTray(context.notificationsManager, fragment, [&context](const std::wstring& type) {
        return context.trayPrefs && context.trayPrefs->isFeatureEnabled(type);
    });
}
