#pragma once

// The panel's message processor: the one object through which the applet talks to its host. The exports
// reach it through getInstance (created on first use, thread-safe, destroyed at process exit). initialize
// and finalize run on the host's thread; handlers run on the host's thread, one message at a time. It is the
// engine's PanelServices: once initialize has returned, its sends may come from any thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/LockedValue.h"
#include "engine/NotificationStateListener.h"
#include "engine/PanelServices.h"
#include "host/ContainerMessage.h"
#include "host/HandlerResult.h"
#include "host/ProcessMessageManager.h"
#include "platform/Event.h"
#include "processor/AppsPanelReports.h"
#include "processor/TimeStringThread.h"
#include "utils/NamedLock.h"

class LobbyAppBLMessageProcessor : public ProcessMessageManager,
                                   public PanelServices,
                                   public NotificationStateListener {
  public:
    [[nodiscard]] static LobbyAppBLMessageProcessor& getInstance();

    ~LobbyAppBLMessageProcessor() override = default;

    // Keeps the callbacks and reads the identity, registers the handlers, builds the global context (which
    // asks the container for its version), fills the localized texts and binds the Apps panel's properties.
    // Returns 1.
    int32_t initialize(const std::wstring& startupXml, const HostCallbacks* hostCallbacks) override;
    // The first call asks the core to unload the panel's UI applet, wakes the processor's loops and stops
    // the engine; later calls do nothing. Returns 1.
    int32_t finalize(const std::wstring& text) override;

    // Handlers of the whole-message table.
    HandlerResult OnUIQuit(const ContainerMessage& message);
    // Handlers of the payload table.
    HandlerResult proxyCredentialsUpdated(const std::wstring& payload);

    // --- Start-up, sign-in and sign-out, user context, live data, threads and shutdown. ---
    // Start-up (whole-message table): the container's command line, the UI applet's announcement.
    HandlerResult ProcessCommandLine(const ContainerMessage& message);
    HandlerResult Init(const ContainerMessage& message);
    // Start-up (payload table): the UI document's life.
    HandlerResult onDocumentReady(const std::wstring& payload);
    HandlerResult OnLoadEnd(const std::wstring& payload);
    HandlerResult OnRenderProcessTerminated(const std::wstring& payload);
    // Sign-in and sign-out.
    HandlerResult SignInComplete(const std::wstring& payload);
    HandlerResult SigningOut(const std::wstring& payload);
    HandlerResult SignedOut(const std::wstring& payload);
    // The user's features and clouds.
    HandlerResult UserContextData(const std::wstring& payload);
    HandlerResult UpdateCloudList(const std::wstring& payload);
    // Live notification data ("...Timeline.Data", "...Updates.Data"), queued for the engine's worker, and
    // the server's clock and badge count ("qslc.serverTimestamp").
    HandlerResult timelineDataChanged(const std::wstring& payload);
    HandlerResult updatesDataChanged(const std::wstring& payload);
    HandlerResult serverTimestampChanged(const std::wstring& payload);
    // Shutdown and the network-error alert.
    HandlerResult ShuttingDown(const std::wstring& payload);
    HandlerResult HEX_NETWORK_ERROR(const std::wstring& payload);
    HandlerResult HEX_NETWORK_ERROR_RETRY(const std::wstring& payload);

    // --- The notification loaders: the service's answers to their requests and its signals, as property
    // changes, and the UI's request for older timeline notifications. ---
    HandlerResult timelineGroupLoaded(const std::wstring& payload);
    HandlerResult pinnedGroupLoaded(const std::wstring& payload);
    HandlerResult historyGroupLoaded(const std::wstring& payload);
    HandlerResult updatesRequestsGroupLoaded(const std::wstring& payload);
    HandlerResult timelineSignalled(const std::wstring& payload);
    HandlerResult updatesRequestsSignalled(const std::wstring& payload);
    HandlerResult getHistoricalNotifications(const std::wstring& payload);

    // The one-time load: download folder, jobs manager, locale, start data, fetchers, the time-string
    // thread and the worker. Nothing while m_bLoadDone is set.
    void startLoadOperations();
    // Would re-create the view under a parent view handle; no message names one, so it sends nothing.
    void CreateView();
    // Shows the tab that a notification click recorded (its tab code, 0 for none) in a new document.
    void restoreTab(int32_t tabCode);
    // Stops the threads and the worker (clearing the queues when asked), empties the header bar and the
    // dock count.
    void reset(bool clearQueues);
    // The command center's message types and the observers; true at once when this load registered.
    bool registerWithCommandCenter();
    void RegisterObservers();
    // Sets the stop flags, wakes every loop and joins the time-string thread; true.
    bool resetThreadHandles();
    // One refresh of the timeline's relative times: the time-string thread's work.
    void ThreadProcUpdateTimeStamp();

    // PanelServices.
    [[nodiscard]] AppletAddress identity() const override;
    [[nodiscard]] std::wstring appletFolder() const override;
    [[nodiscard]] const CallbackBlock* callbacks() const override;
    using ProcessMessageManager::sendToApplet;
    std::wstring sendToApplet(const std::wstring& targetID, const std::wstring& targetVersion,
                              const std::wstring& name, const std::wstring& payload, Delivery delivery) override;
    // Sends the document's htmlData element, with all its children, as the message messageName to the UI
    // applet; false, sending nothing, while the UI has quit or when the document lacks either part.
    bool sendHTMLContentToUI(const std::wstring& content) override;
    void sendShowHeaderBarToUI(int32_t headerKind, const std::wstring& headerText) override;
    [[nodiscard]] int64_t currentServerTimeMs() const override;
    [[nodiscard]] bool isBadgeShown() const override { return badgeShown; }
    [[nodiscard]] bool isTrayIconBadged() const override { return trayIconBadged; }

    // The same for a document already in the DOM's serialised form, one that parsing and serialising again
    // would leave byte for byte as it is, with messageName and one htmlData as its children: htmlData is
    // sent as it stands, without the DOM. Any other document goes through sendHTMLContentToUI.
    bool sendSerialisedHTMLContentToUI(const std::wstring& content);
    // The same for the serialised htmlData element alone, sent as the message `name`.
    bool sendSerialisedHTMLDataToUI(const std::wstring& name, std::wstring htmlData);

    // A one-way "Applet" message to LobbyPanel_UI 1.0 with the payload re-serialised; the reply text.
    std::wstring sendMessageToUIApplet(const std::wstring& name, const std::wstring& payload);
    // The UI applet's locale from the localization extension; "en_US" when it does not answer.
    void GetLocaleForApplet(std::wstring& locale);
    // Stores the notification service's time (milliseconds) as received now.
    void setServerTimestamp(int64_t serverTimestampMs);
    // The applet's dictionary: its folder followed by "/resource/Dictionary".
    [[nodiscard]] std::wstring dictionaryPath() const;

    // --- Actions on notifications from the panel and the tray (ProcessorNotificationActions.cpp). ---
    // Clicks in the timeline and the updates-and-requests view, reaching the object by its id.
    HandlerResult timelineViewAction(const std::wstring& payload);
    HandlerResult timelineViewActionForContrast(const std::wstring& payload);
    HandlerResult updateRequestViewAction(const std::wstring& payload);
    // Clicks on tray toasts: the container window comes up first (unless the toast restricts it).
    HandlerResult timelineViewOSTrayAction(const std::wstring& payload);
    HandlerResult updateRequestViewOSTrayAction(const std::wstring& payload);
    // An invitation's answer made by the UI, and a failed one.
    HandlerResult HandleAcceptRejectViaHttp(const std::wstring& payload);
    HandlerResult ErrorAcceptReject(const std::wstring& payload);
    // Opens an allowed http(s) address the UI names; "Failure", opening nothing, for any other text.
    HandlerResult DebugMessageHandler(const std::wstring& payload);

    // --- The container menu, the tab name and the quick-start guide (ProcessorMenusAndGuide.cpp). ---
    // The "View Invites" item, enabled once the load started unless the container answers "false".
    HandlerResult GetMenuList(const std::wstring& payload);
    HandlerResult ContainerMenuItemClicked(const std::wstring& payload);
    HandlerResult GetTabDisplayName(const std::wstring& payload);
    HandlerResult UpdatePanelsVisitedStatus(const std::wstring& payload);
    // The empty feed's two links (apps, portfolio); "Failure" for a payload that is not XML or an index that
    // is not a number.
    HandlerResult ActivityFeedEmptyViewAction(const std::wstring& payload);
    HandlerResult guideClickedFromUI(const std::wstring& payload);
    HandlerResult skipGuideClicked(const std::wstring& payload);

    // Moving between the container's panel tabs and the panel's two views (PanelNavigation.cpp). Host thread.
    // Informs the UI of a switch to the message's //TabId (when `notifyUI`), posts the panel's quick-start
    // event unless a notification asked for the switch, and marks the panel's quick-start step visited.
    // "Success".
    static HandlerResult switchToPanel(const std::wstring& message, bool notifyUI);
    // "SwitchTabOnClick" for the tab to the UI.
    static void sendSwitchTabToUI(const std::wstring& tabId);
    // "MSG_WILL_SHOW_UR" to the UI unless the updates-and-requests view is shown; `text` is only logged.
    void sendMessageToContainerToOpenURSection(const std::wstring& text);
    // Back to the timeline and the panel's own tab; recorded for the UI's next start when the container
    // window comes up on a tray click after the UI has quit.
    void switchToTimelineAndShowLobbyPanel();

    // Notification state and pin changes (NotificationStateChanges.cpp). Any thread, no lock held: each
    // takes the manager's lock to change the objects and sends once it has released it.
    void markNotificationAsRead(const std::shared_ptr<NotificationBase>& notification, bool updateUIAndBadge) override;
    // Every NEW notification of the badge set becomes READ and the set is emptied.
    void markAllNewNotificationsAsRead();
    void sendNotificationStateUpdate(const std::wstring& id, const std::wstring& state, bool toServer);
    void sendNotificationsStateUpdate(const std::vector<std::wstring>& ids, const std::wstring& state, bool toServer);
    // "UPDATE_STATE" with each (id, state); "UPDATE_PIN_STATE" with an unpinned id and its new state.
    void sendStateToUI(const std::vector<std::pair<std::wstring, std::wstring>>& states);
    void sendPinStateToUI(const std::wstring& id, const std::optional<std::wstring>& changedState);
    HandlerResult changePinState(const std::wstring& payload);
    HandlerResult ChangeNotificationState(const std::wstring& payload);

    // Visibility, badge and header bar (PanelVisibility.cpp).
    HandlerResult ShowView(const std::wstring& payload);
    void serverNotificationFiled() override;
    void setBadgeState(bool show, bool force);
    void refreshBadgeState();
    void sendBadgeStatusToUI(bool show);
    void sendContrastStatusToUI(bool show);
    void sendPinnedCollapsedValueToUI(const std::wstring& value);
    // Resets the service's badge count, on a pool thread; only to an https notification server.
    void clearBadgeOnServer();
    // The header bar and dock count of the pending invitations.
    void refreshUpdatesHeader();

    // --- The updates-and-requests view and the Apps panel (UpdatesRequestsView.cpp). Host thread. ---
    // The view shown ("//ShowView" "0" the timeline, else the updates and requests); every entry stops
    // counting as open. "Success".
    HandlerResult ShowUpdatesAndRequestsView(const std::wstring& payload);
    // The Apps panel's bound properties: its two counts, and its progress reports, routed to their entries.
    // "Failure" for a payload that is no XML or has no property id.
    HandlerResult HandleMessagesFromAppsPanel(const std::wstring& payload);
    // "Update All" and "Install All": the install choice on every open app update of the kind. "Success".
    HandlerResult UpdateAllClicked(const std::wstring& payload);
    HandlerResult UpdateAllNewAppClicked(const std::wstring& payload);
    // The header bar and dock count after a switch back to the timeline or an app update's report. Any
    // thread, no lock of the engine held.
    void refreshUpdatesHeaderForTimeline();
    // The Apps panel's reports held for app updates not filed yet.
    AppsPanelReports appsPanelReports;

    // --- State, in the order of the design. ---
    // Host thread only.
    bool m_bLoadDone = false;
    bool startLoadOnSignIn = false;
    // Shared with the engine's and the processor's threads.
    std::atomic<bool> isPanelVisible{false};
    LockedValue<std::wstring> notificationServerURL;
    std::atomic<bool> uiQuit{false};  // the UI applet has quit; no UI content is sent while set
    platform::Event timeStampEvent{platform::ResetMode::Automatic};
    std::atomic<bool> serverNotificationShown{false};
    std::atomic<bool> badgeShown{false};  // guarded by pinLock where it is read and changed together
    std::atomic<bool> trayIconBadged{false};
    NamedLock mapLock{L"QSLC.LOBBY.BL.MAP.LOCK.ID"};  // taken before the manager's lock and pinLock
    NamedLock pinLock{L"QSLC.LOBBY.BL.PIN.LOCK.ID"};
    // The time-string thread and its period (a setting; tests shorten it). Host thread only.
    TimeStringThread timeStampThread{timeStampEvent};
    std::chrono::milliseconds timeStringPeriod{TimeStringThread::kDefaultPeriod};

  private:
    LobbyAppBLMessageProcessor();

    // sendMessageToUIApplet's message with the payload as it stands.
    std::wstring sendSerialisedToUIApplet(const std::wstring& name, std::wstring payload);

    // The UI is sent to often: its messages are written into one kept message whose texts keep their room
    // from one send to the next. A send while it is taken (another thread's, or one the host makes while
    // it handles the first) builds its own.
    ContainerMessage uiMessage_;              // owned by whoever took uiMessageTaken_
    std::atomic<bool> uiMessageTaken_{false};

    void registerHandlers();

    // Guards the server-time pair; held only around its reads and writes.
    mutable std::mutex serverTimeLock;
    int64_t serverTimestampMs = 0;            // guarded by serverTimeLock
    int64_t serverTimestampReceivedAtMs = 0;  // guarded by serverTimeLock; the local clock then, ms
    std::atomic<bool> finalized_{false};
};
