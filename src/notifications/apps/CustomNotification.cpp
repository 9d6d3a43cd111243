/*
 * Turns a service's JSON payload into a timeline entry and a tray toast, and carries out clicks on
 * both. parseNotification has the base class take the envelope, walks the JSON once to fill the
 * members, sanitizes the HTML and then builds the XML fragment. Everything later works from those
 * members, as the JSON tree is dropped after the walk. Panel clicks are told apart by their item
 * index and toast clicks by clickAction, and each side has its own single sign-on setting.
 */
#include "notifications/apps/CustomNotification.h"

#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "engine/AnalyticsEvents.h"
#include "engine/FragmentTree.h"
#include "engine/GlobalContext.h"
#include "engine/NotificationAnalytics.h"
#include "engine/PortfolyJumpUrl.h"
#include "engine/UrlAllowList.h"
#include "engine/WebPages.h"
#include "engine/XmlEscaping.h"
#include "notifications/apps/ClickActions.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "utils/LogSink.h"
#include "utils/ProcessUtils.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
constexpr wchar_t kTrue[] = L"true";
constexpr wchar_t kCommentLayout[] = L"commenttimeline";

// Where each known payload key goes. Objects are walked into; values are stored; other keys are skipped.
enum class Store { Object, Member, MachineActive, TrackingPayload };
// Only entries with Store::Member carry a member pointer; the others hold null, so the pointer may
// be followed in that case alone.
struct PayloadKey {
    const char* path;
    Store store;
    std::wstring CustomNotification::*member;
};

// The panels a toast may switch to, with the tab the UI shows and the index kept for its return.
struct PanelTab {
    const wchar_t* panelName;
    const wchar_t* tabId;
    int32_t tabIndex;
};
// Names are compared exactly, case included. A panel missing from this table cannot be reached
// from a toast.
constexpr PanelTab kPanelTabs[] = {
    {L"Apps", L"AppsPanel_UI", 3},     {L"Files", L"FilesPanel_UI", 5},
    {L"Fonts", L"FontsPanel_UI", 4},   {L"Portfoly", L"PortfolyPanel_UI", 8},
    {L"Bazaro", L"BazaroPanel_UI", 6}, {L"Pixbin", L"PixbinPanel_UI", 7},
};

// Whether `keyPath` is `parent` "." `name`.
bool isChildPath(std::string_view keyPath, std::string_view parent, std::string_view name) {
    // The length test comes first: it keeps the index of the dot in range and stops prefix and
    // suffix from overlapping. For parent ".timeline" and name "avatar" the lengths are 9 + 1 + 6
    // = 16, the size of ".timeline.avatar". The root's path is empty, so ".timeline" matches with
    // its dot at index 0.
    return keyPath.size() == parent.size() + 1 + name.size() && keyPath.starts_with(parent) &&
           keyPath[parent.size()] == '.' && keyPath.ends_with(name);
}

std::wstring realText(double value) {
    // Large enough for any finite double in fixed notation: a sign, at most 309 digits, the point
    // and 3 decimals make 314 characters. The text does not depend on the locale; 2.5 becomes
    // "2.500".
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 3);
    return error == std::errc() ? std::wstring(buffer.data(), end) : std::wstring();
}

bool isAllowed(const std::wstring& url) {
    return isURLWhitelisted(url, GlobalContext::getInstance().urlAllowList());
}

void warnNotAllowed(const std::wstring& url) {
    orra::logPanel(orra::LogLevel::Warn, kComponent,
                   L"GenericNotification URL launch : URL not whitelisted. Cancelling url launch : %s", url);
}

// A link of the timeline text travels as the Base64 of its UTF-8 bytes.
std::optional<std::wstring> decodeLink(const std::wstring& itemIndex) {
    // Each conversion feeds the next, and a failure in any of them gives no link. The item
    // "aHR0cA==", for example, decodes to "http". The result is only text at this point;
    // openTimelineLink decides whether it is opened.
    std::string encoded;
    std::string decoded;
    std::wstring url;
    if (!StringUtils::convertNativeToUTF8(itemIndex, encoded) ||
        !utilDecodeBase64Data(encoded.data(), static_cast<int32_t>(encoded.size()), decoded) ||
        !StringUtils::convertUTF8ToNative(decoded, url))
        return std::nullopt;
    return url;
}

}  // namespace

CustomNotification::CustomNotification() = default;
CustomNotification::~CustomNotification() = default;

