#include "engine/NotificationAnalytics.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <memory>
#include <sstream>

#include "engine/AnalyticsEvents.h"
#include "engine/GlobalContext.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationTypes.h"
#include "engine/PanelServices.h"
#include "host/XmlRecord.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kContainerApplet[] = L"K5Container_BL";
constexpr int kJsonDepthLimit = 64;

struct GroupingRow {
    const wchar_t* groupKey;
    LocalizedStringId title;
    LocalizedStringId messageTemplate;
};
constexpr GroupingRow kGroupingRows[] = {
    {L"PortfolyInvites", LocalizedStringId::PORTFOLY_INVITES_MULTIPLE_TITLE,
     LocalizedStringId::PORTFOLY_INVITES_MULTIPLE},
    {L"notification.project.appreciated", LocalizedStringId::PORTFOLY_APPRECIATIONS_MULTIPLE_TITLE,
     LocalizedStringId::PORTFOLY_APPRECIATIONS_MULTIPLE},
    {L"notification.project.comment", LocalizedStringId::PORTFOLY_PROJECT_COMMENTS_MULTIPLE_TITLE,
     LocalizedStringId::PORTFOLY_PROJECT_COMMENTS_MULTIPLE},
    {L"notification.wip.comment", LocalizedStringId::PORTFOLY_WIP_COMMENTS_MULTIPLE_TITLE,
     LocalizedStringId::PORTFOLY_WIP_COMMENTS_MULTIPLE},
    {L"notification.collection.follower", LocalizedStringId::PORTFOLY_COLLECTIONS_FOLLOWERS_MULTIPLE_TITLE,
     LocalizedStringId::PORTFOLY_COLLECTIONS_FOLLOWERS_MULTIPLE},
    {L"notification.user.follower", LocalizedStringId::PORTFOLY_FOLLOWERS_MULTIPLE_TITLE,
     LocalizedStringId::PORTFOLY_FOLLOWERS_MULTIPLE},
    {L"sharing.invite", LocalizedStringId::FOLDERCOLLAB_INVITATIONS_MULTIPLE_TITLE,
     LocalizedStringId::FOLDERCOLLAB_INVITATIONS_MULTIPLE},
    {L"DesignLibraryInvites", LocalizedStringId::DESIGNLIBRARY_INVITATIONS_MULTIPLE_TITLE,
     LocalizedStringId::DESIGNLIBRARY_INVITATIONS_MULTIPLE},
    {L"YonderInvites", LocalizedStringId::YONDER_INVITATIONS_MULTIPLE_TITLE,
     LocalizedStringId::YONDER_INVITATIONS_MULTIPLE},
};

// Font-sync notifications are groupable but always toasted alone.
constexpr wchar_t kUngroupedKey[] = L"GLYPH_LINK";

const wchar_t* trueOrFalse(bool value) {
    return value ? L"true" : L"false";
}

void addParam(AnalyticsEventData& event, const wchar_t* name, const std::wstring& value) {
    (void)event.addParam(name, value.c_str());
}

bool isAuthorizationName(const std::string& name) {
    static constexpr std::string_view kName = "authorization";
    return name.size() == kName.size() && std::equal(name.begin(), name.end(), kName.begin(),
                                                     [](char a, char b) { return std::tolower(a) == b; });
}

void removeAuthorizationMembers(Json::Value& value) {
    if (value.isObject()) {
        for (const std::string& name : value.getMemberNames()) {
            if (isAuthorizationName(name))
                value.removeMember(name);
            else
                removeAuthorizationMembers(value[name]);
        }
    } else if (value.isArray()) {
        for (Json::Value& element : value) removeAuthorizationMembers(element);
    }
}

bool mentionsAuthorization(const std::wstring& text) {
    std::wstring lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    return lower.find(L"authorization") != std::wstring::npos;
}

// Invitation payloads carry the HTTP requests that answer them, headers included; every panel receives the
// broadcast, so no authorization value may travel with it. A JSON payload loses those members; any other
// payload that mentions one is not sent at all.
std::wstring withoutAuthorizationValues(const std::wstring& payload) {
    if (!mentionsAuthorization(payload)) return payload;
    std::string utf8;
    if (!StringUtils::convertNativeToUTF8(payload, utf8)) return {};
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = kJsonDepthLimit;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    try {
        if (!reader->parse(utf8.data(), utf8.data() + utf8.size(), &root, nullptr)) return {};
    } catch (const std::exception&) {  // JsonCpp reports a payload nested too deep by throwing
        return {};
    }
    removeAuthorizationMembers(root);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    std::wstring cleaned;
    if (!StringUtils::convertUTF8ToNative(Json::writeString(writer, root), cleaned) ||
        mentionsAuthorization(cleaned))
        return {};
    return cleaned;
}

// The container answers "false" when its window is not running; any other answer counts as running.
bool containerUIRunning(PanelServices& services) {
    return services.sendToApplet(kContainerApplet, L"1.0", L"IsUIInstanceRunning", L"",
                                 Delivery::Synchronous) != L"false";
}

