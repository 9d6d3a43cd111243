/*
 * Runs a thread that takes envelopes of live notifications from a queue, files them in the store
 * and passes the results to the panel and the tray. Each pass pops one envelope, processes it,
 * shows held app-update toasts that are due, then waits on the wake event. Within an envelope,
 * requests go to the panel one by one, other list changes are collected into two messages, and
 * grouped toasts are merged into one per group. App-update toasts can outlive their envelope: they
 * are held in shared state until enough have arrived or the hold time has passed.
 */
#include "engine/NotificationWorker.h"

#include <optional>
#include <system_error>
#include <vector>

#include "engine/NotificationEnvelope.h"
#include "engine/NotificationListMessage.h"
#include "host/XmlRecord.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"GlobalContext";
// These four strings repeat values used in the pair tables of the notification types and must stay
// equal to them, or the special handling of app updates and generic notifications below stops
// matching.
constexpr wchar_t kAppsType[] = L"APPS_NOTIFICATIONS";
constexpr wchar_t kUpdatesAvailable[] = L"UPDATES_AVAILABLE_NOTIFICATIONS";
constexpr wchar_t kNewAppAvailable[] = L"NEWAPP_AVAILABLE_NOTIFICATIONS";
constexpr wchar_t kGenericType[] = L"com.quillon.qslc.generic.v1";

[[nodiscard]] bool isAppUpdateKind(const std::wstring& text) {
    return text == kUpdatesAvailable || text == kNewAppAvailable;
}

// Changes the first match alone and leaves the text untouched when there is none, so a template
// without the placeholder is shown as it is.
[[nodiscard]] bool replaceFirst(std::wstring& text, const std::wstring& pattern, const std::wstring& value) {
    const size_t at = text.find(pattern);
    if (at == std::wstring::npos)
        return false;
    text.replace(at, pattern.size(), value);
    return true;
}

// The envelope's notifications, parsed once each, oldest first by their numeric timestamps; two with one
// timestamp keep their document order. One without a timestamp is left out.
[[nodiscard]] std::multimap<int64_t, std::shared_ptr<const NotificationEnvelope>> notificationsByTimestamp(
    XMLParser& envelope) {
    // A multimap, because a map would drop the second of two notifications that share a timestamp.
    std::multimap<int64_t, std::shared_ptr<const NotificationEnvelope>> ordered;
    int32_t count = 0;
    const XMLNodeList nodes = envelope.getNodeListForXQuery(L"/notifications/notification", &count);
    for (int32_t index = 0; index < count; ++index) {
        auto notification = NotificationEnvelope::fromNode(envelope, envelope.getNodeAtIndexFromNodeList(nodes, index));
        const std::optional<std::wstring> text = notification ? notification->timestamp() : std::nullopt;
        if (!text)
            continue;
        // Compared as numbers, 999 comes before 1000; compared as text, it would come after.
        const int64_t timestamp = StringUtils::convertStringToInt64(*text);
        ordered.emplace(timestamp, std::move(notification));
    }
    return ordered;
}

// The toast's action context: the id, and the notification's context text when it has one to give.
[[nodiscard]] std::wstring trayContext(const std::wstring& id, const std::wstring* context) {
    std::vector<XmlElementSpec> children{{L"actionMessage", {}, {}, {{L"id", id}}}};
    // A null pointer means no context child at all, whereas an empty text still adds one; grouped
    // toasts pass null.
    if (context)
        children.emplace_back(L"context", *context);
    return xmlRecordText({L"data", {}, {}, std::move(children)});
}

[[nodiscard]] const wchar_t* trayActionMessage(int32_t category) {
    return category == 1 ? L"updateRequestViewOSTrayAction" : L"timelineViewOSTrayAction";
}

// A grouped toast: its record and how many notifications it stands for.
struct GroupedToast {
    // Decides at the end whether the placeholder is filled in: a count of 1 keeps the
    // notification's own message.
    int32_t count = 0;
    TrayNotificationData tray;
};

}  // namespace