bool CustomNotification::parseNotification(const NotificationEnvelope& envelope) {
    if (!CustomNotificationBase::parseNotification(envelope)) return false;
    // Receives the text of a payload whose root is a plain value. Nothing reads it, and the
    // members then keep their defaults.
    std::wstring scratch;
    (void)parseJsonPayload(payloadRoot, "", scratch);
    payloadRoot = Json::Value();  // everything this family shows was taken out of it
    (void)stripScriptFromHTML(comment);
    (void)stripScriptFromHTML(content);
    // A payload without a viewtype key leaves the default "simpletimeline1", while a null or empty
    // one clears the member; both are accepted. The test has to follow the walk, which fills
    // viewType.
    if (!viewType.empty() && viewType != L"simpletimeline1" && viewType != kCommentLayout) return false;
    return generateNotificationXML();
}

// Works by recursion: a plain value hands its text back in `out`, while an object stores its known
// members and leaves `out` alone. `path` is the path of `value` itself, empty for the root.
// ".timeline.avatar" is thus reached in two steps, first the member "timeline" of the root, then
// "avatar" under ".timeline".
bool CustomNotification::parseJsonPayload(const Json::Value& value, const std::string& path,
                                          std::wstring& out) {
    // A nested key is found only if its parents are listed too, because an unknown member is never
    // walked into. ".ostray.onOSTrayClick.webURL" depends on the entries for ".ostray" and
    // ".ostray.onOSTrayClick".
    static const PayloadKey kKeys[] = {
        {".timeline", Store::Object, nullptr},
        {".timeline.avatar", Store::Member, &CustomNotification::avatar},
        {".timeline.avatarURL", Store::Member, &CustomNotification::avatarURL},
        {".timeline.service", Store::Member, &CustomNotification::service},
        {".timeline.content", Store::Member, &CustomNotification::content},
        {".timeline.title", Store::Member, &CustomNotification::content},
        {".timeline.comment", Store::Member, &CustomNotification::comment},
        {".timeline.commentURL", Store::Member, &CustomNotification::commentURL},
        {".timeline.viewtype", Store::Member, &CustomNotification::viewType},
        {".timeline.SSO", Store::Member, &CustomNotification::timelineSSO},
        {".ostray", Store::Object, nullptr},
        {".ostray.title", Store::Member, &CustomNotification::ostrayTitle},
        {".ostray.message", Store::Member, &CustomNotification::ostrayMessage},
        {".ostray.showWhenMachineActive", Store::MachineActive, nullptr},
        {".ostray.onOSTrayClick", Store::Object, nullptr},
        {".ostray.onOSTrayClick.clickAction", Store::Member, &CustomNotification::clickAction},
        {".ostray.onOSTrayClick.panelName", Store::Member, &CustomNotification::panelName},
        {".ostray.onOSTrayClick.webURL", Store::Member, &CustomNotification::webURL},
        {".ostray.onOSTrayClick.SSO", Store::Member, &CustomNotification::trayClickSSO},
        {".ostray.onOSTrayClick.appSapCode", Store::Member, &CustomNotification::appSapCode},
        {".tracking-system-payload", Store::TrackingPayload, nullptr},
    };
    switch (value.type()) {
        // A key that is present but null therefore empties its member, whereas a missing key
        // leaves the member as it was.
        case Json::nullValue:
            out.clear();
            return true;
        case Json::intValue:
            out = std::to_wstring(value.asInt64());
            return true;
        // Kept apart from intValue because an unsigned value can exceed the signed 64-bit range,
        // as 9223372036854775808 does, and asInt64 would not accept it.
        case Json::uintValue:
            out = std::to_wstring(value.asUInt64());
            return true;
        case Json::realValue:
            out = realText(value.asDouble());
            return true;
        case Json::stringValue: {
            // The text is taken by its two ends rather than as a C string, so a zero character
            // inside it does not cut it short.
            const char* begin = nullptr;
            const char* end = nullptr;
            if (!value.getString(&begin, &end) ||
                !StringUtils::convertUTF8ToNative(std::string_view(begin, static_cast<size_t>(end - begin)), out))
                out.clear();
            return true;
        }
        case Json::booleanValue:
            out = value.asBool() ? kTrue : L"false";
            return true;
        // Arrays are not walked into. `out` stays as the caller passed it, which is empty for a
        // nested key, so an array given for a stored key empties that member.
        case Json::arrayValue:
            return true;
        case Json::objectValue:
            break;
    }
    // Members in name order, as JsonCpp keeps them; the path of a member is built only for a known key.
    for (auto member = value.begin(); member != value.end(); ++member) {
        const char* nameEnd = nullptr;
        const char* nameBegin = member.memberName(&nameEnd);
        const std::string_view name(nameBegin, static_cast<size_t>(nameEnd - nameBegin));
        for (const PayloadKey& key : kKeys) {
            if (!isChildPath(key.path, path, name)) continue;
            std::wstring text;
            (void)parseJsonPayload(*member, std::string(key.path), text);
            switch (key.store) {
                case Store::Object:
                    break;
                case Store::Member:
                    // "content" and "title" share one member. Names come sorted, so "title" is met
                    // last and replaces the text of "content" when both are present, even with an
                    // empty text.
                    this->*key.member = std::move(text);
                    break;
                case Store::MachineActive:
                    // JSON true and the string "true" both give the text "true" and set the flag;
                    // the number 1 gives "1" and clears it.
                    showWhenMachineActive = text == kTrue;
                    break;
                case Store::TrackingPayload:
                    // The envelope's metadata, read first, takes precedence.
                    if (trackingSystemPayload.empty()) trackingSystemPayload = text;
                    break;
            }
            // Each path is listed once, so the search ends at the first match.
            break;
        }
    }
    return true;
}

