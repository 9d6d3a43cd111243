/*
 * Turns one class row into a working notification. Parsing reads the envelope and its JSON into
 * local values, keeps them once nothing was refused, then builds the message strings and the XML
 * from them. A click is mapped through the row's click table to one action, which opens a page,
 * answers an invitation or does nothing. The stored fields and state are shared with the
 * notifications manager, so click handling copies what it needs under the store lock and calls the
 * services after releasing it.
 */
#include "notifications/collab/CollabNotification.h"

#include <cwctype>
#include <optional>

#include "engine/GlobalContext.h"
#include "engine/LocalizedStrings.h"
#include "engine/NotificationEnvelope.h"
#include "engine/UrlAllowList.h"
#include "engine/XmlEscaping.h"
#include "notifications/collab/CollabServices.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

std::wstring localized(LocalizedStringId id) {
    return GlobalContext::getInstance().localizedStrings.get(id);
}

// A row without a template gives an empty string, so callers need no check of their own.
std::wstring fill(const std::optional<LocalizedStringId>& text, const std::vector<std::wstring>& arguments) {
    return text ? formatPlaceholders(localized(*text), arguments) : std::wstring();
}

// The text goes in as markup, so a caller must pass names that are already escaped. The number
// becomes the anchor's id.
std::wstring link(const wchar_t* number, const std::wstring& text) {
    return L"<a id=\"" + std::wstring(number) + L"\">" + text + L"</a>";
}

// The page's activity section: a query of its own or one more parameter, before any fragment.
std::wstring withActivitySection(const std::wstring& address) {
    const size_t hash = address.find(L'#');
    // Without a fragment, find gives npos and substr then takes the whole address. A question mark
    // inside the fragment is cut off here and so does not count as a query: "page?x=1#top" becomes
    // "page?x=1&section=activity#top", and "page#a?b" becomes "page?section=activity#a?b".
    const std::wstring beforeHash = address.substr(0, hash);
    const wchar_t* joiner = beforeHash.find(L'?') == std::wstring::npos ? L"?" : L"&";
    return beforeHash + joiner + L"section=activity" + (hash == std::wstring::npos ? L"" : address.substr(hash));
}

bool isHttpsAddress(const std::wstring& url) {
    // An address that cannot be parsed counts as not https.
    const std::optional<ParsedUrl> parsed = parseUrl(url);
    return parsed && parsed->scheme == L"https";
}

}  // namespace

std::optional<long long> clickIndexNumber(const std::wstring& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::iswspace(text[begin])) ++begin;
    while (end > begin && std::iswspace(text[end - 1])) --end;
    size_t digits = begin;
    if (digits < end && (text[digits] == L'-' || text[digits] == L'+')) ++digits;
    // Refuses empty text, a lone sign and more than 18 digits. Any 18-digit number fits a long
    // long, so the loop below cannot overflow; leading zeros count towards the limit.
    if (digits == end || end - digits > 18) return std::nullopt;
    long long value = 0;
    for (size_t at = digits; at < end; ++at) {
        if (text[at] < L'0' || text[at] > L'9') return std::nullopt;
        value = value * 10 + (text[at] - L'0');
    }
    // For " -12 " begin stands on the minus sign, the loop gathers 12 and the result is -12. The
    // check above has made sure that text[begin] exists.
    return text[begin] == L'-' ? -value : value;
}

// The row is held by reference, so it must outlive the notification.
CollabNotification::CollabNotification(const CollabClassRow& row) : row_(row) {}
CollabNotification::~CollabNotification() = default;

