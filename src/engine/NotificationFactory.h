#pragma once

// The classes of notifications, as tables of (type, sub-type) rows: one table for the timeline, one for the
// updates and requests. The engine knows no family; each family library registers its rows at start-up
// (the custom notification's row first), before any notification arrives, and tests register their own.
// A row without a sub-type takes every sub-type of its type. The first matching row wins. Safe from any
// thread.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class NotificationBase;

class NotificationFactory {
  public:
    using Create = std::function<std::shared_ptr<NotificationBase>()>;

    // Appends a row; a row for a pair that an earlier row already takes is never reached.
    void registerClass(std::wstring type, std::optional<std::wstring> subType, Create create);
    // A new, empty object of the pair's class; null when no row takes the pair. Exact, case-sensitive.
    [[nodiscard]] std::shared_ptr<NotificationBase> create(const std::wstring& type, const std::wstring& subType) const;
    // Whether a row takes the pair.
    [[nodiscard]] bool knows(const std::wstring& type, const std::wstring& subType) const;

  private:
    struct Row {
        std::wstring type;
        std::optional<std::wstring> subType;  // none: every sub-type
        Create create;
    };
    [[nodiscard]] const Row* find(const std::wstring& type, const std::wstring& subType) const;

    mutable std::mutex lock_;
    std::vector<Row> rows_;  // guarded by lock_
};

// The classes of the timeline store ("createTimelineNotification") and of the updates-and-requests store.
[[nodiscard]] NotificationFactory& timelineNotificationFactory();
[[nodiscard]] NotificationFactory& updatesNotificationFactory();

// Shorthand for a family's row: `Class` default-constructed and shared-owned.
template <typename Class>
[[nodiscard]] NotificationFactory::Create makeNotificationOf() {
    return [] { return std::make_shared<Class>(); };
}