NotificationWorker::NotificationWorker(LiveNotificationStore& store, LiveNotificationOutput& output,
                                       platform::Event& wakeEvent, AppUpdateTrays appUpdates,
                                       std::wstring appUpdatesSummaryTemplate, NotificationWorkerSettings settings)
    : store_(store),
      output_(output),
      appUpdatesSummaryTemplate_(std::move(appUpdatesSummaryTemplate)),
      settings_(settings),
      wakeEvent_(wakeEvent),
      appUpdates_(appUpdates) {}

NotificationWorker::~NotificationWorker() {
    stop();
}

// Tells apart text that does not parse and a document without notifications, because the thread's
// loop goes straight on to the next envelope after the latter. Notifications that the store
// refuses or cannot describe are skipped, and the result is still Processed.
NotificationWorker::EnvelopeResult NotificationWorker::processEnvelope(const std::wstring& envelope) {
    XMLParser parser;
    if (!parser.initWithXMLString(envelope))
        return EnvelopeResult::NotXml;
    if (!parser.nodeExistsXQuery(L"/notifications/notification"))
        return EnvelopeResult::NoNotifications;

    NotificationListMessage fresh(L"FreshTimelineNotification");
    NotificationListMessage updated(L"UpdateTimelineNotification");
    std::map<std::wstring, GroupedToast> groups;

    // Oldest first matters for groups: the last member handled supplies the context, so the merged
    // toast points at the newest notification.
    for (const auto& [timestamp, notification] : notificationsByTimestamp(parser)) {
        std::wstring id;
        if (!store_.fileLiveNotification(notification, id))
            continue;
        orra::logPanel(LogLevel::Debug, kComponent, L"GlobalContext::WorkerThreadProc. Notification parsed...%s",
                       notification->text());
        LiveNotification item;
        if (!store_.describe(id, item))
            continue;

        // App updates stay out of the panel messages even when their category is 1; they can still
        // raise a toast further down.
        const bool appUpdate = item.type == kAppsType && isAppUpdateKind(item.subType);
        if (!appUpdate && (item.category == 1 || item.listedInTimeline)) {
            if (item.category == 1) {
                // Sent at once in a message of its own, before the header and dock, which are then
                // refreshed from the store's pending requests after each such item.
                NotificationListMessage single(L"UpdateNotification");
                (void)single.append(item.renderedXml);
                const std::wstring message = single.text();
                orra::logPanel(LogLevel::Debug, kComponent, L"sending data to render on UI....%s", message);
                output_.sendHTMLContentToUI(message);

                std::wstring headerText;
                int32_t pendingCount = 0;
                int32_t headerKind = 1;
                if (store_.pendingRequestsHeader(headerText, pendingCount, headerKind)) {
                    output_.sendShowHeaderBarToUI(headerKind, headerText);
                    orra::logPanel(LogLevel::Debug, kComponent, L"Sending header text to lobbypanelUI : %s",
                                   headerText);
                    output_.sendUpdateDock({true, pendingCount});
                } else {
                    // With nothing pending, the header is still sent, with kind 1, and the dock is
                    // told false and 0, so that an earlier pending count does not remain.
                    output_.sendShowHeaderBarToUI(1, headerText);
                    orra::logPanel(LogLevel::Debug, kComponent, L"Sending NONE state to container...");
                    output_.sendUpdateDock({false, 0});
                }
            } else if (item.updated) {
                // An expired notification has its tray toast withdrawn, and its new rendering
                // still goes to the panel with the other updates.
                if (item.state == L"EXPIRED")
                    output_.removeTrayNotification(
                        xmlRecordText({L"data", {}, {}, {{L"notificationID", item.id}}}));
                (void)updated.append(item.renderedXml);
            } else {
                if (item.type == kGenericType || item.pinned)
                    store_.sendReceiptAnalytics(item);
                (void)fresh.append(item.renderedXml);
            }
        }

        // An update changes the panel but raises no second toast.
        if (!item.toastable || item.updated)
            continue;
        const bool forUpdates = item.category == 1;
        TrayNotificationData tray;
        tray.iconType = 0;
        tray.onActionMessage = trayActionMessage(item.category);
        if (!item.grouped) {
            tray.message = item.trayMessage;
            if (!item.trayTitle.empty())
                tray.title = item.trayTitle;
            tray.context = trayContext(item.id, &item.popupRestriction);
            orra::logPanel(LogLevel::Debug, kComponent,
                           forUpdates ? L"Sending Tray Notification to Container for Update and requests...."
                                      : L"Sending Tray Notification to Container for timeline....");
            // The group key is tested here, not the sub-type. A match is held back for a possible
            // summary instead of being shown now.
            if (isAppUpdateKind(item.groupKey)) {
                holdAppUpdateToast(item.popupRestriction, std::move(tray));
            } else {
                tray.activityRequired = item.showWhenMachineActive;
                tray.notificationID = item.id;
                output_.showTrayNotification(tray);
            }
            continue;
        }
        tray.context = trayContext(item.id, nullptr);
        // The first member of a group stores its own message with count 1, and each later one
        // replaces the message with the group template and raises the count. Three members with
        // the template "{0} new" end at count 3 and show "3 new".
        auto group = groups.find(item.groupKey);
        if (group != groups.end()) {
            GroupedToast& toast = group->second;
            ++toast.count;
            tray.message = item.groupMessageTemplate;
            // When a member brings no group title, the title the group already has is kept; it
            // must be read before the old toast is overwritten below.
            tray.title = item.groupTitle.empty() ? toast.tray.title : item.groupTitle;
            toast.tray = std::move(tray);
            orra::logPanel(LogLevel::Debug, kComponent,
                           forUpdates ? L"Updating Tray Notification count for updates and requests : %s...."
                                      : L"Updating Tray Notification count Container for timeline : %s....",
                           std::to_wstring(toast.count));
        } else {
            tray.message = item.trayMessage;
            if (!item.trayTitle.empty())
                tray.title = item.trayTitle;
            groups.emplace(item.groupKey, GroupedToast{1, std::move(tray)});
            orra::logPanel(LogLevel::Debug, kComponent,
                           forUpdates ? L"Tray Notification count for updates and requests : 1...."
                                      : L"Tray Notification count Container for timeline : 1....");
        }
    }

    if (!fresh.isEmpty()) {
        const std::wstring message = fresh.text();
        orra::logPanel(LogLevel::Debug, kComponent, L"sending data to render on UI....%s", message);
        output_.sendHTMLContentToUI(message);
    }
    if (!updated.isEmpty()) {
        const std::wstring message = updated.text();
        orra::logPanel(LogLevel::Debug, kComponent, L"sending data to update on UI....%s", message);
        output_.sendHTMLContentToUI(message);
    }
    // Groups are sent after the loop because their counts are not final before it ends. They live
    // for one envelope, so the same key in the next envelope starts again at 1.
    for (auto& [key, toast] : groups) {
        // A group of one shows the notification's own text, which may hold a "{0}" of its own.
        if (toast.count > 1)
            (void)replaceFirst(toast.tray.message, L"{0}", std::to_wstring(toast.count));
        orra::logPanel(LogLevel::Debug, kComponent,
                       toast.count == 1 ? L"Sending Tray Notification to Container : %s...."
                                        : L"Sending grouped Tray Notification to container : %s....",
                       toast.tray.message);
        output_.showTrayNotification(toast.tray);
    }
    return EnvelopeResult::Processed;
}

