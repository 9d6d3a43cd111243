#include "engine/GlobalContext.h"

#include "engine/ContextWorker.h"
#include "engine/PanelServices.h"
#include "engine/PanelSettings.h"
#include "host/XmlRecord.h"
#include "utils/FileUtils.h"
#include "utils/LogSink.h"
#include "utils/OSInfo.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"GlobalContext";
constexpr wchar_t kContainerApplet[] = L"K5Container_BL";
constexpr wchar_t kPrefsExtension[] = L"K5Prefs_CoreExt";
constexpr wchar_t kLobbyNamespace[] = L"com.quillon.qslc.lobby";
constexpr wchar_t kNotificationsNamespace[] = L"com.quillon.qsl.notifications";
constexpr wchar_t kGeneralNamespace[] = L"com.quillon.qsl";
constexpr wchar_t kNotificationsExist[] = L"NotificationsExist";
constexpr wchar_t kInvisible[] = L"invisible";

// Notification namespace, timeline key, tray key.
struct PreferenceKeyRow {
    const wchar_t* notificationNamespace;
    const wchar_t* timelineKey;
    const wchar_t* trayKey;
};
constexpr PreferenceKeyRow kPreferenceKeyRows[] = {
    {L"FILES_NOTIFICATIONS", L"files.general.showTimelineNotifications", L"files.general.showTrayNotifications"},
    {L"FONTS_NOTIFICATIONS", L"fonts.general.showTimelineNotifications", L"fonts.general.showTrayNotifications"},
    {L"APPS_NOTIFICATIONS", L"apps.general.showTimelineNotifications", L"apps.general.showTrayNotifications"},
    {L"com.quillon.portfoly.v1", L"portfoly.general.showTimelineNotifications",
     L"portfoly.general.showTrayNotifications"},
    {L"com.quillon.nimbulo.v1", L"files.general.showTimelineNotifications", L"files.general.showTrayNotifications"},
    {L"com.quillon.slep.v1", L"files.general.showTimelineNotifications", L"files.general.showTrayNotifications"},
    {L"ADDON_NOTIFICATIONS", L"addOns.general.showTimelineNotifications", L"addOns.general.showTrayNotifications"},
    {L"com.quillon.designlibrary.v1", L"designlibrary.general.showTimelineNotifications",
     L"designlibrary.general.showTrayNotifications"},
    {L"com.quillon.slep.designlibrary.v1", L"designlibrary.general.showTimelineNotifications",
     L"designlibrary.general.showTrayNotifications"},
    {L"com.quillon.yonder.production.v1", L"files.general.showTimelineNotifications",
     L"files.general.showTrayNotifications"},
};

PreferenceKeyTable preferenceKeyTable(const wchar_t* PreferenceKeyRow::*column) {
    PreferenceKeyTable table;
    for (const PreferenceKeyRow& row : kPreferenceKeyRows) {
        table[row.notificationNamespace] = row.*column;
    }
    return table;
}

std::unique_ptr<PrefsClient> makePrefsClient(PanelServices& services, const wchar_t* appID) {
    const AppletAddress self = services.identity();
    return std::make_unique<PrefsClient>(
        services.callbacks(),
        PrefsClientRoute{self.id, self.version, self.instanceId, kPrefsExtension, L"1.0", appID, false});
}

std::unique_ptr<NotificationPreferenceReader> makePreferenceReader(PanelServices& services,
                                                                   const PreferenceKeyTable& table) {
    auto reader = std::make_unique<NotificationPreferenceReader>();
    reader->table = &table;
    reader->prefs = makePrefsClient(services, kNotificationsNamespace);
    return reader;
}

const QuickStartStep* stepReportedAs(const std::wstring& panelId) {
    for (const QuickStartStep& step : GlobalContext::quickStartSteps()) {
        if (panelId == step.reportedAs) {
            return &step;
        }
    }
    return nullptr;
}

}  // namespace

GlobalContext& GlobalContext::getInstance() {
    static GlobalContext context;
    return context;
}

GlobalContext::GlobalContext() {
    installationUrlPatterns.set({kInstallationUrlPatterns.begin(), kInstallationUrlPatterns.end()});
    webServiceUrl.set(kDefaultWebServiceUrl);
    assetServiceUrl.set(kDefaultAssetServiceUrl);
    (void)messageQueue.clear();
}

