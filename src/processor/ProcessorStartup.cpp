// Start-up: the container's command line, the UI applet's announcement and document, and the one-time load.

#include <iterator>

#include "engine/GlobalContext.h"
#include "engine/NotificationsManager.h"
#include "engine/PanelStartData.h"
#include "host/XmlRecord.h"
#include "platform/UserFolders.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "utils/FileUtils.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyAppBLMessageProcessor";
constexpr wchar_t kSuccess[] = L"Success";
constexpr wchar_t kError[] = L"<error/>";

// A locale the UI can use: two lower-case letters, "_", two upper-case letters ("fr_CA").
[[nodiscard]] bool isLocaleCode(const std::wstring& locale) {
    // Both ends of the range are included, so `a`, `z`, `A` and `Z` themselves pass.
    const auto between = [](wchar_t c, wchar_t low, wchar_t high) { return low <= c && c <= high; };
    // The length is tested first, which keeps the five index reads in range for an empty or short
    // text. "fr_CA" passes, "fr-CA" fails at index 2 and "fr_ca" fails at index 3.
    return locale.size() == 5 && between(locale[0], L'a', L'z') && between(locale[1], L'a', L'z') &&
           locale[2] == L'_' && between(locale[3], L'A', L'Z') && between(locale[4], L'A', L'Z');
}

[[nodiscard]] std::wstring queryOr(XMLParser& parser, const wchar_t* query, const wchar_t* fallback,
                                   const wchar_t* missingLine) {
    std::wstring value;
    // The fallback is used only when the query fails. A value that was read is returned as it
    // stands, so callers must compare it with the exact text they expect.
    if (parser.stringValueForXQuery(query, value))
        return value;
    orra::logPanel(LogLevel::Info, kComponent, missingLine);
    return fallback;
}

// A private folder of its own under the user's temporary folder for downloaded files, made once per load.
void createDownloadFolder(GlobalContext& context) {
    // The stored path is the mark that the folder exists, so a load repeated after a lost render
    // process keeps using the same folder.
    if (!context.downloadFolderPath.get().empty())
        return;
    std::wstring path;
    std::wstring guid;
    // A failure here leaves the stored path empty, as does a folder that cannot be made below, and
    // the next load then tries again.
    if (!FileUtils::getTempPath(path) || !utilCreateGUIDString(guid))
        return;
    path += guid;
    orra::logPanel(LogLevel::Debug, kComponent, L"Creating download folder : %s", path);
    // Private to the user (mode 0700), so that no one else can plant or read what lands there.
    if (platform::ensurePrivateFolder(StringUtils::toUTF8(path)))
        context.downloadFolderPath.set(path);
}

// The UI tab of each tab code that a notification click records; 2 is the updates-and-requests view.
constexpr const wchar_t* kTabsByCode[] = {nullptr,          L"LobbyPanel_UI",  nullptr,
                                          L"AppsPanel_UI",  L"FontsPanel_UI",  L"FilesPanel_UI",
                                          L"BazaroPanel_UI", L"PixbinPanel_UI", L"PortfolyPanel_UI"};
// This code has a null entry in the table, so it must be handled before the table is read.
constexpr int32_t kUpdatesRequestsView = 2;

}  // namespace

void LobbyAppBLMessageProcessor::restoreTab(int32_t tabCode) {
    if (tabCode == kUpdatesRequestsView)
        sendMessageToContainerToOpenURSection(L"<noxml/>");
    else if (tabCode > 0 && tabCode < static_cast<int32_t>(std::size(kTabsByCode)))
        sendSwitchTabToUI(kTabsByCode[tabCode]);
}

HandlerResult LobbyAppBLMessageProcessor::ProcessCommandLine(const ContainerMessage& message) {
    orra::logPanel(LogLevel::Info, kComponent, L"ProcessCommandLine received");
    XMLParser parser;
    if (!parser.initWithXMLString(message.payload))
        return HandlerResult::ofStatic(kError);
    // The two defaults, "false" here and "true" below, are the values that do not ask for a load,
    // so a command line that names neither element leaves `startLoadOnSignIn` as it was.
    const std::wstring closeWindow = queryOr(parser, L"//closeWindow", L"false",
                                             L"ProcessCommandLine: No closeWindow message received");
    const std::wstring waitForRegistration = queryOr(parser, L"//waitForRegistration", L"true",
                                                     L"ProcessCommandLine: No waitforregistration received");
    // Either wish is enough, and the comparison is exact, so "True" does not count. The flag is
    // only raised here: a later command line cannot lower it again.
    if (closeWindow == L"true" || waitForRegistration == L"false")
        startLoadOnSignIn = true;
    return HandlerResult::ofStatic(kSuccess);
}

