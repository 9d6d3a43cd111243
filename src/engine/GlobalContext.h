#pragma once

// The one process-wide object of the panel's business logic: the localized texts, the clients of the
// container and its preference and tray extensions, the message queue the worker drains, the user state,
// the user's feature settings, and the flags and counters the processor and the notification families
// share. getInstance makes an inert object (no client, nothing sent); the processor's initialize builds it
// with initialize once the host's callbacks are stored, and finalize stops it once. Members that several
// threads see are atomic (flags, counters) or LockedValue (texts, lists, maps, read as copies); the clients
// are made by initialize and only read afterwards. Nothing here sends while holding a lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "engine/LocalizedStrings.h"
#include "engine/LockedValue.h"
#include "engine/JobsManager.h"
#include "engine/MessageQueue.h"
#include "engine/NotificationsManager.h"
#include "engine/UserStateRecord.h"
#include "host/ContainerClient.h"
#include "host/PrefsClient.h"
#include "host/TrayClient.h"
#include "host/TrayRecords.h"
#include "platform/Event.h"

class PanelServices;
struct ContextWorker;

// The system and product facts every analytics event carries (the analytics context).
struct EnvironmentInfo {
    std::wstring osVersion;       // "major.minor.build"
    std::wstring os;              // the operating system's name
    std::wstring osLanguage;      // the product locale, "en_US"
    std::wstring productVersion;  // the container's version; empty when it did not answer
};

// One cloud of the "UpdateCloudList" message, keyed by its id.
struct CloudRecord {
    std::wstring assetStorageUri;
    std::wstring fileViewUri;
    std::wstring name;
    std::wstring jumpTargetClientId;
    std::wstring jumpTargetScope;
};

// A tray notification held back for a group or an app update.
struct PendingTrayNotification {
    int32_t count = 0;
    TrayNotificationData tray;
};

// The quick-start guide's steps: the panel reporting the change, the panel shown in the guide, the value.
struct QuickStartStep {
    const wchar_t* reportedAs;
    const wchar_t* shownAs;
    UserStateValue value;
};

class GlobalContext {
  public:
    [[nodiscard]] static GlobalContext& getInstance();

    GlobalContext(const GlobalContext&) = delete;
    GlobalContext& operator=(const GlobalContext&) = delete;

    // Builds the clients on the processor's callbacks and identity, fills `environmentInfo` and loads the
    // container's local configuration; true. The host's thread, before any other thread of the engine runs.
    // A second call (the host started the library again) first stops the old session, then builds anew.
    bool initialize(PanelServices& services);
    // Stops everything (stopWorkerThread with true) the first time; later calls do nothing.
    void finalize();
    [[nodiscard]] bool isInitialized() const { return services_.load() != nullptr; }
    // The processor's services; null before initialize.
    [[nodiscard]] PanelServices* services() const { return services_.load(); }

    // `running` is set and `sessionQuitting` is not.
    [[nodiscard]] bool isRunning() const;
    // Stops and resets the engine: with `clearAll` the Apps counts and held trays go too. Leaves `running`
    // set and deletes the download folder. Sends nothing. True. The host's thread, one call at a time.
    bool stopWorkerThread(bool clearAll);

    // Starts the notification worker that drains messageQueue, unless it runs; false when it cannot start.
    // The host's thread.
    bool startWorkerThread();
    // Renders the notification of that id again and sends it to the UI as "UpdateNotification"; nothing for
    // an id no store holds. True. Any thread, no lock of the engine held.
    bool sendNotificationForIDToUI(const std::wstring& id);
    // The Apps panel's counts of updates and of new apps: stored, their sum in appUpdatesTotal, and the worker
    // woken so that the app-update toasts it holds for them are shown. Any thread.
    void setAppsPanelCounts(int32_t updates, int32_t newApps);
    enum class AppsPanelCount { Updates, NewApps };
    // One of the Apps panel's counts as it reported it, the other kept: the total made again, the contexts
    // that count was lowered for forgotten, the worker woken. Any thread.
    void setAppsPanelCount(AppsPanelCount which, int32_t count);
    // One less of that count and of the total, once per update context and never below 0: an ignored
    // update that the Apps panel counted will not be toasted. Any thread.
    void lowerAppsPanelCountForIgnored(AppsPanelCount which, const std::wstring& updateContext);
    // The counts and their total back to 0 once the grouped toast has shown what they counted, so that a
    // later report of the other kind is not added to them. Any thread.
    void consumeAppsPanelCounts();

    // Stamps the tray record's action receiver with the panel's identity and shows it; the tray's reply.
    std::wstring showTrayNotification(TrayNotificationData& tray);
    // An information tray with the collaboration-invitation title and the given message.
    void showErrorTrayNotification(const std::wstring& message);

    // Records one user-state value by name (a step's panel id, "NotificationsExist" or "IgnoredUpdates")
    // and stores it as a preference. False, sending nothing, for any other name, and when the write
    // failed; true when a dismissed step ignores the report.
    bool setGettingStartedState(const std::wstring& name, const std::wstring& value);
    // The "UpdateQuickGuideStatus" htmlContent for the step of that panel, or "invisible".
    [[nodiscard]] std::wstring buildQuickGuideStatusUpdate(const std::wstring& panelId);
    // Reads the user state from the panel's preferences (a no-op before initialize).
    void loadUserState();
    // Writes the user state's non-reset values to the panel's preferences (a no-op before initialize).
    void saveUserState();

