#include "processor/AppsPanelReports.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/GlobalContext.h"
#include "engine/NotificationBase.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
constexpr wchar_t kObjects[] = L"//productsInfo/objects/object";

// The report of one object: the payload with every other object removed, so that the report keeps its
// actionDetails and whatever else the Apps panel sent around it.
std::wstring reportOfObject(const std::wstring& payloadText, int32_t index) {
    XMLParser report;
    int32_t count = 0;
    if (!report.initWithXMLString(payloadText)) return {};
    const XMLNodeList objects = report.getNodeListForXQuery(kObjects, &count);
    std::vector<XMLElement> others;
    for (int32_t other = 0; other < count; ++other) {
        if (other != index) others.push_back(report.getNodeAtIndexFromNodeList(objects, other));
    }
    for (const XMLElement& other : others) (void)report.deleteNode(other);
    std::wstring text;
    return report.getXMLString(text) ? text : std::wstring();
}

}  // namespace

size_t AppsPanelReports::route(XMLParser& payload, const std::wstring& payloadText) {
    int32_t count = 0;
    const XMLNodeList objects = payload.getNodeListForXQuery(kObjects, &count);
    size_t delivered = 0;
    for (int32_t index = 0; index < count; ++index) {
        const XMLStringMap children =
            payload.getMapFromNode(payload.getNodeAtIndexFromNodeList(objects, index));
        const auto context = children.find(L"context");
        if (context == children.end() || context->second.empty()) {
            orra::logPanel(orra::LogLevel::Warn, kComponent,
                           L"Apps panel report without a context. Ignoring...");
            continue;
        }
        // A report of one object is passed on as the Apps panel sent it.
        std::wstring report = count == 1 ? payloadText : reportOfObject(payloadText, index);
        if (report.empty()) continue;
        std::shared_ptr<NotificationBase> entry;
        {
            NotificationsManager::Access locked = GlobalContext::getInstance().notificationsManager.access();
            entry = locked.updates().findAppUpdate(context->second);
            if (!entry) hold(context->second, std::move(report));
        }
        // The entry takes the manager's lock itself and sends once it is released.
        if (entry) {
            (void)entry->handleAppsPanelMessage(report);
            ++delivered;
        }
    }
    return delivered;
}

void AppsPanelReports::hold(const std::wstring& updateContext, std::wstring report) {
    std::lock_guard guard(lock_);
    if (const auto [held, inserted] = held_.insert_or_assign(updateContext, std::move(report)); !inserted) {
        heldOrder_.erase(std::find(heldOrder_.begin(), heldOrder_.end(), updateContext));
    }
    heldOrder_.push_back(updateContext);
    if (heldOrder_.size() > kHeldContextsLimit) {
        held_.erase(heldOrder_.front());
        heldOrder_.pop_front();
    }
}

std::optional<std::wstring> AppsPanelReports::takeHeld(const std::wstring& updateContext) {
    std::lock_guard guard(lock_);
    const auto held = held_.find(updateContext);
    if (held == held_.end()) return std::nullopt;
    std::wstring report = std::move(held->second);
    held_.erase(held);
    heldOrder_.erase(std::find(heldOrder_.begin(), heldOrder_.end(), updateContext));
    return report;
}

void AppsPanelReports::clear() {
    std::lock_guard guard(lock_);
    held_.clear();
    heldOrder_.clear();
}