// The message strings must come first, since msgHTML goes into the fragment, and the time text is
// computed before the elements that show it. If a step fails, the method returns false.
bool CustomNotification::generateNotificationXML() {
    if (!generateMessageStrings()) return false;
    if (!computeTimeAgoText()) {
        orra::logPanel(orra::LogLevel::Error, kComponent,
                       L"CustomNotification : TimeString Generation Failed");
        return false;
    }
    const LocalizedStrings& texts = GlobalContext::getInstance().localizedStrings;
    const std::wstring readMore = texts.get(LocalizedStringId::ReadMoreText);
    const std::wstring readLess = texts.get(LocalizedStringId::ReadLessText);
    std::vector<FragmentElement> children = {
        {L"id", id},           {L"type", type},
        {L"subtype", subType}, {L"timestamp", timestamp},
        {L"state", state},     {L"sourceId", sourceContext},
        {L"screen", L"0"},     {L"avatarIcon", avatar},
        {L"viewType", viewType},
    };
    // The icon element is left out when no service is named, rather than written empty.
    if (!service.empty()) children.push_back({L"serviceIcon", service});
    children.insert(children.end(), {{L"msgHTML", msgHTML},
                                     {L"readMoreText", readMore},
                                     {L"readLessText", readLess},
                                     {L"timeString", timeString}});
    std::wstring quoted;
    // Declared outside the branch because the payload element refers to it through a span; it has
    // to live until serialiseFragment has read the tree.
    FragmentElement commentElement;
    // Only the comment layout shows the comment. With any other layout it stays in the member and
    // the fragment gets no payload element.
    if (viewType == kCommentLayout) {
        // The localized text supplies the quotation marks, and its first {0} is replaced by the
        // comment.
        quoted = texts.get(LocalizedStringId::Quotes);
        (void)replaceFirstOccurrence(quoted, L"{0}", comment);
        commentElement = {L"comment", quoted};
        children.push_back({L"payload", L"", std::span(&commentElement, 1)});
    }
    if (!serialiseFragment({L"Notification", L"", children}, notificationXML)) {
        orra::logPanel(orra::LogLevel::Error, kComponent,
                       L"CustomNotification : Notification Generation Failed");
        return false;
    }
    return true;
}

// Timeline and toast are settled independently: without content the entry is hidden, without a
// tray message no toast is raised. Neither counts as a failure, so the result is true even when
// both are missing. `content` has already been sanitized when parseNotification gets here.
bool CustomNotification::generateMessageStrings() {
    if (!content.empty())
        msgHTML = content;
    else
        showInTimeline = false;
    // The message alone decides; a title without a message raises no toast.
    if (ostrayMessage.empty()) {
        hasTrayMessage = false;
    } else {
        trayText = ostrayMessage;
        trayTitle = ostrayTitle;
    }
    return true;
}

bool CustomNotification::takeActionOnItem(const std::wstring& message) {
    XMLParser parser;
    if (!parser.initWithXMLString(message)) return false;
    std::wstring itemIndex;
    const bool readable = parser.stringValueForXQuery(L"//actionMessage/itemIndex", itemIndex);
    // Fixed items are matched before any decoding, as the remaining ones are taken for Base64. The
    // avatar returns at once, so its click posts neither of the events below.
    if (readable && itemIndex == L"10") return !avatarURL.empty() && launchPortfolyJumpUrl(avatarURL);

    std::wstring url;
    if (readable && itemIndex == L"5") {
        url = commentURL;
    } else if (!readable) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"CustomNotification : Failed To Parse URL");
        return false;
    } else if (itemIndex.empty() || itemIndex == L"0") {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"CustomNotification : URL is empty");
        return false;
    } else if (const std::optional<std::wstring> link = decodeLink(itemIndex)) {
        url = *link;
    } else {
        return false;
    }

    // The events follow the attempt and are sent whether or not the page opened; only the result
    // tells the two apart.
    const bool opened = openTimelineLink(url);
    AnalyticsEventData feedRead;
    feedRead.eventCode = L"QSLC_LOBBY_FEED_READ";
    (void)feedRead.addParam(L"QSLC_NotificationType", L"TimeLineEntry");
    (void)feedRead.addParam(L"QSLC_newsFeed_type", L"CustomNotifications");
    sendAnalyticsEvent(feedRead);
    sendNotificationActionAnalytics(L"LOBBY_PANEL");
    return opened;
}

