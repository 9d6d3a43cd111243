// The processor's handling of the panel being shown and hidden: the badge in the UI, the container's
// notification icon, the service's badge count, the small UI settings messages and the header bar of the
// updates-and-requests list. Decisions are made under the locks (mapLock, the manager's lock, pinLock, in
// that order); every message is sent after they are released.

#include <json/json.h>

#include "engine/AnalyticsEvents.h"
#include "engine/ContainerQueries.h"
#include "engine/GlobalContext.h"
#include "engine/JobsManager.h"
#include "engine/NotificationsManager.h"
#include "engine/UrlAllowList.h"
#include "host/XmlRecord.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "utils/HTTPConnector.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyAppBLMessageProcessor";
constexpr int32_t kNormalIcon = 5;
constexpr int32_t kBadgeIcon = 2;

const wchar_t* upperBoolean(bool value) { return value ? L"TRUE" : L"FALSE"; }

// The badge value to send for a wanted state, or none; the caller holds pinLock.
std::optional<bool> decideBadge(LobbyAppBLMessageProcessor& processor, bool show, bool force) {
    // A forced call skips every test below: the value is recorded and sent even if it is unchanged
    // or the panel is open.
    if (force) {
        processor.badgeShown = show;
        return show;
    }
    if (processor.badgeShown == show)
        return std::nullopt;
    // While the panel is open no badge is wanted, so the flag is cleared and the UI hears nothing.
    if (processor.isPanelVisible) {
        processor.badgeShown = false;
        return std::nullopt;
    }
    // The feature switch can turn a wanted badge into a hidden one. With show true, badgeShown
    // false, the panel hidden and badging off, false is recorded and false is sent.
    const bool shown = show && GlobalContext::getInstance().lobbyPanelBadging;
    processor.badgeShown = shown;
    return shown;
}

void changeNotificationIcon(int32_t iconType) {
    GlobalContext& context = GlobalContext::getInstance();
    if (context.containerClient)
        (void)context.containerClient->changeNotificationIcon({iconType, false, 0});
}

// The PUT that resets the user's badge count on the notification service, from a pool thread.
class ClearBadgeJob : public JobBase {
  public:
    explicit ClearBadgeJob(std::wstring serverUrl) : serverUrl_(std::move(serverUrl)) {}

    // The token is fetched when the job runs, not when it is queued, so waiting in the queue does
    // not age it. Without a container client or a token the job gives up before any request is
    // made.
    bool run() override {
        GlobalContext& context = GlobalContext::getInstance();
        std::wstring token;
        if (!context.containerClient || !fetchAccessToken(*context.containerClient, token))
            return false;
        Json::Value body(Json::objectValue);
        body["user-id"] = StringUtils::toUTF8(context.userId.get());
        HTTPRequestData request;
        request.server = serverUrl_;
        request.objectName = L"/qns/v2/notifications/count";
        request.verb = L"PUT";
        request.timeoutSeconds = 60;
        request.headers = {{L"x-quillon-app-id", L"SkyloftDesktop4"},
                           {L"x-user-token", L"Bearer " + token},
                           {L"Content-Type", L"application/json"}};
        // The JSON text is built in UTF-8 and widened again because the request holds wide
        // strings.
        request.body = StringUtils::fromUTF8(Json::FastWriter().write(body));
        HTTPConnector connector;
        ProxyCredentials proxy;
        // Credentials are set just when the container names a proxy user; otherwise the request
        // goes out without them.
        if (context.containerClient->getProxyCredentials(proxy) && !proxy.user.empty())
            (void)connector.setProxyCredentials(StringUtils::toUTF8(proxy.user), StringUtils::toUTF8(proxy.password));
        std::wstring answer;
        const bool cleared = connector.SendHTTPRequest(request, nullptr, answer) == kHTTPSuccess;
        orra::logPanel(orra::LogLevel::Trace, kComponent,
                       cleared ? L"Success returned in clearing the badge" : L"Error returned in clearing the badge");
        return cleared;
    }

  private:
    const std::wstring serverUrl_;
};

}  // namespace

// Showing the panel takes the badge down and posts the visit; hiding it marks the new
// notifications as read. They therefore stay new for as long as the panel is open.
HandlerResult LobbyAppBLMessageProcessor::ShowView(const std::wstring& payload) {
    XMLParser parser;
    std::wstring visible;
    if (parser.initWithXMLString(payload))
        (void)parser.stringValueForXQuery(L"//isvisible", visible);
    GlobalContext& context = GlobalContext::getInstance();
    // Anything but "1" is treated as hiding, including a payload that cannot be parsed or has no
    // such element.
    if (visible != L"1") {
        orra::logPanel(orra::LogLevel::Info, kComponent, L"Lobbypanel hide view message received");
        {
            // The braces end the lock before markAllNewNotificationsAsRead, which takes the
            // manager's lock and sends messages.
            std::lock_guard guard(mapLock);
            isPanelVisible = false;
        }
        markAllNewNotificationsAsRead();
        return HandlerResult::ofStatic(L"Success");
    }

    orra::logPanel(orra::LogLevel::Info, kComponent, L"Lobbypanel show view message received");
    AnalyticsEventData visit;
    visit.eventCode = L"QSLC_LOBBY_VISIT";
    bool badgeWasShown = false;
    {
        std::lock_guard guard(mapLock);
        bool newNotifications = false;
        size_t count = 0;
        {
            NotificationsManager::Access locked = context.notificationsManager.access();
            newNotifications = !locked.newNotifications().empty();
            count = locked.timeline().size();
        }
        {
            std::lock_guard pinGuard(pinLock);
            // Reads the old value and clears it in one step. The old value is needed twice: for
            // the visit's State parameter and to decide whether the service's count must be reset.
            badgeWasShown = badgeShown.exchange(false);
        }
        (void)visit.addParam(L"State", badgeWasShown ? L"WITH_BADGING" : L"WITHOUT_BADGING");
        (void)visit.addParam(L"Badging_Enabled", booleanText(context.lobbyPanelBadging));
        (void)visit.addParam(L"New_Notifications", booleanText(newNotifications));
        (void)visit.addParam(L"Notifications_Count", std::to_wstring(count).c_str());
        isPanelVisible = true;
    }
    sendAnalyticsEvent(visit);
    sendBadgeStatusToUI(false);
    if (badgeWasShown)
        clearBadgeOnServer();
    // The tray flag is cleared in either case, while the icon changes only if it was badged and a
    // server notification has been shown.
    if (trayIconBadged.exchange(false) && serverNotificationShown)
        changeNotificationIcon(kNormalIcon);
    return HandlerResult::ofStatic(L"Success");
}