bool CollabNotification::parseNotification(const NotificationEnvelope& envelope) {
    const CollabFamily& family = *row_.family;
    // A family without an enabled hook takes every type; one with a hook can turn a type away
    // before its payload is looked at.
    if (family.enabled && !family.enabled(envelope.type())) return false;
    // Everything is read before anything is kept, so a refused delivery leaves the object as it was.
    const std::optional<std::wstring>& payloadText = envelope.payload();
    if (!payloadText) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"failed to get payload from notification.. %s",
                       envelope.text());
        return false;
    }
    Json::Value parsed;
    if (!parsePayloadJson(*payloadText, parsed)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, family.payloadParseFailure, *payloadText);
        return false;
    }
    CollabPayloadFields read;
    // A missing cloud id is no failure: the field stays empty and parsing goes on.
    if (family.readsCloudId &&
        !envelope.document().stringValueForXQuery(L"/notification/cloud-id", read.notificationCloudId)) {
        orra::logPanel(orra::LogLevel::Debug, kComponent, L"No cloudId present therefore should be for public cloud");
    }
    walkPayload(parsed, row_.paths, read);
    // The raw copies must be taken before the escaping below, which changes the names in place.
    // Tray texts use the raw copies, panel texts the escaped names; swapping the steps would show
    // entities in the tray.
    read.notificationFolderNameRaw = read.notificationFolderName;
    read.notificationUserFirstNameRaw = read.notificationUserFirstName;
    read.notificationUserLastNameRaw = read.notificationUserLastName;
    (void)escapeXMLEntities(read.notificationFolderName);
    (void)escapeXMLEntities(read.notificationUserFirstName);
    (void)escapeXMLEntities(read.notificationUserLastName);

    // The base class sees the envelope only after the payload has been read, so a payload that
    // does not parse is refused before this call.
    if (!NotificationBase::parseNotification(envelope)) return false;
    // The fields must be in place before the XML is generated, because the avatar and the message
    // strings are read from them.
    fields_ = std::move(read);
    notificationPayloadJson = std::move(parsed);
    return generateNotificationXML();
}

bool CollabNotification::generateNotificationXML() {
    XMLParser parser;
    XMLElement root;
    if (!parser.initWithXMLString(L"<Notification/>") || !parser.getRootNode(root)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : Notification Generation Failed", row_.className);
        return false;
    }
    const std::pair<const wchar_t*, const std::wstring*> common[] = {
        {L"id", &id},       {L"type", &type},           {L"subtype", &subType},
        {L"timestamp", &timestamp}, {L"state", &state}, {L"sourceId", &sourceContext},
    };
    for (const auto& [name, text] : common) (void)parser.addChildToNode(name, *text, root);
    (void)parser.addChildToNode(L"screen", L"0", root);
    (void)parser.addChildToNode(L"avatarIcon", fields_.notificationUserAvatar, root);
    // The strings and the time text are computed here because the nodes added below copy msgHTML
    // and timeString as they stand at that moment.
    if (!generateMessageStrings()) return false;
    if (!computeTimeAgoText()) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : TimeString Generation Failed", row_.className);
        return false;
    }
    (void)parser.addChildToNode(L"msgHTML", msgHTML, root);
    (void)parser.addChildToNode(L"timeString", timeString, root);
    // The payload element exists only for rows that have items; each item becomes one child, its
    // argument, if any, filling placeholder {0} of the localized text.
    if (!row_.payloadItems.empty()) {
        XMLElement payloadElement;
        (void)parser.addChildToNode(L"payload", L"", root, payloadElement);
        for (const FragmentItem& item : row_.payloadItems) {
            const std::wstring text = item.argument ? formatPlaceholders(localized(item.text), {item.argument})
                                                    : localized(item.text);
            (void)parser.addChildToNode(item.element, text, payloadElement);
        }
    }
    std::wstring xml;
    if (!parser.getXMLString(xml)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"%s : Notification Generation Failed", row_.className);
        return false;
    }
    // Replaced only after serialization succeeded, so a failure on the way keeps the previous XML.
    notificationXML = std::move(xml);
    return true;
}

// Panel arguments come from the escaped names and may carry markup, tray arguments from the raw
// names without any. A link needs both a link number in the row and an address in the payload;
// lacking either, the user's name stays plain and the object's name is set in bold.
std::wstring CollabNotification::argumentText(MessageArgument argument, const std::wstring& fullNameTemplate) const {
    switch (argument) {
        case MessageArgument::PanelUser: {
            const std::wstring name = formatPlaceholders(
                fullNameTemplate, {fields_.notificationUserFirstName, fields_.notificationUserLastName});
            return row_.userLink && !fields_.notificationUserURL.empty() ? link(row_.userLink, name) : name;
        }
        case MessageArgument::TrayUser:
            return formatPlaceholders(fullNameTemplate,
                                      {fields_.notificationUserFirstNameRaw, fields_.notificationUserLastNameRaw});
        case MessageArgument::PanelObject:
            return row_.objectLink && !fields_.notificationTargetURL.empty()
                       ? link(row_.objectLink, fields_.notificationFolderName)
                       : L"<b>" + fields_.notificationFolderName + L"</b>";
        case MessageArgument::RawObject:
            return fields_.notificationFolderNameRaw;
    }
    return {};
}

