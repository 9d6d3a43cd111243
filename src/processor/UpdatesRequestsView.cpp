// The processor's handlers of the updates-and-requests view and of the Apps panel's bound properties.

#include <optional>

#include "engine/AnalyticsEvents.h"
#include "engine/GlobalContext.h"
#include "engine/NotificationBase.h"
#include "host/ContainerRecords.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "processor/AppsPanelReportPlaces.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

// Both texts are literals, so they outlive every result that refers to them.
HandlerResult reply(bool succeeded) {
    return HandlerResult::ofStatic(succeeded ? L"Success" : L"Failure");
}

void postEvent(const wchar_t* code) {
    AnalyticsEventData event;
    event.eventCode = code;
    sendAnalyticsEvent(event);
}

// A count as the Apps panel writes it: a whole number of digits alone that fits 32 bits.
std::optional<int32_t> countOf(const std::wstring& text) {
    // Nine digits give at most 999999999, which is below the 32-bit limit of 2147483647, so `stoi`
    // below cannot overflow. Ten digits are refused whatever their value. Leading zeros are
    // allowed: "007" gives 7.
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (wchar_t character : text) {
        // A sign, a space or a decimal point is refused here, so a negative count never gets
        // through and `stoi` sees digits alone.
        if (character < L'0' || character > L'9') return std::nullopt;
    }
    return std::stoi(text);
}

}  // namespace

void LobbyAppBLMessageProcessor::refreshUpdatesHeaderForTimeline() {
    GlobalContext& context = GlobalContext::getInstance();
    const PendingRequestsHeader header = context.notificationsManager.buildPendingRequestsHeader();
    // The default dock stands for nothing pending. It is sent in that case too, so that the
    // container drops a count it was given earlier.
    Dock dock;
    if (header.pending) {
        sendShowHeaderBarToUI(header.headerColor, header.text);
        orra::logPanel(orra::LogLevel::Debug, kComponent,
                       L"Request to switch view to timeline view. Sending header text to container : %s",
                       header.text);
        dock = {true, header.pendingCount};
    } else {
        // With nothing pending the header's own colour is passed over and 1 is sent instead.
        sendShowHeaderBarToUI(1, header.text);
        orra::logPanel(orra::LogLevel::Debug, kComponent,
                       L"Request to switch view to timeline view. Sending NONE state to container...");
    }
    if (context.containerClient) (void)context.containerClient->sendUpdateDock(dock);
}

HandlerResult LobbyAppBLMessageProcessor::ShowUpdatesAndRequestsView(const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Debug, kComponent,
                   L"LobbyAppBLMessageProcessor::ShowUpdatesAndRequestsView...%s", payload);
    GlobalContext& context = GlobalContext::getInstance();
    XMLParser parser;
    std::wstring view;
    // A payload that cannot be read or names no view changes nothing, yet the answer is still
    // Success.
    if (parser.initWithXMLString(payload) && parser.stringValueForXQuery(L"//ShowView", view)) {
        {
            // Seen in the view: no entry turns the header bar's colour any more.
            NotificationsManager::Access locked = context.notificationsManager.access();
            locked.updates().forEachNotification(
                [](NotificationBase& notification) { notification.setFinalStateReceived(true); });
        }
        // The manager's access object ended with the block above. That order matters, because the
        // refresh goes back to the manager for the header and then sends messages, which must not
        // happen while the access is held. "0" selects the timeline; any other text counts as the
        // updates-and-requests view.
        if (view == L"0") {
            refreshUpdatesHeaderForTimeline();
            context.updatesRequestsViewActive = 0;
        } else {
            context.updatesRequestsViewActive = 1;
        }
    }
    // This tests the stored state and not the payload, so a message without a view posts the event
    // again while the view is active, and a switch to the timeline posts none.
    if (context.updatesRequestsViewActive == 1) postEvent(L"QSLC_UC_VISITS");
    return reply(true);
}

HandlerResult LobbyAppBLMessageProcessor::HandleMessagesFromAppsPanel(const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"HandleMessagesFromAppsPanel....%s", payload);
    XMLParser parser;
    if (!parser.initWithXMLString(payload)) return reply(false);
    const AppsPanelReportPlaces places = findAppsPanelReportPlaces(parser);
    // A report without a property cannot be assigned to any case below and is the second way to a
    // Failure, after unreadable XML. A property that is merely unknown falls through to Success.
    if (!places.propertyID) return reply(false);
    const std::string property = places.propertyID.text();  // UTF-8, compared with ASCII names only
    GlobalContext& context = GlobalContext::getInstance();
    if (property == "UpdatesRequestDone" || property == "NewAppsRequestDone") {
        const XMLStringMap attributes = parser.getAttrsMapOfNode(
            parser.getNodeForXQuery(L"//propertyChange/data/updatesAvailableRequest"));
        const auto count = attributes.find(L"count");
        // A missing count is not an error: the stored count stays and the panel gets Success. The
        // same holds for a count that is not a number, which is logged as well.
        if (count == attributes.end()) return reply(true);
        const std::optional<int32_t> value = countOf(count->second);
        if (!value) {
            orra::logPanel(orra::LogLevel::Warn, kComponent,
                           L"HandleMessagesFromAppsPanel....count is not a number : %s", count->second);
            return reply(true);
        }
        // Both properties carry their count in the same `updatesAvailableRequest` node, so only
        // the property's name tells which of the two counts is set. For "NewAppsRequestDone" with
        // a count of "4", NewApps becomes 4 and Updates stays.
        context.setAppsPanelCount(property == "UpdatesRequestDone" ? GlobalContext::AppsPanelCount::Updates
                                                                    : GlobalContext::AppsPanelCount::NewApps,
                                  *value);
        orra::logPanel(orra::LogLevel::Debug, kComponent,
                       L"HandleMessagesFromAppsPanel....Updates count : %s", count->second);
    } else if (property == "productsAppListChanged") {
        (void)appsPanelReports.route(places, payload);
    }
    return reply(true);
}

HandlerResult LobbyAppBLMessageProcessor::UpdateAllClicked(const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Trace, kComponent, L"Message from HTML to UpdateAll updates : %s",
                   payload);
    (void)GlobalContext::getInstance().notificationsManager.findUpdatesAvailableNotification();
    // The event is posted whatever the search above found, so it counts clicks and not updates.
    postEvent(L"QSLC_UC_UPDATE_ALL");
    return reply(true);
}

HandlerResult LobbyAppBLMessageProcessor::UpdateAllNewAppClicked(const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Trace, kComponent, L"Message from HTML to UpdateAll New Apps : %s",
                   payload);
    (void)GlobalContext::getInstance().notificationsManager.findNewAppAvailableNotification();
    // No analytics event is posted here, unlike in UpdateAllClicked.
    return reply(true);
}