HandlerResult LobbyAppBLMessageProcessor::Init(const ContainerMessage& message) {
    orra::logPanel(LogLevel::Info, kComponent, L"Init message received for Panel");
    orra::logPanel(LogLevel::Info, kComponent, L"UI Applet loaded");
    XMLParser parser;
    if (!parser.initWithXMLString(message.payload))
        return HandlerResult::ofStatic(kError);
    GlobalContext& context = GlobalContext::getInstance();
    // The record carries the values the context holds at this moment; contrast and the collapsed
    // value can change later, and UserContextData then sends them on their own.
    const std::wstring initData = xmlRecordText(
        {L"xmldata",
         {},
         {},
         {{L"tabDisplayName", context.localizedStrings.get(LocalizedStringId::TAB_DISPLAY_NAME)},
          {L"showContrast", context.notificationContrast ? L"TRUE" : L"FALSE"},
          {L"pinnedCollapsedValue", context.pinnedCollapsedValue.get()}}});
    orra::logPanel(LogLevel::Info, kComponent, L"Sending Init message to UI");
    (void)sendToApplet(L"LobbyPanel_UI", L"1.0", L"INIT", initData);
    std::wstring reloadData;
    // Clearing the load-done mark does not load anything by itself. It lets the next
    // startLoadOperations, which onDocumentReady calls for a signed-in user, run in full instead
    // of returning at once.
    if (parser.stringValueForXQuery(L"//reloadData", reloadData) && reloadData == L"true")
        (void)OnRenderProcessTerminated(message.payload);
    return HandlerResult::ofStatic(kSuccess);
}

HandlerResult LobbyAppBLMessageProcessor::onDocumentReady(const std::wstring& payload) {
    orra::logPanel(LogLevel::Debug, kComponent, L"onDocumentReady for LobbyPanel: %s", payload);
    GlobalContext& context = GlobalContext::getInstance();
    context.documentReady = true;
    context.updatesRequestsViewActive = 0;
    uiQuit = false;
    // A further document of the same session reaches this too, but startLoadOperations returns
    // early while `m_bLoadDone` is set, so the load and its threads are not started twice.
    if (context.signedIn)
        startLoadOperations();
    // The new document shows the badge and the tab that the old one showed.
    if (badgeShown) {
        // With badging on, the mark is cleared before setBadgeState runs, because it describes the
        // old document and the new one has not been given a badge yet.
        if (context.lobbyPanelBadging)
            badgeShown = false;
        setBadgeState(context.lobbyPanelBadging, false);
    }
    if (trayIconBadged && serverNotificationShown && context.containerClient)
        (void)context.containerClient->changeNotificationIcon({2, false, 0});
    // The exchange reads and clears the code in one step, so a recorded click is restored once and
    // the next document does not jump to the same tab again.
    restoreTab(context.tabSwitchCode.exchange(0));
    return HandlerResult::ofStatic(kSuccess);
}

HandlerResult LobbyAppBLMessageProcessor::OnLoadEnd(const std::wstring& payload) {
    orra::logPanel(LogLevel::Debug, kComponent, L"Load browser ended for LobbyPanel: %s", payload);
    return HandlerResult::ofStatic(kSuccess);
}

// Only the mark is cleared: running threads go on, and the load happens when the next document
// reports ready.
HandlerResult LobbyAppBLMessageProcessor::OnRenderProcessTerminated(const std::wstring& /*payload*/) {
    m_bLoadDone = false;
    return HandlerResult::ofStatic(kSuccess);
}

void LobbyAppBLMessageProcessor::startLoadOperations() {
    if (m_bLoadDone)
        return;
    // Set before the work, so that a call arriving while the load is under way returns at once. It
    // stays set even if a step below fails; OnRenderProcessTerminated and HEX_NETWORK_ERROR_RETRY
    // clear it.
    m_bLoadDone = true;
    GlobalContext& context = GlobalContext::getInstance();
    // resetThreadHandles raises both stop flags, so they must be lowered before any thread starts.
    // Otherwise the time-string thread would see the stop at its first check and end without a
    // single refresh.
    context.sessionQuitting = false;
    context.m_bStopLoadingInitialNotifications = false;
    orra::logPanel(LogLevel::Info, kComponent, L"Starting load operations for LobbyPanel...");
    createDownloadFolder(context);
    context.createJobsManager();

    std::wstring locale;
    GetLocaleForApplet(locale);
    // An empty text or a form such as "en-US" is replaced, so the UI is never sent a locale of
    // another shape.
    if (!isLocaleCode(locale))
        locale = L"en_US";
    const std::wstring localeMessage = xmlRecordText(
        {L"htmlContent", {}, {}, {{L"messageName", L"InitLocale"}, {L"htmlData", {}, {}, {{L"locale", locale}}}}});
    orra::logPanel(LogLevel::Trace, kComponent, L"Sending locale information to html : %s", localeMessage);
    (void)sendHTMLContentToUI(localeMessage);

    // The start data reads the user state first, then the state is read again for the panels' later asks.
    (void)sendStartGuideContentToUI(context, *this);
    context.loadUserState();
    (void)context.notificationsManager.startFetchers();

    NotificationLoaders& loaders = context.notificationsManager.loaders();
    (void)loaders.requestThreads().startPinnedRequestsThread();
    (void)loaders.onLoadFetcher().start();
    (void)loaders.requestThreads().startURRequestsThread();

    // If the thread object still holds a thread, start answers true and keeps that one with its
    // old callbacks and period. Both callbacks use the processor and the context from the other
    // thread, so resetThreadHandles must join it before either goes away.
    if (!timeStampThread.start([this] { ThreadProcUpdateTimeStamp(); },
                               [&context] { return context.sessionQuitting.load(); }, timeStringPeriod)) {
        orra::logPanel(LogLevel::Warn, kComponent, L"Failed to start the timeout thread");
    }
    (void)context.startWorkerThread();
    (void)sendToApplet(L"K5Container_BL", L"1.0", L"selfUpdatedNotificationRequestToContainer", L"");
}

void LobbyAppBLMessageProcessor::CreateView() {
    // No message of the container names a parent view, so there is nothing to create the view under.
}
