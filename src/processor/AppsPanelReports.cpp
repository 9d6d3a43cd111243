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

// The report of one object in `report`: the payload with every other object removed, so that the report
// keeps its actionDetails and whatever else the Apps panel sent around it. False when it cannot be made.
bool reduceToObject(const std::wstring& payloadText, size_t index, XMLParser& report, std::wstring& text) {
    if (!report.initWithXMLString(payloadText)) return false;
    const std::vector<XMLNode> objects = findAppsPanelReportPlaces(report).objects;
    for (size_t other = 0; other < objects.size(); ++other) {
        if (other != index) (void)report.deleteNode(objects[other]);
    }
    return report.getXMLString(text) && !text.empty();
}

void deliver(NotificationBase& entry, const AppsPanelReport& report) {
    if (auto* taker = dynamic_cast<AppsPanelReportTaker*>(&entry))
        (void)taker->handleAppsPanelReport(report);
    else
        (void)entry.handleAppsPanelMessage(report.text);
}

}  // namespace

AppsPanelReport readAppsPanelReport(XMLParser& document, const std::wstring& text) {
    const AppsPanelReportPlaces places = findAppsPanelReportPlaces(document);
    AppsPanelReport report{text, places.updatesProducts, std::nullopt};
    if (report.updatesProducts && !places.objects.empty())
        report.object.emplace(places.objects.front());
    return report;
}

size_t AppsPanelReports::route(const AppsPanelReportPlaces& places, const std::wstring& payloadText) {
    const size_t count = places.objects.size();
    size_t delivered = 0;
    for (size_t index = 0; index < count; ++index) {
        ChildElementTexts children(places.objects[index]);
        std::optional<std::wstring> context = children.find("context");
        if (!context) {
            orra::logPanel(orra::LogLevel::Warn, kComponent,
                           L"Apps panel report without a context. Ignoring...");
            continue;
        }
        const std::wstring updateContext = std::move(*context);
        // A report of one object is passed on as the Apps panel sent it, read from the parse at hand.
        const bool whole = count == 1;
        XMLParser reduced;
        std::wstring reducedText;
        if (!whole && !reduceToObject(payloadText, index, reduced, reducedText)) continue;
        const std::wstring& text = whole ? payloadText : reducedText;
        std::shared_ptr<NotificationBase> entry;
        {
            NotificationsManager::Access locked = GlobalContext::getInstance().notificationsManager.access();
            entry = locked.updates().findAppUpdate(updateContext);
            if (!entry) hold(updateContext, text);
        }
        if (!entry) continue;
        // The entry takes the manager's lock itself and sends once it is released.
        if (whole) {
            AppsPanelReport report{text, places.updatesProducts, std::nullopt};
            if (report.updatesProducts) report.object = std::move(children);
            deliver(*entry, report);
        } else {
            deliver(*entry, readAppsPanelReport(reduced, text));
        }
        ++delivered;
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