void NotificationWorker::holdAppUpdateToast(const std::wstring& updateContext, TrayNotificationData tray) {
    // The insertion and the size check happen in one update call, so the answer describes the same
    // contents that were just changed.
    const bool first = appUpdates_.held.update([&](auto& held) {
        // The first toast of an update context stays; a later one for the same update is dropped.
        (void)held.try_emplace(updateContext, PendingTrayNotification{1, std::move(tray)});
        return held.size() == 1;
    });
    // The clock starts when the set holds one toast, not with each addition, so a stream of
    // different updates cannot postpone the summary without end.
    if (first)
        holdingSince_ = Clock::now().time_since_epoch().count();
}

void NotificationWorker::showHeldAppUpdates(Clock::time_point now) {
    const int32_t total = appUpdates_.total.load();
    const int64_t since = holdingSince_.load();
    // Zero means that no hold is running; without that check, the time since the clock's epoch
    // would count as waiting time.
    const bool holdPassed = since != 0 && now - Clock::time_point(Clock::duration(since)) >= settings_.appUpdateHold;
    std::optional<TrayNotificationData> summary = appUpdates_.held.update(
        [&](auto& held) -> std::optional<TrayNotificationData> {
            // A total of 0 means that the expected number is unknown, and then the hold time alone
            // releases the toasts. With a total of 3, two held toasts wait for the third or for
            // the hold to pass.
            const bool countsReached = total > 0 && held.size() >= static_cast<size_t>(total);
            if (held.empty() || (!countsReached && !holdPassed))
                return std::nullopt;
            // One held toast is shown as it came. With more, the first one supplies the context
            // and action, while the message becomes the summary template with the number held and
            // the title is cleared.
            TrayNotificationData tray = held.begin()->second.tray;
            if (held.size() > 1) {
                tray.message = appUpdatesSummaryTemplate_;
                (void)replaceFirst(tray.message, L"{0}", std::to_wstring(held.size()));
                tray.title.clear();
            }
            // Cleared in the same update that built the summary, so a toast added afterwards
            // starts a new round and is not lost.
            held.clear();
            return tray;
        });
    if (!summary) {
        // The held set is shared, so it may be empty although a start time is stored; resetting
        // that time keeps it from releasing a later toast early.
        if (appUpdates_.held.update([](auto& held) { return held.empty(); }))
            holdingSince_ = 0;
        return;
    }
    holdingSince_ = 0;
    // The expected total is used up with the summary; left standing, it would be compared with the
    // next round's toasts.
    if (appUpdates_.consumeCounts)
        appUpdates_.consumeCounts();
    else
        appUpdates_.total = 0;
    output_.showTrayNotification(*summary);
}

