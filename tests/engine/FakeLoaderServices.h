/*
 * Answers the loaders' questions from one map of held notifications, which parseNotification()
 * fills from envelopes and hold() seeds directly. Each entry records the section it belongs to,
 * and the section checks, the XML lookups and the pending requests header all read that map. What
 * the loaders send is appended to lists that a test reads back or empties with clearSent(). The
 * map, the lists and the clock share one mutex, while the flags are atomics. FakeScheduler stands
 * apart: it holds delayed tasks until a test calls runAll().
 */
#pragma once

// A stand-in for the engine behind the notification loaders: a settable clock and flags, a small store
// that keeps what the loaders parse, and a record of everything they send. Pages for replies are built
// with page(). Safe to use from several threads; reads return copies.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/DelayedTaskRunner.h"
#include "engine/NotificationLoaderServices.h"
#include "engine/NotificationTypes.h"
#include "support/XmlFields.h"

namespace loader_testing {

// items() fills this by position (id, type, subType, timestamp), so a new or moved field must keep
// that order or change items() too.
struct Item {
    std::wstring id;
    std::wstring type = L"com.quillon.qslc.generic.v1";
    std::wstring subType = L"generic";
    std::wstring timestamp;
    std::wstring state{};  // none when empty
};

// A reply page holding the items, in order.
inline std::wstring page(const std::vector<Item>& items) {
    std::wstring xml = L"<notifications-response><notifications>";
    for (const Item& item : items) {
        // The fields are joined in without escaping, so an item's values must be valid as XML
        // text.
        xml += L"<notification><notification-id>" + item.id + L"</notification-id><type>" + item.type +
               L"</type><sub-type>" + item.subType + L"</sub-type><timestamp>" + item.timestamp + L"</timestamp>";
        if (!item.state.empty())
            xml += L"<state>" + item.state + L"</state>";
        xml += L"<payload>body of " + item.id + L"</payload></notification>";
    }
    return xml + L"</notifications></notifications-response>";
}

// Items "prefix1" .. "prefixN" with the timestamps first, first - step, ...
inline std::vector<Item> items(const std::wstring& prefix, int count, int64_t first, int64_t step = 1,
                               const std::wstring& type = L"com.quillon.qslc.generic.v1",
                               const std::wstring& subType = L"generic") {
    std::vector<Item> made;
    // Timestamps fall as the numbers rise: prefix "a", count 3, first 100 and step 10 give a1 at
    // 100, a2 at 90 and a3 at 80. A count of zero or less gives an empty list.
    for (int index = 0; index < count; ++index)
        made.push_back({prefix + std::to_wstring(index + 1), type, subType, std::to_wstring(first - index * step)});
    return made;
}

// The request-context element is left out altogether when no context is given, so a test can cover
// replies with and without it.
inline std::wstring errorReply(const std::wstring& code, const std::wstring& context = L"") {
    std::wstring xml = L"<notification-error>";
    if (!context.empty())
        xml += L"<request-context>" + context + L"</request-context>";
    return xml + L"<error code=\"" + code + L"\"/></notification-error>";
}

using testing_support::textOf;
using testing_support::textsOf;

struct HeaderBar {
    int32_t kind = 0;
    std::wstring text;
};
struct Dock {
    bool showCount = false;
    int32_t count = 0;
};

class FakeLoaderServices : public NotificationLoaderServices {
    // Mutable, so that the const readers can lock it as well.
    mutable std::mutex mutex_;
    template <typename Function>
    auto locked(Function function) const {
        // Runs the function under the mutex and returns its result by value, so no reference to
        // guarded data leaves through the return. The mutex is not recursive: a function passed in
        // must not call a method that locks again, or the thread blocks itself.
        std::lock_guard guard(mutex_);
        return function();
    }