GlobalContext::~GlobalContext() {
    // Unloaded without finalize: the threads still stop here, and nothing is sent.
    finalize();
}

bool GlobalContext::initialize(PanelServices& services) {
    if (services_.load() != nullptr) {
        // The host started the library again without unloading it: the old session ends here.
        finalize();
    }
    finalized_ = false;
    services_ = &services;
    fetchApplicationVersion(services);
    const AppletAddress self = services.identity();
    lobbyPrefs = makePrefsClient(services, kLobbyNamespace);
    trayPrefs = makePreferenceReader(services, trayPreferenceKeys());
    timelinePrefs = makePreferenceReader(services, timelinePreferenceKeys());
    generalPrefs = makePrefsClient(services, kGeneralNamespace);
    containerClient = std::make_unique<ContainerClient>(
        ContainerMessageRoute{self.id, self.version, self.instanceId, kContainerApplet, L"1.0", L""},
        services.callbacks(), true);
    commandCenterClient = std::make_unique<TrayClient>(services.callbacks(), self);
    trayClient = std::make_unique<TrayClient>(services.callbacks(), self);
    (void)lobbyPrefs->loadLocalConfig();
    return true;
}

void GlobalContext::finalize() {
    if (!finalized_.exchange(true)) {
        (void)stopWorkerThread(true);
    }
}

void GlobalContext::fetchApplicationVersion(PanelServices& services) {
    EnvironmentInfo info;
    OSVersionRecord version;
    if (utilGetOSVersion(version)) {
        info.osVersion = std::to_wstring(version.major) + L"." + std::to_wstring(version.minor) + L"." +
                         std::to_wstring(version.servicePack);
    }
    (void)utilGetOSName(version, info.os);
    (void)utilGetProductLocale(info.osLanguage);
    const std::wstring reply =
        services.sendToApplet(kContainerApplet, L"1.0", L"GetApplicationVersion", L"<noxml/>", Delivery::Synchronous);
    XMLParser parser;
    if (!reply.empty() && parser.initWithXMLString(reply)) {
        (void)parser.stringValueForXQuery(L"//version", info.productVersion);
    }
    environmentInfo.set(std::move(info));
}

bool GlobalContext::isRunning() const {
    return running.load() && !sessionQuitting.load();
}

bool GlobalContext::stopWorkerThread(bool clearAll) {
    running = false;
    workerEvent.set();
    stopWorker();
    if (clearAll) {
        setAppsPanelCounts(0, 0);
        lastBadgeCount = 0;
        pendingAppUpdateTrays.set({});
    }
    (void)messageQueue.clear();
    std::shared_ptr<JobsManager> jobs;
    {
        std::lock_guard guard(jobManagerLock_);
        jobs.swap(jobManager_);
    }
    if (void (*cancel)() = cancelBackgroundWork.load())
        cancel();
    if (jobs)
        (void)jobs->stopThreads();
    jobs.reset();
    (void)notificationsManager.stop(clearAll);
    if (void (*release)() = releaseBackgroundWork.load())
        release();
    userStateLoaded = false;
    (void)userState.resetGettingStartedState();
    running = true;
    deleteDownloadFolder();
    return true;
}

void GlobalContext::createJobsManager() {
    std::lock_guard guard(jobManagerLock_);
    if (!jobManager_)
        jobManager_ = std::make_shared<JobsManager>();
}

std::shared_ptr<JobsManager> GlobalContext::jobManager() const {
    std::lock_guard guard(jobManagerLock_);
    return jobManager_;
}

void GlobalContext::deleteDownloadFolder() {
    const std::wstring path = downloadFolderPath.get();
    if (path.empty()) {
        return;
    }
    bool isDirectory = false;
    if (FileUtils::pathExists(path, isDirectory) && isDirectory) {
        (void)FileUtils::deleteDirectoryTree(path);
    }
    downloadFolderPath.set({});
}