    // The notification namespace to its timeline and tray preference keys.
    [[nodiscard]] static const PreferenceKeyTable& timelinePreferenceKeys();
    [[nodiscard]] static const PreferenceKeyTable& trayPreferenceKeys();
    [[nodiscard]] static const std::array<QuickStartStep, 4>& quickStartSteps();

    // Builds the jobs manager unless one exists; its threads start with the first job.
    void createJobsManager();
    // The jobs manager; null until created and again after the stop. Any thread.
    [[nodiscard]] std::shared_ptr<JobsManager> jobManager() const;

    // The notification families' background work that a stop ends: `cancelBackgroundWork` runs before the
    // jobs manager's threads are joined, so that their network calls end at once; `releaseBackgroundWork`
    // after the stores are emptied. Set once, before the first load; null: none.
    std::atomic<void (*)()> cancelBackgroundWork{nullptr};
    std::atomic<void (*)()> releaseBackgroundWork{nullptr};

    // The patterns a URL must match to be opened: the user's, then the installation's.
    [[nodiscard]] std::list<std::wstring> urlAllowList() const;

    // --- State, in the order of the design; comments name the other chapter's names. ---
    std::atomic<bool> running{true};
    LocalizedStrings localizedStrings;
    std::unique_ptr<ContainerClient> containerClient;  // made by initialize
    std::atomic<int32_t> updatesRequestsViewActive{0};  // also "updatesViewShown"
    LockedValue<EnvironmentInfo> environmentInfo;       // also "analyticsContext"
    std::atomic<int32_t> tabSwitchCode{0};              // also "currentTabIndex"
    LockedValue<std::wstring> userId;
    std::atomic<bool> updatesTabTracking{true};
    std::atomic<bool> tabSwitchedByNotification{false};
    std::atomic<int32_t> appUpdatesTotal{0};
    std::atomic<int32_t> appUpdatesCount{0};
    std::atomic<int32_t> newAppsCount{0};
    LockedValue<std::map<std::wstring, PendingTrayNotification>> pendingAppUpdateTrays;
    LockedValue<std::list<std::wstring>> allowedUrlPatterns;  // also "whitelistedURLs"
    LockedValue<std::list<std::wstring>> installationUrlPatterns;
    LockedValue<std::wstring> webServiceUrl;
    LockedValue<std::wstring> assetServiceUrl;
    LockedValue<std::wstring> downloadFolderPath;
    LockedValue<std::map<std::wstring, CloudRecord>> cloudList;
    std::atomic<bool> m_bStopLoadingInitialNotifications{false};  // also "stopLoading"
    std::atomic<bool> sessionQuitting{false};                     // also "isShuttingDown"
    platform::Event workerEvent{platform::ResetMode::Automatic};
    MessageQueue messageQueue{L"QSLC.LOBBY.PANEL.BL.GlobalContext.MessageQueue.LOCK.ID", workerEvent};
    NotificationsManager notificationsManager;  // its own lock, the manager lock
    UserStateRecord userState;  // its own lock is the user state lock ("userStateLock")
    std::atomic<bool> userStateLoaded{false};
    std::unique_ptr<PrefsClient> lobbyPrefs;                     // made by initialize
    std::unique_ptr<NotificationPreferenceReader> timelinePrefs;  // made by initialize
    std::unique_ptr<NotificationPreferenceReader> trayPrefs;      // made by initialize; also "featurePrefsClient"
    std::unique_ptr<PrefsClient> generalPrefs;                   // made by initialize
    std::atomic<bool> documentReady{false};                      // also "uiDocumentReady"
    std::atomic<bool> signedIn{false};                           // also "signInComplete"
    std::atomic<bool> bazaroDesignLibrary{true};
    std::atomic<bool> filesPanelEnabled{true};
    std::atomic<bool> slePrivate{true};
    std::atomic<bool> lobbyPanelBadging{false};  // also "badgingEnabled"
    std::atomic<bool> notificationContrast{false};  // also "showContrast"
    std::atomic<bool> keepNotificationStateForSLBadging{true};
    std::atomic<bool> pinnedNotificationsFeature{false};
    LockedValue<std::wstring> pinnedCollapsedValue;
    std::atomic<bool> panelSwitchTracking{true};
    std::atomic<int32_t> lastBadgeCount{0};
    LockedValue<std::wstring> activityDuration;
    std::unique_ptr<TrayClient> commandCenterClient;  // made by initialize
    std::unique_ptr<TrayClient> trayClient;           // made by initialize

  private:
    GlobalContext();
    ~GlobalContext();

    void fetchApplicationVersion(PanelServices& services);
    // Wakes the worker and joins it; nothing when it does not run.
    void stopWorker();
    void deleteDownloadFolder();

    std::atomic<PanelServices*> services_{nullptr};  // set once by initialize
    mutable std::mutex jobManagerLock_;              // held only to read or swap the pointer
    std::shared_ptr<JobsManager> jobManager_;        // guarded by jobManagerLock_
    std::atomic<bool> finalized_{false};
    // One change of the three Apps panel counts at a time; they stay atomic for their readers.
    std::mutex appsPanelCountsLock_;
    std::array<std::set<std::wstring>, 2> loweredForIgnored_;  // guarded by appsPanelCountsLock_
    std::mutex workerLock_;                  // startWorkerThread and stopWorker, one at a time
    std::unique_ptr<ContextWorker> worker_;  // guarded by workerLock_; made by the first startWorkerThread
};

// Sends an "NEMessage" payload to the notification service's client extension; the reply is not read.
void sendMessageToQNSClient(const std::wstring& payload);