  public:
    // --- what the test sets ---
    void setNow(int64_t nowMs) { locked([&] { now_ = nowMs; }); }
    void advance(std::chrono::milliseconds by) { locked([&] { now_ += by.count(); }); }
    std::atomic<bool> shuttingDown{false};
    std::atomic<bool> loadingStopped{false};
    std::atomic<bool> signedIn{true};
    std::atomic<bool> pinnedEnabled{true};
    // Ids the store holds already (kind 0 timeline, 1 pinned, 2 updates), and ids the timeline hides.
    void hold(const std::wstring& id, int32_t section) { locked([&] { held_[id] = {section, L"0"}; }); }
    void hideFromTimeline(const std::wstring& id) { locked([&] { hidden_.insert(id); }); }

    // --- what the loaders did ---
    [[nodiscard]] std::vector<std::wstring> requests() const { return copy(requests_); }
    [[nodiscard]] std::vector<std::wstring> uiMessages() const { return copy(uiMessages_); }
    [[nodiscard]] std::vector<HeaderBar> headerBars() const { return copy(headerBars_); }
    [[nodiscard]] std::vector<Dock> docks() const { return copy(docks_); }
    [[nodiscard]] int32_t notificationsExistReports() const { return locked([&] { return existReports_; }); }
    [[nodiscard]] std::wstring lastRequest() const {
        // Empty text means that nothing was sent since the start or the last clearSent().
        return locked([&] { return requests_.empty() ? std::wstring() : requests_.back(); });
    }
    [[nodiscard]] std::wstring lastUiMessage() const {
        return locked([&] { return uiMessages_.empty() ? std::wstring() : uiMessages_.back(); });
    }
    // Only the four lists of sent things are emptied, under one lock. The held and hidden ids, the
    // clock and the count of exist reports stay as they are.
    void clearSent() {
        locked([&] {
            requests_.clear();
            uiMessages_.clear();
            headerBars_.clear();
            docks_.clear();
        });
    }