bool CollabNotification::generateMessageStrings() {
    const std::wstring fullName = localized(LocalizedStringId::FullName);
    const auto filled = [this, &fullName](const MessageTemplate& message) {
        std::vector<std::wstring> arguments;
        // The order of the row's arguments decides the placeholder: the first fills {0}, the
        // second {1}.
        for (MessageArgument argument : message.arguments) arguments.push_back(argumentText(argument, fullName));
        return fill(message.text, arguments);
    };
    msgHTML = filled(row_.panelMessage);
    trayText = filled(row_.trayText);
    trayTitle = row_.trayTitle ? localized(*row_.trayTitle) : std::wstring();
    return true;
}

// Returns false when the message or its index cannot be used, or when the address that the action
// needs is empty. An index that matches no item leaves the action at Nothing, which counts as
// handled.
bool CollabNotification::takeActionOnItem(const std::wstring& message) {
    CollabServices& services = collabServices();
    // Sent before the message is read, so a click that is refused further down is still reported.
    sendFeedReadEvent();
    const ClickMap& clicks = row_.clicks;
    ClickAction action = ClickAction::Nothing;
    // Here the message is not looked at: the row's first item gives the action, whatever was
    // clicked.
    if (clicks.reading == ClickIndex::Ignored) {
        if (!clicks.items.empty()) action = clicks.items.front().action;
    } else {
        if (row_.clickTrace) orra::logPanel(orra::LogLevel::Debug, kComponent, row_.clickTrace, message);
        XMLParser parser;
        if (!parser.initWithXMLString(message)) {
            if (row_.clickParseFailure)
                orra::logPanel(orra::LogLevel::Error, kComponent, row_.clickParseFailure, message);
            return false;
        }
        std::wstring itemIndex;
        const bool present = parser.stringValueForXQuery(L"//actionMessage/itemIndex", itemIndex);
        if (clicks.reading == ClickIndex::Text) {
            if (!present) return false;
            // Compared as exact text, so "01" does not match "1". There is no break: with
            // duplicate indexes the last item wins.
            for (const ClickItem& item : clicks.items) {
                if (itemIndex == item.index) action = item.action;
            }
        } else {
            // A message without an index uses the row's missingIndex instead. Both sides are
            // compared as numbers, so "+1" or " 01 " matches an item "1", and an item whose index
            // is no number matches nothing.
            const std::optional<long long> number = clickIndexNumber(present ? itemIndex : clicks.missingIndex);
            if (!number) return false;
            for (const ClickItem& item : clicks.items) {
                if (clickIndexNumber(item.index) == number) action = item.action;
            }
        }
    }

    // A copy taken under the lock lets the address be tested and used after the lock is released,
    // even if a new delivery replaces the fields meanwhile.
    CollabPayloadFields current;
    services.underStoreLock([&] { current = fields_; });
    switch (action) {
        case ClickAction::Nothing:
            return true;
        case ClickAction::Reject:
        case ClickAction::Accept:
            // Must run outside the store lock, since it takes that lock itself.
            answerInvitation(action);
            return true;
        case ClickAction::OpenProfile:
            if (current.notificationUserURL.empty()) return false;
            (void)services.launchProfile(current.notificationUserURL);
            if (row_.invitation) sendInvitationEvent(L"QSLC_UC_ACTION_TYPE", L"Other");
            return true;
        case ClickAction::OpenObjectPage:
        case ClickAction::OpenObjectPageWhenKnown:
            // Without an address the two actions differ only in the answer: OpenObjectPage reports
            // false, OpenObjectPageWhenKnown true.
            if (current.notificationTargetURL.empty()) return action == ClickAction::OpenObjectPageWhenKnown;
            // The event follows only when the address was allowed; the click counts as handled
            // either way.
            if (openObjectPage(current.notificationTargetURL, row_.activitySuffix) && row_.invitation)
                sendInvitationEvent(L"QSLC_UC_ACTION_TYPE", L"Other");
            return true;
    }
    return true;
}

void CollabNotification::sendFeedReadEvent() const {
    if (!row_.feedReadType) return;
    AnalyticsEventData event;
    event.eventCode = L"QSLC_LOBBY_FEED_READ";
    (void)event.addParam(L"QSLC_NotificationType", L"TimeLineEntry");
    (void)event.addParam(L"QSLC_newsFeed_type", row_.feedReadType);
    collabServices().sendAnalyticsEvent(event);
}