// Single sign-on needs the exact text "true", which JSON true also yields. Anything else, such as
// a missing key or "TRUE", takes the browser path.
bool CustomNotification::openTimelineLink(const std::wstring& url) const {
    // The jump URL checks the allow-list itself; the browser path is checked here.
    if (timelineSSO == kTrue) return openQIDJumpURLAndHandleErrors(skyloftJumpRequest(url, L"token"));
    if (!isAllowed(url)) {
        warnNotAllowed(url);
        return false;
    }
    return openURLInDefaultBrowser(url);
}

// The message is ignored, because the payload alone fixes what the toast does. An empty
// clickAction leads to the timeline, and an unknown one does nothing. In each case both a view and
// an action event are sent and the result is true.
bool CustomNotification::takeActionOnOSTrayItem(const std::wstring& /*message*/) {
    if (clickAction.empty())
        LobbyAppBLMessageProcessor::getInstance().switchToTimelineAndShowLobbyPanel();
    else if (clickAction == L"panelSwitch")
        switchToNamedPanel();
    else if (clickAction == L"openURL")
        openTrayLink();
    sendNotificationViewAnalytics(*this, L"OS_TOAST");
    sendNotificationActionAnalytics(L"OS_TOAST");
    return true;
}

void CustomNotification::switchToNamedPanel() const {
    // With no matching name the loop runs out and neither the panel nor the context changes.
    for (const PanelTab& tab : kPanelTabs) {
        if (panelName != tab.panelName) continue;
        GlobalContext& context = GlobalContext::getInstance();
        LobbyAppBLMessageProcessor& processor = LobbyAppBLMessageProcessor::getInstance();
        // Must precede the switch, so that the mark is in place while the switch is handled.
        context.tabSwitchedByNotification = true;
        (void)LobbyAppBLMessageProcessor::switchToPanel(
            std::wstring(L"<data><TabId>") + tab.tabId + L"</TabId></data>", true);
        // The index is stored only while panel switches are tracked and the UI has quit; otherwise
        // the earlier code remains. For "Fonts" the stored value is 4.
        if (context.panelSwitchTracking && processor.uiQuit) context.tabSwitchCode = tab.tabIndex;
        return;
    }
}

// Nothing is returned: a missing or refused address shows up only in the log, and the toast click
// still counts as handled.
void CustomNotification::openTrayLink() const {
    if (webURL.empty()) {
        orra::logPanel(orra::LogLevel::Error, kComponent,
                       L"CustomNotification : URL to open afer clicking OS notification is empty");
        return;
    }
    // Tested ahead of the sign-on setting, so it covers both ways of opening the page.
    if (!isAllowed(webURL)) {
        warnNotAllowed(webURL);
        return;
    }
    if (trayClickSSO == kTrue)
        (void)openQIDJumpURLAndHandleErrors(skyloftJumpRequest(webURL, L"code"));
    else
        (void)openURLInDefaultBrowser(webURL);
}

std::wstring CustomNotification::getPopupRestriction() const {
    return clickAction == L"openURL" ? L"RestrictPopup" : L"";
}

bool CustomNotification::isShownInTimeline() const {
    return showInTimeline;
}

// Once the state leaves New this turns false, even if the tray message is still there.
bool CustomNotification::isNew() const {
    return state == NotificationState::New && hasTrayMessage;
}

void CustomNotification::sendNotificationActionAnalytics(const std::wstring& source) const {
    const GlobalContext& context = GlobalContext::getInstance();
    AnalyticsEventData event;
    event.eventCode = L"QSLC_NOTIFICATION_ACTION";
    addNotificationIdentityParams(event, *this);
    addBadgeParams(event);
    // The duration is reported only when the payload set showWhenMachineActive; otherwise the
    // parameter is still sent, as "NA".
    const std::wstring activity = showWhenMachineActive ? context.activityDuration.get() : L"NA";
    // Holds pointers to avoid copying the texts. All of them, the local `activity` included,
    // outlive the loop that reads them, and the parameters are added in this order.
    const std::pair<const wchar_t*, const std::wstring*> params[] = {
        {L"Notification_Action_Source", &source}, {L"timelineContent", &content},
        {L"ostrayMessage", &ostrayMessage},       {L"osTrayAction", &clickAction},
        {L"activityDurationValue", &activity},
    };
    (void)event.addParam(L"Notification_Action_PVALUE", L"click");
    for (const auto& [name, value] : params) (void)event.addParam(name, value->c_str());
    sendAnalyticsEvent(event);
}
