#pragma once

// The one owner of every notification object. It classifies each delivered envelope, files it in the
// timeline store or the updates-and-requests store, remembers which store holds each id, routes the user's
// actions by id and renders both stores for the panel's UI.
//
// One re-entrant lock, the manager lock, guards both stores, the id-to-kind map, the badge set and every
// notification object; any thread may call. Lock order: the processor's mapLock, the manager lock, the
// processor's pinLock. Nothing is sent to the host and no HTTP call is made under the manager lock: work
// collects what to send, releases the lock, then sends (Access::afterUnlock). Objects are shared-owned, so
// one handed out stays alive whoever drops it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/EngineLoaderServices.h"
#include "engine/NotificationLoaders.h"
#include "engine/TimelineNotificationsStore.h"
#include "engine/UpdateNotificationsStore.h"
#include "platform/Event.h"
#include "utils/NamedLock.h"

class NotificationBase;
class NotificationEnvelope;
class NotificationStateListener;

class NotificationsManager {
  public:
    // Which store holds an id.
    enum Kind : int32_t { Timeline = 0, UpdatesRequests = 1 };

    NotificationsManager();
    ~NotificationsManager();
    NotificationsManager(const NotificationsManager&) = delete;
    NotificationsManager& operator=(const NotificationsManager&) = delete;

    // The manager lock, held while the object lives. What is handed to afterUnlock runs, in order, once the
    // outermost Access of the thread has released the lock.
    class Access {
      public:
        ~Access();
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;

        [[nodiscard]] TimelineNotificationsStore& timeline() { return manager_.timeline_; }
        [[nodiscard]] UpdateNotificationsStore& updates() { return manager_.updates_; }
        [[nodiscard]] NewNotifications& newNotifications() { return manager_.newNotifications_; }
        // The object of an id in the store its kind names; null for an unknown id.
        [[nodiscard]] std::shared_ptr<NotificationBase> lookupIdInCategoryMaps(const std::wstring& id);
        void afterUnlock(std::function<void()> work);

      private:
        friend class NotificationsManager;
        explicit Access(NotificationsManager& manager);
        NotificationsManager& manager_;
    };
    [[nodiscard]] Access access() { return Access(*this); }

    // The processor's badge and read-state operations; none in a manager that nothing listens to.
    void setStateListener(NotificationStateListener* listener);

    // Files one envelope; `deliveryKind` 0 for a loaded page, 1 a pinned page, 2 live data. An app update's
    // text is rewritten with its update context as its id. False when the envelope is refused.
    [[nodiscard]] bool parseNotification(std::wstring& envelope, int32_t deliveryKind);
    // The same for an envelope already parsed; `filedId` receives the id it is filed under.
    [[nodiscard]] bool fileNotification(const std::shared_ptr<const NotificationEnvelope>& envelope,
                                        int32_t deliveryKind, std::wstring* filedId = nullptr);

    // The UI's actions, by "//actionMessage/id" (accept or reject: "//id"), on the object's own operation.
    [[nodiscard]] bool takeActionOnItem(const std::wstring& message);
    [[nodiscard]] bool takeActionOnOSTrayItem(const std::wstring& message);
    [[nodiscard]] bool takeAcceptRejectActionViaHttp(const std::wstring& message);

    // kind := -1 for an unknown id, else the id's kind; false unless a fragment was rendered.
    [[nodiscard]] bool getNotificationXML(const std::wstring& id, std::wstring& xml, int32_t& kind);
    // The listing test, and isNew, of the object of an id; true when no object is held.
    [[nodiscard]] bool isShownInTimeline(const std::wstring& id);
    [[nodiscard]] bool isNew(const std::wstring& id);
    // Whether the timeline holds an object for the id (loaders skip such envelopes).
    [[nodiscard]] bool holdsTimelineNotification(const std::wstring& id);
    // The UI's state for an updates-and-requests id ("//id", "//state", NEW when absent); a timeline id
    // changes nothing and answers true.
    [[nodiscard]] bool updateNotificationState(const std::wstring& message);
    // "Update all" and "Install all": the install choice on every open app update of the kind.
    [[nodiscard]] bool findUpdatesAvailableNotification();
    [[nodiscard]] bool findNewAppAvailableNotification();

    // Sends the pinned section, the timeline, then the invitations with the header bar and dock. True.
    [[nodiscard]] bool startFetchers();
    bool sendTimelineNotificationsToUI();
    // The invitations when any are open, then always the header bar and the dock count.
    bool sendUpdateNotificationsToUI();
    // The header bar and dock count of pending invitations alone.
    void sendPendingRequestsHeader();
    [[nodiscard]] PendingRequestsHeader buildPendingRequestsHeader();
    // The relative-time refresh of every timeline object; none when no time text changed.
    [[nodiscard]] std::optional<std::wstring> buildTimestampUpdateMessage();

    // Ends the loaders' threads and resets the loaders, then empties both stores, the badge set and the
    // id-to-kind map (whatever clearMaps says: no entry may outlive its object). The caller has ended the
    // other threads that file, and set the shutdown flag and woken the request threads. True.
    bool stop(bool clearMaps);

    // Wake the two request threads.
    platform::Event urRequestsEvent{platform::ResetMode::Automatic};
    platform::Event pinnedRequestEvent{platform::ResetMode::Automatic};

    // The on-load, pinned, history and updates-and-requests loaders with the two request threads.
    [[nodiscard]] NotificationLoaders& loaders() { return loaders_; }

  private:
    // The object a UI message names, by the id at `query`.
    struct Target {
        std::shared_ptr<NotificationBase> notification;
        int32_t kind = Timeline;
        bool expired = false;
    };
    [[nodiscard]] Target findTarget(const std::wstring& message, const wchar_t* query);
    [[nodiscard]] int32_t kindOf(const std::wstring& id) const;  // Timeline for an id not entered
    [[nodiscard]] bool installAll(const std::wstring& subType);
    void unlock();

    NamedLock lock_{L"QSLC.LOBBY.PANEL.BL.NOTIFICATION.MANAGER.LOCK.ID"};
    int32_t lockDepth_ = 0;                            // guarded by lock_
    std::vector<std::function<void()>> afterUnlock_;  // guarded by lock_
    std::map<std::wstring, int32_t> notificationKinds_;  // guarded by lock_
    NewNotifications newNotifications_;                 // guarded by lock_; the badge set
    TimelineNotificationsStore timeline_{newNotifications_};  // guarded by lock_
    UpdateNotificationsStore updates_;                       // guarded by lock_
    std::atomic<NotificationStateListener*> listener_{nullptr};
    // Last, so that the loaders' threads end before the stores go.
    EngineLoaderServices loaderServices_{*this};
    NotificationLoaders loaders_{loaderServices_, urRequestsEvent, pinnedRequestEvent};
};

// The list-item tests of a rendered fragment: its "//id", "//type" and "//subtype" name a listed pair whose
// object the manager shows (respectively a toasted pair whose object is new).
[[nodiscard]] bool isListItemShownInTimeline(NotificationsManager& manager, const std::wstring& fragment);
[[nodiscard]] bool isListItemNewForTray(NotificationsManager& manager, const std::wstring& fragment,
                                        const std::function<bool(const std::wstring& type)>& isTrayPreferenceOn);
// The same on the global context's manager, the tray test with its tray preferences.
[[nodiscard]] bool isListItemShownInTimeline(const std::wstring& fragment);
[[nodiscard]] bool isListItemNewForTray(const std::wstring& fragment);
