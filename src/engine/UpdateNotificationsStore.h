#pragma once

// The notifications of the updates-and-requests view: invitations, keyed by their notification id, and app
// updates, keyed by their update context so that one app has one object whatever ids its envelopes carry.
// The key carries its kind, so an invitation id never meets an update context. An envelope of a held key
// updates that object in place; an expired app update whose kind changed is replaced once the new object
// has parsed.
//
// No lock of its own: every call runs under the notifications manager's lock. It sends nothing; the render
// and the header are returned for the manager to send once the lock is released.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class NotificationBase;
class NotificationEnvelope;

// The header bar and dock count of pending invitations.
struct PendingRequestsHeader {
    bool pending = false;     // at least one invitation waits for an answer
    std::wstring text;        // "1 Invite", "3 Invites"; empty when none is pending
    int32_t pendingCount = 0;
    int32_t headerColor = 1;  // 0 while an entry is open, 1 when none is
};

class UpdateNotificationsStore {
  public:
    enum class KeyKind { Invitation, AppUpdate };
    struct Key {
        KeyKind kind;
        std::wstring text;
        auto operator<=>(const Key&) const = default;
    };

    // What filing did: the key text the object is held under (the update context for an app update),
    // empty when nothing was filed.
    struct Filing {
        bool filed = false;
        std::wstring key;
    };
    [[nodiscard]] Filing addNotification(const std::shared_ptr<const NotificationEnvelope>& envelope);

    // The "UpdateNotification" message of the open invitations; none when none qualifies.
    [[nodiscard]] std::optional<std::wstring> buildUpdatesMessage();
    [[nodiscard]] PendingRequestsHeader buildPendingRequestsHeader() const;

    // By the key text the UI knows: an invitation first, then an app update.
    [[nodiscard]] std::shared_ptr<NotificationBase> findNotification(const std::wstring& key) const;
    // The app update of that update context alone; null when none is held.
    [[nodiscard]] std::shared_ptr<NotificationBase> findAppUpdate(const std::wstring& updateContext) const;
    // Every held object, in key order.
    void forEachNotification(const std::function<void(NotificationBase&)>& visit) const;
    [[nodiscard]] bool setState(const std::wstring& key, const std::wstring& state);
    // Every open app update of that sub-type, with its "actionMessage" choosing install (item 1).
    [[nodiscard]] std::vector<std::pair<std::shared_ptr<NotificationBase>, std::wstring>> installAllPending(
        const std::wstring& subType) const;
    [[nodiscard]] size_t size() const { return notifications_.size(); }

    void clear();

  private:
    [[nodiscard]] Filing addAppUpdate(const NotificationEnvelope& envelope);

    std::map<Key, std::shared_ptr<NotificationBase>> notifications_;
};

// The pairs whose objects are keyed by their update context.
[[nodiscard]] bool isAppUpdateNotificationType(const std::wstring& type, const std::wstring& subType);