bool CollabNotification::isAddressAllowed(const std::wstring& url) const {
    return collabServices().isURLAllowed(url);
}

bool CollabNotification::openObjectPage(const std::wstring& address, bool activitySection) const {
    CollabServices& services = collabServices();
    // The address is checked as received; the activity section is added afterwards and changes
    // only its query.
    if (!isAddressAllowed(address)) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"%s : URL not whitelisted. Cancelling url launch : %s",
                       row_.className, address);
        return false;
    }
    JumpURLRequest request;
    request.clientId = L"SkyloftWeb1";
    request.redirectURI = activitySection ? withActivitySection(address) : address;
    request.scope = L"openid,skyloft";
    request.responseType = L"token";
    (void)services.openJumpURL(request);
    return true;
}

void CollabNotification::answerInvitation(ClickAction answer) {
    CollabServices& services = collabServices();
    const bool accept = answer == ClickAction::Accept;
    ActionRequest request;
    std::wstring notificationId;
    // Request, id and state change belong to one locked step, so the request sent is the one the
    // object held when it went to InProgress. The calls below work on the copies, without the
    // lock.
    services.underStoreLock([&] {
        request = accept ? fields_.acceptRequest : fields_.rejectRequest;
        notificationId = id;
        setState(NotificationState::InProgress);
    });
    // The request leaves with the user's token: only over https, to an allowed server.
    const bool sendable = isHttpsAddress(request.url) && isAddressAllowed(request.url);
    if (!sendable) {
        orra::logPanel(orra::LogLevel::Warn, kComponent,
                       L"%s : request address is not https or not allowed. Not handed over", row_.className);
    }
    // An unsendable request stops at the first test and never reaches the hand-over. In both
    // failing cases the state returns to New, which makes the invitation pending again, and the
    // panel is told to redraw it.
    if (!sendable || !services.handOverRequest(notificationId, request)) {
        services.underStoreLock([&] { setState(NotificationState::New); });
        services.sendNotificationForIDToUI(notificationId);
    }
    // Reports the user's answer even when the request was not handed over.
    sendInvitationEvent(accept ? L"QSLC_UC_ACCEPT_REQUEST" : L"QSLC_UC_REJECT_REQUEST", accept ? L"Accept" : L"Ignore");
}

void CollabNotification::sendInvitationEvent(const wchar_t* code, const wchar_t* actionOnRequest) const {
    AnalyticsEventData event;
    event.eventCode = code;
    (void)event.addParam(L"QSLC_newsFeed_type", row_.family->feedType);
    (void)event.addParam(L"QSLC_ActionOnRequests", actionOnRequest);
    (void)event.addParam(L"QSLC_NotificationType", L"RequestForAction");
    (void)event.addParam(L"QSLC_CollabType", row_.family->collabType);
    collabServices().sendAnalyticsEvent(event);
}

bool CollabNotification::takeActionOnOSTrayItem(const std::wstring& /*message*/) {
    // The row alone decides; false means that the row has no tray action.
    switch (row_.trayClick) {
        case TrayClick::OpenUpdatesSection:
            collabServices().openUpdatesSection();
            return true;
        case TrayClick::SwitchToTimeline:
            collabServices().switchToTimeline();
            return true;
        case TrayClick::Nothing:
            break;
    }
    return false;
}

std::wstring CollabNotification::getPopupRestriction() const {
    return row_.popupRestriction;
}

bool CollabNotification::getPendingRequestInfo(int32_t& kind, bool& pending) const {
    if (!row_.invitation) return NotificationBase::getPendingRequestInfo(kind, pending);
    pending = state == NotificationState::New || state == NotificationState::Read;
    // The kind is written only for a pending invitation; otherwise the caller's value stays. An
    // InProgress invitation gives pending false but still returns true.
    if (pending) kind = 1;
    return true;
}

bool CollabNotification::isShownInTimeline() const {
    return row_.shownInTimeline;
}

bool CollabNotification::isGroupableRequest() const {
    return row_.invitation;
}

std::wstring CollabNotification::getGroupKey() const {
    // Invitations of a family share one key across subtypes; other notifications group by their
    // subtype.
    return row_.invitation ? std::wstring(row_.family->invitationGroupKey) : subType;
}