    // --- NotificationLoaderServices ---
    int64_t nowMs() const override { return locked([&] { return now_; }); }
    bool isShuttingDown() const override { return shuttingDown; }
    bool stopLoading() const override { return loadingStopped; }
    // Raises the flag that stopLoading() reads. Nothing in this class lowers it, so a test that
    // wants loading to resume sets loadingStopped itself.
    void setStopLoading() override { loadingStopped = true; }
    bool signInComplete() const override { return signedIn; }
    bool pinnedNotificationsEnabled() const override { return pinnedEnabled; }
    void sendToNotificationService(const std::wstring& request) override {
        locked([&] { requests_.push_back(request); });
    }
    void sendHTMLContentToUI(const std::wstring& content) override {
        locked([&] { uiMessages_.push_back(content); });
    }
    // Stands for the manager's header bar and dock: the count of held invitations.
    void sendPendingRequestsHeader() override {
        // Counts the entries of section 2. With two held, the header is kind 0 with "2 requests"
        // and the dock is shown with 2; with none, the header is kind 1 without text and the dock
        // is not shown. Both records are added under one lock, so they agree.
        locked([&] {
            int32_t count = 0;
            for (const auto& [id, held] : held_)
                count += held.section == 2 ? 1 : 0;
            headerBars_.push_back({count > 0 ? 0 : 1, count > 0 ? std::to_wstring(count) + L" requests" : L""});
            docks_.push_back({count > 0, count});
        });
    }
    void reportNotificationsExist() override { locked([&] { ++existReports_; }); }
    bool isTimelinePair(const std::wstring& type, const std::wstring& subType) const override {
        return isTimelineNotificationType(type, subType);
    }
    bool isUpdatesPair(const std::wstring& type, const std::wstring& subType) const override {
        return isUpdatesNotificationType(type, subType);
    }
    bool parseNotification(const std::wstring& envelope, int32_t deliveryKind) override {
        const std::wstring id = textOf(envelope, L"/notification/notification-id");
        const std::wstring type = textOf(envelope, L"/notification/type");
        const std::wstring subType = textOf(envelope, L"/notification/sub-type");
        // An envelope without an id is refused before anything is stored.
        if (id.empty())
            return false;
        // The updates pairs override the delivery kind: such a notification delivered as pinned
        // (1) is filed under 2, so pinnedSectionHolds() is false for it.
        const int32_t section = isUpdatesNotificationType(type, subType) ? 2 : deliveryKind;
        // Storing an id again replaces its entry, so an id is in one section at a time and a later
        // delivery can move it.
        locked([&] { held_[id] = {section, textOf(envelope, L"/notification/timestamp")}; });
        return true;
    }
    bool timelineSectionHolds(const std::wstring& id) override { return holdsIn(id, 0); }
    bool pinnedSectionHolds(const std::wstring& id) override { return holdsIn(id, 1); }
    bool isShownInTimeline(const std::wstring& id) override {
        // Looks only at the hidden ids, so an id that was not stored also counts as shown.
        return locked([&] { return !hidden_.count(id); });
    }
    bool holdsNotification(const std::wstring& id) override { return locked([&] { return held_.count(id) > 0; }); }
    bool notificationXml(const std::wstring& id, std::wstring& xml) override {
        return locked([&] {
            const auto found = held_.find(id);
            // For an unknown id the caller's xml is left untouched.
            if (found == held_.end())
                return false;
            // Writes a short list form with an id element, which isListItemShownInTimeline() can
            // read back. Entries made by hold() have the timestamp 0.
            xml = L"<Notification><id>" + id + L"</id><timestamp>" + found->second.timestamp +
                  L"</timestamp></Notification>";
            return true;
        });
    }
    bool liveUpdatesNotificationXml(const std::wstring& id, std::wstring& xml) override {
        // The two calls lock one after the other, not nested, as the mutex requires. Entries are
        // never erased, so an id found by the first is still there for the second.
        return holdsIn(id, 2) && notificationXml(id, xml);
    }
    bool isListItemShownInTimeline(const std::wstring& fragment) override {
        return locked([&] { return !hidden_.count(textOf(fragment, L"//id")); });
    }
  private:
    struct Held {
        int32_t section;
        std::wstring timestamp;
    };
    template <typename Value>
    std::vector<Value> copy(const std::vector<Value>& values) const {
        // The list comes in as a reference without the lock; its contents are read and copied only
        // inside it.
        return locked([&] { return values; });
    }
    bool holdsIn(const std::wstring& id, int32_t section) {
        return locked([&] {
            const auto found = held_.find(id);
            // True only when the id is held in exactly this section; being held in another one is
            // not enough.
            return found != held_.end() && found->second.section == section;
        });
    }

    // Milliseconds. It moves only through setNow() and advance(), so time stands still unless a
    // test changes it.
    int64_t now_ = 1'700'000'000'000;                  // guarded by mutex_
    std::map<std::wstring, Held> held_;                // guarded by mutex_
    std::set<std::wstring> hidden_;                    // guarded by mutex_
    std::vector<std::wstring> requests_;               // guarded by mutex_
    std::vector<std::wstring> uiMessages_;             // guarded by mutex_
    std::vector<HeaderBar> headerBars_;                // guarded by mutex_
    std::vector<Dock> docks_;                          // guarded by mutex_
    int32_t existReports_ = 0;                         // guarded by mutex_
};

// Keeps the tasks it is given; the test runs them.
class FakeScheduler : public TaskScheduler {
  public:
    void runLater(std::chrono::milliseconds delay, std::function<void()> task) override {
        // The delay is recorded for the test to check and is never waited for.
        delays.push_back(delay);
        tasks.push_back(std::move(task));
    }
    void runAll() {
        // The tasks are moved out before they run, because a task may call runLater() and grow the
        // member while this loop is going. Such new tasks wait for the next runAll().
        std::vector<std::function<void()>> due = std::move(tasks);
        // A moved-from vector has an unspecified content, so it is emptied explicitly.
        tasks.clear();
        for (auto& task : due)
            task();
    }
    // Not emptied by runAll(), so after a run its positions no longer match those in tasks.
    std::vector<std::chrono::milliseconds> delays;
    std::vector<std::function<void()>> tasks;
};

}  // namespace loader_testing
