#pragma once

// The notifications of the activity timeline and its pinned section. Each id has one object, whichever
// delivery brought it (a loaded page, a pinned page, live data); a delivery of a held id updates that object
// in place. Which section shows an object follows its pin flag: pinned (with the pinned feature on) in the
// pinned section, otherwise in the timeline. Both sections list newest first by the numeric timestamp; of
// two with one timestamp the later-added comes first.
//
// No lock of its own: every call runs under the notifications manager's lock. It sends nothing; renders
// return their message for the manager to send once the lock is released.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NotificationBase;
class NotificationEnvelope;

// The notifications that arrived NEW, by id: the set the badge stands for.
using NewNotifications = std::map<std::wstring, std::shared_ptr<NotificationBase>>;

// How an envelope reached the manager.
enum class DeliveryKind : int32_t { LoadedPage = 0, PinnedPage = 1, Live = 2 };

// The one test of "listed in the timeline": a supported pair whose object agrees.
[[nodiscard]] bool isListedInTimeline(const NotificationBase& notification);

class TimelineNotificationsStore {
  public:
    explicit TimelineNotificationsStore(NewNotifications& newNotifications);

    // What filing an envelope did, for the manager to report after the lock.
    struct Filing {
        bool filed = false;                                  // an object was added or updated
        bool serverNotificationFiled = false;                // a NEW SERVER notification was added
        std::shared_ptr<NotificationBase> unpinnedBySystem;  // a re-delivery took the pin away
    };
    [[nodiscard]] Filing addNotification(const NotificationEnvelope& envelope, int32_t deliveryKind);

    // The render messages ("HistoricalTimelineNotification", "HistoricalPinnedTimelineNotification"), or none
    // when nothing qualifies (the pinned one also while the pinned feature is off).
    [[nodiscard]] std::optional<std::wstring> buildTimelineMessage();
    [[nodiscard]] std::optional<std::wstring> buildPinnedMessage();
    // "UpdateTimestamp" with every object whose relative time changed; none when none did.
    [[nodiscard]] std::optional<std::wstring> buildTimestampUpdateMessage();

    [[nodiscard]] std::shared_ptr<NotificationBase> findNotification(const std::wstring& id) const;
    [[nodiscard]] bool getNotificationXML(const std::wstring& id, std::wstring& xml);
    // The object's listing test; true when the id is not held.
    [[nodiscard]] bool isShownInTimeline(const std::wstring& id) const;
    // The timestamp of the newest SERVER notification; empty when there is none.
    [[nodiscard]] std::wstring getNewestServerTimestamp() const;
    // Objects held (each once, whatever its section).
    [[nodiscard]] size_t size() const { return objects_.size(); }
    // Every object, by id.
    [[nodiscard]] std::vector<std::shared_ptr<NotificationBase>> notifications() const;

    void clear();

  private:
    struct OrderKey {
        int64_t timestamp;
        uint64_t sequence;  // later-added is larger
        auto operator<=>(const OrderKey&) const = default;
    };
    struct Entry {
        std::shared_ptr<NotificationBase> object;
        OrderKey order;
    };

    [[nodiscard]] bool showsPinned(const NotificationBase& notification) const;
    [[nodiscard]] std::optional<std::wstring> buildSectionMessage(const wchar_t* messageName, bool pinnedSection,
                                                                  const wchar_t* logFormat);
    [[nodiscard]] Filing updateHeld(Entry& entry, const NotificationEnvelope& envelope, int32_t deliveryKind);
    using Objects = std::map<std::wstring, Entry>;

    // `place` is where the envelope's id would go in objects_, as lower_bound finds it.
    [[nodiscard]] Filing addNew(const NotificationEnvelope& envelope, Objects::const_iterator place);
    [[nodiscard]] bool trackNewNotification(const std::shared_ptr<NotificationBase>& notification);

    NewNotifications& newNotifications_;
    Objects objects_;                              // by id
    std::map<OrderKey, Objects::iterator> order_;  // oldest first; objects are never removed one by one
    uint64_t nextSequence_ = 0;
};
