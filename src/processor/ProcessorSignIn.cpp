// Sign-in, the command-center and observer registrations, and sign-out.

#include "engine/GlobalContext.h"
#include "engine/NotificationsManager.h"
#include "engine/PanelSettings.h"
#include "host/XmlRecord.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "processor/ObserverRegistration.h"
#include "processor/UserContextReader.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyAppBLMessageProcessor";
constexpr wchar_t kSuccess[] = L"Success";

// The notification service's base address from the container's configuration, when it names an https one.
void readNotificationServerURL(ContainerClient& client, LockedValue<std::wstring>& serverURL) {
    // Each early exit and each entry that does not fit leaves serverURL at the value it had
    // before.
    std::wstring reply;
    XMLParser parser;
    const std::wstring request =
        xmlRecordText({L"request", {}, {}, {{L"namespace", L"qslc.notifications"}, {L"key", L"NEServerConfigXML"}}});
    if (!client.getConfigParams(request, reply) || !parser.initWithXMLString(reply))
        return;
    int32_t count = 0;
    const XMLNodeList params =
        parser.getNodeListForXQuery(L"//notification-configuration/config-params/config-param", &count);
    for (int32_t index = 0; index < count; ++index) {
        const XMLElement param = parser.getNodeAtIndexFromNodeList(params, index);
        const XMLStringMap attributes = parser.getAttrsMapOfNode(param);
        const auto key = attributes.find(L"key");
        // The entries are told apart by their key attribute; one without it is passed over like
        // one for another setting.
        if (key == attributes.end() || key->second != L"NEServerBaseURL")
            continue;
        const XMLStringMap children = parser.getMapFromNode(param);
        const auto value = children.find(L"value");
        // The loop does not stop at a match, so when several https entries carry the key, the last
        // one is kept.
        if (value != children.end() && isHttpsAddress(value->second))
            serverURL.set(value->second);
    }
}

// Empty when the profile does not parse or names no user.
[[nodiscard]] std::wstring userIdOf(const std::wstring& profileXml) {
    XMLParser profile;
    std::wstring userId;
    if (profile.initWithXMLString(profileXml))
        (void)profile.stringValueForXQuery(L"//profileData/UserID", userId);
    return userId;
}

// What belongs to the signed-in user goes with them: their allow-list, clouds, features, id and badge count.
void forgetUser(GlobalContext& context) {
    // Restores fixed starting values, and not all of them are false: the design library, files
    // panel, private and keep-state flags go back to true. A new per-user setting needs its reset
    // here, or it carries over to the next user.
    context.allowedUrlPatterns.set({});
    context.cloudList.set({});
    context.webServiceUrl.set(kDefaultWebServiceUrl);
    context.assetServiceUrl.set(kDefaultAssetServiceUrl);
    context.bazaroDesignLibrary = true;
    context.filesPanelEnabled = true;
    context.slePrivate = true;
    context.lobbyPanelBadging = false;
    context.notificationContrast = false;
    context.keepNotificationStateForSLBadging = true;
    context.pinnedNotificationsFeature = false;
    context.pinnedCollapsedValue.set({});
    context.activityDuration.set({});
    context.userId.set({});
    context.lastBadgeCount = 0;
}

}  // namespace

// Reads the user's profile and server address, registers with the command center and observers,
// and starts the load when loadNow allows it. The order matters: the reset comes before the
// registrations, and the load after them.
HandlerResult LobbyAppBLMessageProcessor::SignInComplete(const std::wstring& /*payload*/) {
    orra::logPanel(LogLevel::Debug, kComponent, L"Received signin complete event for LobbyPanel...");
    GlobalContext& context = GlobalContext::getInstance();
    context.signedIn = true;
    serverNotificationShown = false;
    std::wstring profile;
    if (context.containerClient) {
        (void)context.containerClient->getUserProfileXml(profile);
        readNotificationServerURL(*context.containerClient, notificationServerURL);
    }
    // Set even without a container client. The profile is then empty, and so is the id, which
    // replaces any earlier one.
    context.userId.set(userIdOf(profile));
    // The load starts here when the document is ready or the container asked for it; otherwise the next
    // document ready starts it.
    const bool loadNow = startLoadOnSignIn || context.documentReady;
    if (loadNow) {
        // Must be cleared before registerWithCommandCenter, which returns at once while it is true
        // and would skip the registrations.
        m_bLoadDone = false;
        reset(true);
    }
    (void)registerWithCommandCenter();
    if (loadNow)
        startLoadOperations();
    return HandlerResult::ofStatic(kSuccess);
}

// Stops the running work and clears what the UI shows: the header bar gets an empty text and the
// dock a zero update. It leaves m_bLoadDone and the user's settings to the callers.
void LobbyAppBLMessageProcessor::reset(bool clearQueues) {
    (void)resetThreadHandles();
    GlobalContext& context = GlobalContext::getInstance();
    (void)context.stopWorkerThread(clearQueues);
    sendShowHeaderBarToUI(1, L"");
    if (context.containerClient)
        (void)context.containerClient->sendUpdateDock({false, 0});
}

bool LobbyAppBLMessageProcessor::registerWithCommandCenter() {
    // A finished load means that the registrations were dealt with earlier, so they are not sent
    // twice. Both paths return true.
    if (m_bLoadDone)
        return true;
    GlobalContext& context = GlobalContext::getInstance();
    // Without a command-center client only its message is skipped; the observers are registered
    // all the same.
    if (context.commandCenterClient) {
        (void)context.commandCenterClient->sendCommandCenterMessage(
            L"QSLC.CmdCntr.registerMsg", commandCenterMessageTypes(), L"CmdCntr_CoreExt", L"1.0", L"");
    }
    RegisterObservers();
    return true;
}

void LobbyAppBLMessageProcessor::RegisterObservers() {
    for (const std::wstring& request : observerRegistrations())
        sendMessageToQNSClient(request);
}

// First stage of sign-out: only the panel's badge and visibility flags and the NotificationsExist
// state are cleared. The worker and the user's data stay until SignedOut.
HandlerResult LobbyAppBLMessageProcessor::SigningOut(const std::wstring& /*payload*/) {
    orra::logPanel(LogLevel::Debug, kComponent, L"Received SigningOut event for LobbyPanel...");
    badgeShown = false;
    trayIconBadged = false;
    isPanelVisible = false;
    serverNotificationShown = false;
    (void)GlobalContext::getInstance().setGettingStartedState(L"NotificationsExist", L"0");
    return HandlerResult::ofStatic(kSuccess);
}

// Second stage of sign-out, which stops the worker and removes what belongs to the user.
HandlerResult LobbyAppBLMessageProcessor::SignedOut(const std::wstring& /*payload*/) {
    orra::logPanel(LogLevel::Debug, kComponent, L"Received signout event for LobbyPanel...");
    GlobalContext& context = GlobalContext::getInstance();
    context.signedIn = false;
    (void)context.setGettingStartedState(L"NotificationsExist", L"0");
    // Runs before forgetUser, so the worker is told to stop before the values it may use are
    // cleared.
    reset(true);
    // The next user's timeline and pinned lists are fetched from now, and the Apps panel's reports held
    // for updates not filed yet are not applied to theirs.
    context.notificationsManager.loaders().clearPagingPoints();
    appsPanelReports.clear();
    forgetUser(context);
    // With the flag cleared, GetMenuList reports its item as disabled and the next
    // registerWithCommandCenter sends its registrations again.
    if (context.documentReady)
        m_bLoadDone = false;
    return HandlerResult::ofStatic(kSuccess);
}