std::wstring GlobalContext::showTrayNotification(TrayNotificationData& tray) {
    PanelServices* panel = services();
    if (panel == nullptr || !trayClient) {
        return {};
    }
    const AppletAddress self = panel->identity();
    tray.receiver = {self.id, self.version, self.instanceId};
    std::wstring xml;
    if (tray.toXml(xml)) {
        orra::logPanel(orra::LogLevel::Trace, kComponent, L"GlobalContext::showTrayNotification : %s", xml);
    }
    return trayClient->showTrayNotification(tray);
}

void GlobalContext::showErrorTrayNotification(const std::wstring& message) {
    TrayNotificationData tray;
    tray.iconType = 0;
    tray.message = message;
    tray.title = localizedStrings.get(LocalizedStringId::COLLABORATION_INVITATION);
    (void)showTrayNotification(tray);
}

void GlobalContext::loadUserState() {
    if (lobbyPrefs) {
        userState.loadGettingStartedState(*lobbyPrefs);
    }
}

void GlobalContext::saveUserState() {
    if (lobbyPrefs) {
        (void)userState.saveGettingStartedState(*lobbyPrefs);
    }
}

bool GlobalContext::setGettingStartedState(const std::wstring& name, const std::wstring& value) {
    const QuickStartStep* step = stepReportedAs(name);
    if (!lobbyPrefs || (step == nullptr && name != kNotificationsExist && name != kIgnoredUpdatesKey)) {
        return false;
    }
    loadUserState();
    std::wstring key = name;
    if (step != nullptr) {
        if (!userState.setStepUnlessDismissed(step->value, value)) {
            return true;
        }
        key = userStatePreferenceKey(step->value);
    } else if (name == kNotificationsExist) {
        userState.setValue(UserStateValue::NotificationsExist, value);
    } else {
        userState.setIgnoredUpdatesFromList(value);
    }
    if (!lobbyPrefs->setPrefValue(key, value)) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"Failed to store the preference %s", key);
        return false;
    }
    return true;
}

std::wstring GlobalContext::buildQuickGuideStatusUpdate(const std::wstring& panelId) {
    const QuickStartStep* step = stepReportedAs(panelId);
    if (step == nullptr) {
        return kInvisible;
    }
    loadUserState();
    const std::wstring status = userState.value(step->value);
    if (status == L"2") {
        return kInvisible;
    }
    const XmlElementSpec content{L"content", {}, {}, {{L"id", step->shownAs}, {L"status", status}}};
    const XmlElementSpec update{L"QuickGuideContentUpdate", {}, {}, {{L"contents", {}, {}, {content}}}};
    const std::wstring xml = xmlRecordText(
        {L"htmlContent", {}, {}, {{L"messageName", L"UpdateQuickGuideStatus"}, {L"htmlData", {}, {}, {update}}}});
    return xml.empty() ? std::wstring(kInvisible) : xml;
}

const PreferenceKeyTable& GlobalContext::timelinePreferenceKeys() {
    static const PreferenceKeyTable table = preferenceKeyTable(&PreferenceKeyRow::timelineKey);
    return table;
}

const PreferenceKeyTable& GlobalContext::trayPreferenceKeys() {
    static const PreferenceKeyTable table = preferenceKeyTable(&PreferenceKeyRow::trayKey);
    return table;
}

const std::array<QuickStartStep, 4>& GlobalContext::quickStartSteps() {
    static constexpr std::array<QuickStartStep, 4> steps = {{
        {L"AppsPanel_BL", L"AppsPanel_UI", UserStateValue::DownloadUpdateStep},
        {L"FilesPanel_BL", L"FilesPanel_UI", UserStateValue::AddFileStep},
        {L"FontsPanel_BL", L"FontsPanel_UI", UserStateValue::AddFontStep},
        {L"PortfolyPanel_BL", L"PortfolyPanel_UI", UserStateValue::LinkPortfolyStep},
    }};
    return steps;
}

std::list<std::wstring> GlobalContext::urlAllowList() const {
    std::list<std::wstring> patterns = allowedUrlPatterns.get();
    patterns.splice(patterns.end(), installationUrlPatterns.get());
    return patterns;
}

void sendMessageToQNSClient(const std::wstring& payload) {
    if (PanelServices* services = GlobalContext::getInstance().services()) {
        (void)services->sendToApplet(L"QNSClient_CoreExt", L"1.0", L"qslc.notifications", payload, Delivery::OneWay);
    }
}
