/*
 * Runs a fixed sequence of client calls against the emulator and writes what came of them into its
 * transcript. The container client goes first, then preferences, then the tray, all working
 * through one local callback block built from the emulator's table. Most calls are wrapped in a
 * note with their result, so requests sent through the table and outcomes stand together in the
 * transcript. The last step builds an analytics record and only notes it.
 */
#include "emulator/ClientDriver.h"

#include "host/CallbackBlock.h"
#include "host/ContainerClient.h"
#include "host/PrefsClient.h"
#include "host/TrayClient.h"

namespace emulator {
namespace {

// The panel's identity, used for all three clients so that their requests come from one source.
const AppletAddress kPanel{L"LobbyPanel_BL", L"1.0", L"demo-instance"};

std::wstring outcome(bool succeeded) {
    return succeeded ? L"true" : L"false";
}

}  // namespace

void driveLibraryClients(ContainerEmulator& emulator) {
    const HostCallbacks& table = emulator.callbacks();
    // The clients receive a pointer to this block, so it is declared before them: locals are
    // destroyed in reverse order, and it outlives all three. The entries are read here, so a test
    // that clears entries in the emulator's table must do so before this function runs.
    const CallbackBlock callbacks{table.send, table.log, table.third, table.fourth};

    ContainerClient container({kPanel.id, kPanel.version, kPanel.instanceId, L"K5Container_BL", L"1.0", L""},
                              &callbacks, true);
    emulator.addNote(
        L"The requests of the library's clients, made here by the emulator program, which links the "
        L"clients' code, until the panel's handlers that make them arrive. First the container client: "
        L"badge, icon, alert, jump URL (its proxy password is masked), profile, proxy credentials, "
        L"configuration.");
    emulator.addNote(L"sendUpdateDock -> " + outcome(container.sendUpdateDock({true, 3})));
    emulator.addNote(L"changeNotificationIcon -> " + outcome(container.changeNotificationIcon({2, true, 3})));
    AlertData alert;
    alert.titleText = L"No connection";
    alert.alertText = L"Check your network and try again.";
    alert.okText = L"Retry";
    emulator.addNote(L"showAlert -> " + outcome(container.showAlert(alert)));
    JumpURLRequest jump{L"LobbyPanel", L"https://www.example.com/account",
                        L"openid",     L"token",
                        L"proxy-user", L"proxy-secret",
                        L"true"};
    // This call answers a number, not a success flag, so the note shows the number itself and does
    // not go through outcome.
    emulator.addNote(L"openQIDJumpURL -> " + std::to_wstring(container.openQIDJumpURL(jump)));
    std::wstring profile;
    emulator.addNote(L"getUserProfileXml -> " + outcome(container.getUserProfileXml(profile)));
    ProxyCredentials credentials;
    emulator.addNote(L"getProxyCredentials -> " + outcome(container.getProxyCredentials(credentials)) +
                     L" (user " + credentials.user + L")");
    std::wstring parameters;
    emulator.addNote(
        L"getConfigParams -> " +
        outcome(container.getConfigParams(L"<params><param>NEServerBaseURL</param></params>", parameters)));

    PrefsClient prefs(&callbacks, {kPanel.id, kPanel.version, kPanel.instanceId, L"K5Prefs_CoreExt", L"1.0",
                                   L"com.quillon.qslc.lobby", false});
    emulator.addNote(L"The preferences client: read, write, and the container's local configuration file.");
    std::wstring value;
    // The note shows the value as the call left it: operator+ takes value by reference and reads
    // it only once its left operand, which contains the call, is complete.
    emulator.addNote(L"getPrefValue -> " + outcome(prefs.getPrefValue(L"NotificationsExist", L"0", value)) +
                     L" (value " + value + L")");
    // The write follows the read, so the value noted above cannot come from this run's own write.
    emulator.addNote(L"setPrefValue -> " + outcome(prefs.setPrefValue(L"NotificationsExist", L"1")));
    // Loading is a statement of its own because the redirections and the namespace count below are
    // read from the client afterwards.
    const bool loaded = prefs.loadLocalConfig();
    std::wstring redirections;
    // Each pair adds its own leading blank, so the text joins directly onto "host redirections:"
    // in the note.
    for (const auto& [from, to] : prefs.hostRedirections()) redirections += L" " + from + L" => " + to;
    emulator.addNote(L"loadLocalConfig -> " + outcome(loaded) + L"; " +
                     std::to_wstring(prefs.namespaces().size()) + L" namespace(s); host redirections:" +
                     (redirections.empty() ? L" none" : redirections));

    TrayClient tray(&callbacks, kPanel);
    emulator.addNote(L"The tray client: a tray notification, its removal, a command-center registration.");
    TrayNotificationData notification;
    notification.iconType = 3;
    notification.title = L"Apps";
    notification.message = L"An update is ready.";
    // The removal request below names this same ID, so the two requests concern one notification.
    // The results of the tray calls are dropped; no note reports them.
    notification.notificationID = L"n-1";
    notification.onActionMessage = L"timelineViewOSTrayAction";
    (void)tray.showTrayNotification(notification);
    (void)tray.removeTrayNotification(
        L"<TrayNotificationData><notificationID>n-1</notificationID></TrayNotificationData>");
    (void)tray.sendCommandCenterMessage(L"QSLC.CmdCntr.registerMsg",
                                        L"<registerMsg><msg>ShowView</msg></registerMsg>", L"CmdCntr_CoreExt",
                                        L"1.0", L"");

    AnalyticsEventData event;
    event.eventCode = L"QSLC_NOTIFICATION_RECEIPT";
    event.addParam(L"notificationType", L"APPS_NOTIFICATIONS");
    std::wstring eventXml;
    // The condition is evaluated before either branch, so eventXml is already filled when it is
    // chosen.
    emulator.addNote(L"An analytics event record as the panel will send it: " +
                     (event.toXml(eventXml) ? eventXml : std::wstring(L"(not built)")));
}

}  // namespace emulator