bool NotificationWorker::start(PopFunction pop, CountFunction count, std::function<bool()> keepRunning) {
    std::lock_guard lock(threadLock_);
    // A thread that has returned but was not joined is still joinable, so it counts as started
    // until stop has run.
    if (thread_.joinable())
        return true;
    orra::logPanel(LogLevel::Debug, kComponent, L"Starting the worker thread...");
    try {
        // The functions are moved into the thread's own closure, so the references that run
        // receives stay valid for as long as it runs. The closure also uses this object, which is
        // why the destructor stops the thread.
        thread_ = std::thread([this, pop = std::move(pop), count = std::move(count),
                               keepRunning = std::move(keepRunning)] { run(pop, count, keepRunning); });
    } catch (const std::system_error&) {
        orra::logPanel(LogLevel::Error, kComponent, L"Failed to start the worker Thread");
        return false;
    }
    return true;
}

bool NotificationWorker::isStarted() const {
    std::lock_guard lock(threadLock_);
    return thread_.joinable();
}

void NotificationWorker::wake() {
    wakeEvent_.set();
}

// The caller must first make keepRunning return false: the wake merely ends the wait, and the join
// lasts until the loop sees that answer. The lock is held during the join, so code on the worker
// thread must not call start, isStarted or stop. Afterwards the worker can be started again.
void NotificationWorker::stop() {
    std::lock_guard lock(threadLock_);
    if (!thread_.joinable())
        return;
    wake();
    thread_.join();
}

void NotificationWorker::run(const PopFunction& pop, const CountFunction& count,
                             const std::function<bool()>& keepRunning) {
    // Asked once per pass, so an envelope already taken is finished before the thread ends.
    while (keepRunning()) {
        std::wstring envelope;
        // An envelope without notifications costs no pause; the next one is taken immediately.
        if (pop(envelope) && processEnvelope(envelope) == EnvelopeResult::NoNotifications)
            continue;
        // Also reached when the queue was empty, which is how a hold that runs out is noticed
        // without new envelopes; the wait below limits how late that can be.
        showHeldAppUpdates(Clock::now());
        (void)wakeEvent_.wait(count() > 0 ? settings_.queuedPause : settings_.idleWait);
    }
}