// Acts on the first call alone. The exchange sets the flag before the refresh, which needs it:
// both the badge message and the icon change are held back while it is false.
void LobbyAppBLMessageProcessor::serverNotificationFiled() {
    if (!serverNotificationShown.exchange(true))
        refreshBadgeState();
}

// The decision is made under pinLock and the message sent after it, so the synchronous call to the
// UI does not hold the lock.
void LobbyAppBLMessageProcessor::setBadgeState(bool show, bool force) {
    std::optional<bool> send;
    {
        std::lock_guard guard(pinLock);
        send = decideBadge(*this, show, force);
    }
    if (send)
        sendBadgeStatusToUI(*send);
}

// Sends again what was recorded while no server notification had been shown and
// sendBadgeStatusToUI dropped it.
void LobbyAppBLMessageProcessor::refreshBadgeState() {
    std::optional<bool> send;
    {
        std::lock_guard guard(pinLock);
        // The flag has to be cleared first, since decideBadge sends nothing for an unchanged
        // value. With badgeShown true, the exchange makes it false, true then differs from it, and
        // with the panel hidden and badging on true is recorded again and sent.
        if (badgeShown.exchange(false))
            send = decideBadge(*this, true, false);
    }
    if (send)
        sendBadgeStatusToUI(*send);
    if (trayIconBadged && serverNotificationShown)
        changeNotificationIcon(kBadgeIcon);
}

void LobbyAppBLMessageProcessor::sendBadgeStatusToUI(bool show) {
    // Holds back both values, so hiding the badge is also silent until a server notification has
    // been shown.
    if (!serverNotificationShown) {
        orra::logPanel(orra::LogLevel::Info, kComponent,
                       L"Badging is currently not applicable as there is no notification with contrast shown on "
                       L"timeline");
        return;
    }
    // The badge value goes out under the message name SET_PIN_STATUS; the showBadge element is
    // what tells the receiver its meaning.
    const std::wstring payload = xmlRecordText({L"htmlData", {}, {}, {{L"showBadge", upperBoolean(show)}}});
    orra::logPanel(orra::LogLevel::Info, kComponent, L"xml to ui to change badge status : %s", payload);
    (void)sendToApplet(L"LobbyPanel_UI", L"1.0", L"SET_PIN_STATUS", payload, Delivery::Synchronous);
}

void LobbyAppBLMessageProcessor::sendContrastStatusToUI(bool show) {
    (void)sendToApplet(L"LobbyPanel_UI", L"1.0", L"SET_CONTRAST_STATUS",
                       xmlRecordText({L"htmlData", {}, {}, {{L"showContrast", upperBoolean(show)}}}),
                       Delivery::Synchronous);
}

void LobbyAppBLMessageProcessor::sendPinnedCollapsedValueToUI(const std::wstring& value) {
    (void)sendToApplet(L"LobbyPanel_UI", L"1.0", L"SET_PINNED_COLLAPSED_VALUE",
                       xmlRecordText({L"htmlData", {}, {}, {{L"pinnedCollapsedValue", value}}}), Delivery::Synchronous);
}

// Queues the reset and returns without waiting for it. Callers get no result: a skipped or failed
// attempt shows up in the log alone.
void LobbyAppBLMessageProcessor::clearBadgeOnServer() {
    GlobalContext& context = GlobalContext::getInstance();
    if (!context.lobbyPanelBadging) {
        orra::logPanel(orra::LogLevel::Info, kComponent,
                       L"Lobby Panel Badging feature is off, therefore not calling clearBadge API");
        return;
    }
    // The request carries the user's token: never over a channel in the clear.
    const std::wstring serverUrl = notificationServerURL.get();
    const std::optional<ParsedUrl> parsed = parseUrl(serverUrl);
    // An address that cannot be parsed is refused like one with another scheme, before a job
    // exists.
    if (!parsed || parsed->scheme != L"https") {
        orra::logPanel(orra::LogLevel::Warn, kComponent,
                       L"The notification server is not reached over https, therefore not calling clearBadge API");
        return;
    }
    context.createJobsManager();
    const std::shared_ptr<JobsManager> jobs = context.jobManager();
    // The operands run in order: the manager must exist and its threads must be started before the
    // job is queued, and the first failure ends in the warning.
    if (!jobs || !jobs->startThreads() || !jobs->enqueueJob(std::make_shared<ClearBadgeJob>(serverUrl)))
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"The badge count could not be queued for clearing");
}

// The manager composes and sends the header itself, so callers change its data first and then call
// this.
void LobbyAppBLMessageProcessor::refreshUpdatesHeader() {
    GlobalContext::getInstance().notificationsManager.sendPendingRequestsHeader();
}