bool trayToastsOn(const std::wstring& type) {
    const GlobalContext& context = GlobalContext::getInstance();
    return type == kGenericNotificationType ||
           (context.trayPrefs && context.trayPrefs->isFeatureEnabled(type));
}

bool notificationsShown() {
    const GlobalContext& context = GlobalContext::getInstance();
    std::wstring value;
    return context.generalPrefs && context.generalPrefs->getPrefValue(L"showNotifications", L"true", value) &&
           value == L"true";
}

}  // namespace

bool getTrayGroupingInfo(const NotificationBase* notification, std::wstring& messageTemplate,
                         std::wstring& title, std::wstring& groupKey) {
    if (notification == nullptr) return false;
    groupKey = notification->getGroupKey();
    if (!notification->isGroupableRequest() || groupKey == kUngroupedKey) return false;
    const LocalizedStrings& texts = GlobalContext::getInstance().localizedStrings;
    for (const GroupingRow& row : kGroupingRows) {
        if (groupKey == row.groupKey) {
            title = texts.get(row.title);
            messageTemplate = texts.get(row.messageTemplate);
            return true;
        }
    }
    // A grouped toast without a row would have no texts: such a notification is toasted alone.
    return false;
}

void addNotificationIdentityParams(AnalyticsEventData& event, const NotificationBase& notification) {
    const GlobalContext& context = GlobalContext::getInstance();
    addParam(event, L"Channel", L"desktop");
    addParam(event, L"Client_AppId", L"SkyloftDesktop4");
    addParam(event, L"User GUID", context.userId.get());
    addParam(event, L"Notification ID", notification.getId());
    addParam(event, L"Notification Type", notification.getType());
    addParam(event, L"Notification Sub-Type", notification.getSubType());
    addParam(event, L"Tracking_System_Payload", notification.getTrackingSystemPayload());
}

void addBadgeParams(AnalyticsEventData& event) {
    const GlobalContext& context = GlobalContext::getInstance();
    addParam(event, L"Badging_Enabled", trueOrFalse(context.lobbyPanelBadging));
    addParam(event, L"Badge_Count", StringUtils::intToString(context.lastBadgeCount));
}

void sendNotificationReceiptAnalytics(const NotificationBase& notification) {
    PanelServices* services = GlobalContext::getInstance().services();
    if (services == nullptr) return;
    AnalyticsEventData event;
    event.eventCode = L"QSLC_NOTIFICATION_RECEIPT";
    addNotificationIdentityParams(event, notification);
    addParam(event, L"isPinned", trueOrFalse(notification.getIsPinned()));
    addBadgeParams(event);
    const bool running = containerUIRunning(*services);
    addParam(event, L"LobbyPanel_Badged", trueOrFalse(running && services->isBadgeShown()));
    addParam(event, L"SLIcon_Badged", trueOrFalse(running && services->isTrayIconBadged()));
    addParam(event, L"Notification_OSToast_Pref", trayToastsOn(notification.getType()) ? L"ON" : L"OFF");
    addParam(event, L"General_Notification_Pref", notificationsShown() ? L"ON" : L"OFF");
    sendAnalyticsEvent(event);
}

void sendNotificationViewAnalytics(const NotificationBase& notification, const std::wstring& source) {
    AnalyticsEventData event;
    event.eventCode = L"QSLC_NOTIFICATION_VIEW";
    addNotificationIdentityParams(event, notification);
    addBadgeParams(event);
    addParam(event, L"Notification_View_Source", source);
    sendAnalyticsEvent(event);
}

void sendNotificationUnpinnedAnalytics(const NotificationBase& notification, const std::wstring& trigger) {
    AnalyticsEventData event;
    event.eventCode = L"QSLC_NOTIFICATION_UNPINNED";
    addParam(event, L"Notification Type", notification.getType());
    addParam(event, L"Notification Sub-Type", notification.getSubType());
    addParam(event, L"Triggered_Via", trigger);
    sendAnalyticsEvent(event);
}

void broadcastOSTrayClick(const NotificationBase* notification) {
    if (notification != nullptr) sendOSTrayClickBroadcast(buildOSTrayClickBroadcast(*notification));
}

std::wstring buildOSTrayClickBroadcast(const NotificationBase& notification) {
    const std::wstring data =
        xmlRecordText({L"NotificationData",
                       {},
                       {},
                       {{L"notificationID", notification.getId()},
                        {L"type", notification.getType()},
                        {L"subType", notification.getSubType()},
                        {L"origin", notification.getOrigin()},
                        {L"payload", withoutAuthorizationValues(notification.getPayload())}}});
    if (data.empty()) return {};
    return xmlRecordText({L"xmlData", {}, {}, {{L"message", L"qslc.onOSTrayClicked"}, {L"payload", data}}});
}

void sendOSTrayClickBroadcast(const std::wstring& message) {
    PanelServices* services = GlobalContext::getInstance().services();
    if (message.empty() || services == nullptr) return;
    (void)services->sendToApplet(kContainerApplet, L"1.0", L"BroadCastMessageToAllPanels", message,
                                 Delivery::OneWay);
}
