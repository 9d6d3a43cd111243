#pragma once

// Stand-ins for the notification store and the host around the notification worker. The store files a
// notification by its id and gives it the shape that the test's rule decides; the output records what the
// worker sends, as readable lines. Both lock, so the worker's thread and the test's thread may use them.

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/NotificationEnvelope.h"
#include "engine/NotificationWorker.h"
#include "host/XmlRecord.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace worker_fakes {

// An envelope of notification elements, each (id, timestamp, sub-type, state).
struct Item {
    std::wstring id;
    std::wstring timestamp;
    std::wstring subType = L"custom";
    std::wstring state = L"NEW";
    std::wstring type = L"com.quillon.qslc.generic.v1";
};

[[nodiscard]] inline std::wstring envelopeOf(const std::vector<Item>& items) {
    std::wstring xml = L"<notifications>";
    for (const Item& item : items) {
        xml += L"<notification><notification-id>" + item.id + L"</notification-id><type>" + item.type +
               L"</type><sub-type>" + item.subType + L"</sub-type><state>" + item.state +
               L"</state><timestamp>" + item.timestamp + L"</timestamp></notification>";
    }
    return xml + L"</notifications>";
}

class FakeStore : public LiveNotificationStore {
  public:
    // Shapes a newly filed notification (category, toast texts, grouping); the default is a toastable
    // timeline item whose tray text is "toast <id>".
    std::function<void(LiveNotification&)> shape = [](LiveNotification&) {};
    bool headerAnswer = false;
    std::wstring headerText;
    int32_t pendingCount = 0;
    int32_t headerKind = 0;

    bool fileLiveNotification(const std::shared_ptr<const NotificationEnvelope>& envelope,
                              std::wstring& filedId) override {
        LiveNotification item;
        item.id = envelope->id();
        item.type = envelope->type();
        item.subType = envelope->subType();
        item.state = envelope->state().value_or(L"NEW");
        filedId = item.id;
        std::lock_guard lock(mutex_);
        auto known = filed_.find(item.id);
        if (known != filed_.end()) {
            known->second.updated = true;
            known->second.state = item.state;
            return true;
        }
        item.category = 0;
        item.renderedXml = xmlRecordText({L"Notification", {}, {}, {{L"id", item.id}}});
        item.listedInTimeline = true;
        item.toastable = item.state == L"NEW";
        item.trayMessage = L"toast " + item.id;
        item.groupKey = item.subType;
        shape(item);
        filed_.emplace(item.id, item);
        return true;
    }
    bool describe(const std::wstring& id, LiveNotification& notification) override {
        std::lock_guard lock(mutex_);
        auto known = filed_.find(id);
        if (known == filed_.end())
            return false;
        notification = known->second;
        return true;
    }
    bool pendingRequestsHeader(std::wstring& text, int32_t& count, int32_t& kind) override {
        text = headerText;
        count = pendingCount;
        kind = headerKind;
        return headerAnswer;
    }
    void sendReceiptAnalytics(const LiveNotification& notification) override {
        std::lock_guard lock(mutex_);
        receipts.push_back(notification.id);
    }

    std::vector<std::wstring> receipts;  // guarded by mutex_

  private:
    std::mutex mutex_;
    std::map<std::wstring, LiveNotification> filed_;  // guarded by mutex_
};

class FakeOutput : public LiveNotificationOutput {
  public:
    void sendHTMLContentToUI(const std::wstring& htmlContent) override {
        XMLParser parser;
        std::wstring line = L"UI ";
        std::wstring name;
        if (parser.initWithXMLString(htmlContent) &&
            parser.stringValueForXQuery(L"/htmlContent/messageName", name)) {
            line += name;
            int32_t count = 0;
            const XMLNodeList ids = parser.getNodeListForXQuery(L"//Notifications/Notification/id", &count);
            for (int32_t index = 0; index < count; ++index)
                line += L" " + StringUtils::fromUTF8(parser.getNodeAtIndexFromNodeList(ids, index).text());
        }
        record(line);
    }
    void sendShowHeaderBarToUI(int32_t headerKind, const std::wstring& headerText) override {
        record(L"header " + std::to_wstring(headerKind) + L" '" + headerText + L"'");
    }
    void sendUpdateDock(const Dock& dock) override {
        record(L"dock " + std::wstring(dock.showCount ? L"true " : L"false ") + std::to_wstring(dock.count));
    }
    void showTrayNotification(TrayNotificationData& notification) override {
        record(L"tray '" + notification.message + L"' title '" + notification.title + L"' id '" +
               notification.notificationID + L"' activity " + (notification.activityRequired ? L"1" : L"0") +
               L" on " + notification.onActionMessage + L" context " + notification.context);
    }
    void removeTrayNotification(const std::wstring& payload) override { record(L"remove " + payload); }

    [[nodiscard]] std::vector<std::wstring> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Waits until `predicate` holds for the lines; false when `timeout` passed first.
    bool waitUntil(const std::function<bool(const std::vector<std::wstring>&)>& predicate,
                   std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return predicate(lines_); });
    }

  private:
    void record(std::wstring line) {
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::wstring> lines_;  // guarded by mutex_
};

}  // namespace worker_fakes
