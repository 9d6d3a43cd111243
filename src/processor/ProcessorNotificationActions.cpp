// What the user did with a notification, in the panel or on its tray toast: each click reaches its object
// through the notifications manager; the processor adds the container window, the tab to restore, the
// header bar, the read state and the error reports.

#include <memory>
#include <optional>

#include "engine/AnalyticsEvents.h"
#include "engine/GlobalContext.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationsManager.h"
#include "engine/UrlAllowList.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "utils/LogSink.h"
#include "utils/ProcessUtils.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";
constexpr wchar_t kContainerApplet[] = L"K5Container_BL";
// Stored in tabSwitchCode by updateRequestViewOSTrayAction as the tab to restore.
constexpr int32_t kUpdatesSectionTabIndex = 2;

// Turns a step's outcome into the text the UI receives; most handlers below end in it.
HandlerResult reply(bool succeeded) { return HandlerResult::ofStatic(succeeded ? L"Success" : L"Failure"); }

NotificationsManager& notifications() { return GlobalContext::getInstance().notificationsManager; }

// One-way request, so a handler goes on with the notification's action without waiting for the
// window.
void showContainerWindow(const std::wstring& payload) {
    (void)LobbyAppBLMessageProcessor::getInstance().sendToApplet(kContainerApplet, L"1.0", L"ShowContainerWindow",
                                                                 payload, Delivery::OneWay);
}

// What an error report needs of the invitation it names, taken under the manager lock.
struct ReportedInvitation {
    bool heldAsInvitation = false;  // the updates-and-requests store holds the id
    std::optional<std::pair<std::wstring, std::wstring>> typeAndSubType;
};

// Gathers in one locked pass what ErrorAcceptReject needs. The strings are copied, so the caller
// can go on after the lock is released without touching the notification again.
ReportedInvitation findReportedInvitation(const std::wstring& id) {
    NotificationsManager::Access locked = notifications().access();
    ReportedInvitation found;
    // The two lookups are independent: an id may be missing from the updates store and still be
    // found in the category maps. It then has a type for analytics, but heldAsInvitation stays
    // false.
    found.heldAsInvitation = locked.updates().findNotification(id) != nullptr;
    if (const std::shared_ptr<NotificationBase> notification = locked.lookupIdInCategoryMaps(id)) {
        found.typeAndSubType.emplace(notification->getType(), notification->getSubType());
    }
    return found;
}

// Reports a failed accept or reject as an analytics event.
void sendRequestErrorAnalytics(const std::wstring& type, const std::wstring& subType, const std::wstring& errorCode,
                               const std::wstring& errorSubcode) {
    std::wstring feedType;
    std::wstring collabType;
    // The feed type decides whether there is anything to report: without a mapping for this type
    // and subtype, no event is sent.
    if (!getAnalyticsFeedType(feedType, collabType, type, subType)) return;
    AnalyticsEventData event;
    event.eventCode = L"QSLC_UC_ERRORS";
    event.addParam(L"QSLC_NotificationType", L"RequestForAction");
    event.addParam(L"QSLC_newsFeed_type", feedType.c_str());
    event.addParam(L"Error_Type", L"RequestError");
    event.addParam(L"Error_Code", errorCode.c_str());
    event.addParam(L"Error_Subcode", errorSubcode.c_str());
    // Not each feed type has a collaboration type; the parameter is left out rather than sent
    // empty.
    if (!collabType.empty()) event.addParam(L"QSLC_CollabType", collabType.c_str());
    sendAnalyticsEvent(event);
}

}  // namespace

// The parser only checks the message here; the manager receives the original text. Because &&
// stops at the first false, malformed XML never reaches takeActionOnItem.
HandlerResult LobbyAppBLMessageProcessor::timelineViewAction(const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"LobbyAppBLMessageProcessor::timelineViewAction : %s", payload);
    XMLParser parser;
    return reply(parser.initWithXMLString(payload) && notifications().takeActionOnItem(payload));
}

// Marks the timeline notification named by the message as read without running its action. Failure
// means that the message has no readable id.
HandlerResult LobbyAppBLMessageProcessor::timelineViewActionForContrast(const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"LobbyAppBLMessageProcessor::timelineViewActionForContrast : %s",
                   payload);
    XMLParser parser;
    std::wstring id;
    if (!parser.initWithXMLString(payload) || !parser.stringValueForXQuery(L"//actionMessage/id", id)) {
        return reply(false);
    }
    // The pointer is declared outside the block so that it outlives the lock. The shared ownership
    // keeps the object alive even if the store drops it before it is marked.
    std::shared_ptr<NotificationBase> notification;
    {
        NotificationsManager::Access locked = notifications().access();
        notification = locked.timeline().findNotification(id);
    }
    // An id no longer in the timeline is not an error: nothing is marked and the answer is still
    // Success.
    if (notification) markNotificationAsRead(notification, false);
    return reply(true);
}

// Runs the action on an update or request and then refreshes the pending-requests header.
HandlerResult LobbyAppBLMessageProcessor::updateRequestViewAction(const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"LobbyAppBLMessageProcessor::updateRequestViewAction : %s",
                   payload);
    XMLParser parser;
    if (!parser.initWithXMLString(payload) || !notifications().takeActionOnItem(payload)) return reply(false);
    // Sent only after the action has succeeded, so the header is built from the state that the
    // action left behind.
    notifications().sendPendingRequestsHeader();
    return reply(true);
}

// Handles a click on a timeline toast. The window is asked for before the action runs, unless the
// toast's context restricts it.
HandlerResult LobbyAppBLMessageProcessor::timelineViewOSTrayAction(const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"LobbyAppBLMessageProcessor::timelineViewOSTrayAction : %s",
                   payload);
    XMLParser parser;
    if (!parser.initWithXMLString(payload)) return reply(false);
    GlobalContext& context = GlobalContext::getInstance();
    std::wstring popupContext;
    // The flag is written anew on each click that parses, so an earlier toast's value does not
    // carry over. A context of "RestrictPopup" gives false and no window; a missing or different
    // context gives true and the window.
    context.panelSwitchTracking =
        !(parser.stringValueForXQuery(L"/data/context", popupContext) && popupContext == L"RestrictPopup");
    if (context.panelSwitchTracking) showContainerWindow(L"<skipArgs><closeWindow>true</closeWindow></skipArgs>");
    return reply(notifications().takeActionOnOSTrayItem(payload));
}

// Unlike timelineViewOSTrayAction, this asks for the container window before looking at the
// message, so the window is requested even when the reply is Failure.
HandlerResult LobbyAppBLMessageProcessor::updateRequestViewOSTrayAction(const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Debug, kComponent,
                   L"LobbyAppBLMessageProcessor::updateRequestViewOSTrayAction : %s", payload);
    showContainerWindow(L"");
    XMLParser parser;
    if (!parser.initWithXMLString(payload) || !notifications().takeActionOnOSTrayItem(payload)) return reply(false);
    // The tab is recorded only after the action has succeeded; a failed click leaves both the tab
    // and the flag as they were.
    GlobalContext& context = GlobalContext::getInstance();
    // An Apps tray action that recorded the Apps tab cleared the flag, so this click keeps that tab.
    if (uiQuit && context.updatesTabTracking) context.tabSwitchCode = kUpdatesSectionTabIndex;
    // Set again whether or not the tab was recorded, so the flag holds back one click only. With
    // uiQuit true and the flag false, this click leaves tabSwitchCode alone and the next
    // successful one sets it to 2.
    context.updatesTabTracking = true;
    return reply(true);
}

// As in timelineViewAction, the message must parse before the manager receives it, and the
// manager's result becomes the reply.
HandlerResult LobbyAppBLMessageProcessor::HandleAcceptRejectViaHttp(const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Debug, kComponent,
                   L"LobbyAppBLMessageProcessor::HandleAcceptRejectViaHttp : Message from HTML : %s", payload);
    XMLParser parser;
    return reply(parser.initWithXMLString(payload) && notifications().takeAcceptRejectActionViaHttp(payload));
}

// Handles a failed accept or reject reported by the UI. The local state is updated first;
// withdrawal on the service, the error toast and the analytics event follow, each with its own
// condition. Once the local update has succeeded the reply is Success, whatever the later steps
// do.
HandlerResult LobbyAppBLMessageProcessor::ErrorAcceptReject(const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Debug, kComponent,
                   L"LobbyAppBLMessageProcessor::ErrorAcceptReject : Message from HTML : %s", payload);
    XMLParser parser;
    std::wstring id;
    if (!parser.initWithXMLString(payload) || !parser.stringValueForXQuery(L"//id", id)) return reply(false);
    // When the manager refuses the state change, the handler stops here: no service update, toast
    // or event follows.
    if (!notifications().updateNotificationState(payload)) return reply(false);
    // With these presets, a message that leaves the two flags out asks for neither the service
    // update nor the toast. Only the exact text "true" turns them on.
    std::wstring updateOnServer = L"false";
    std::wstring showOSTray = L"false";
    std::wstring errorStatus;
    std::wstring errorCode;
    std::wstring errorThrown;
    (void)parser.stringValueForXQuery(L"//updateOnServer", updateOnServer);
    (void)parser.stringValueForXQuery(L"//showOSTray", showOSTray);
    (void)parser.stringValueForXQuery(L"//errorStatus", errorStatus);
    (void)parser.stringValueForXQuery(L"//errorCode", errorCode);
    (void)parser.stringValueForXQuery(L"//errorThrown", errorThrown);

    // Looked up after the local update and read once, so the steps below work on the same answer.
    const ReportedInvitation invitation = findReportedInvitation(id);
    // Only an invitation the panel holds may be withdrawn on the service.
    if (updateOnServer == L"true" && invitation.heldAsInvitation) sendNotificationStateUpdate(id, NotificationState::Expired, true);
    if (showOSTray == L"true") {
        GlobalContext& context = GlobalContext::getInstance();
        context.showErrorTrayNotification(context.localizedStrings.get(LocalizedStringId::Tray_Folder_COLLAB_ERROR));
    }
    // An id that the category maps do not hold has no type, so there is nothing to classify and no
    // event is sent.
    if (invitation.typeAndSubType) {
        // Status and thrown text share one subcode: "500" and "Timeout" become "500,Timeout". The
        // comma stays when either part is empty.
        sendRequestErrorAnalytics(invitation.typeAndSubType->first, invitation.typeAndSubType->second, errorCode,
                                  errorStatus + L"," + errorThrown);
    }
    return reply(true);
}

// Opens the address in the message in the default browser, provided that it passes the checks
// below.
HandlerResult LobbyAppBLMessageProcessor::DebugMessageHandler(const std::wstring& payload) {
    XMLParser parser;
    std::wstring address;
    // A message that does not parse leaves the address empty, and it goes through the same checks
    // as any other.
    if (parser.initWithXMLString(payload)) (void)parser.stringValueForXQuery(L"/HTMLMessage", address);
    const std::optional<ParsedUrl> parsed = parseUrl(address);
    // The conditions run from left to right: the address must parse before its scheme is read, and
    // the scheme must be http or https before the allow-list is consulted.
    const bool allowed = parsed && (parsed->scheme == L"http" || parsed->scheme == L"https") &&
                         isURLWhitelisted(address, GlobalContext::getInstance().urlAllowList());
    // The browser is started only for an allowed address. A failed start ends in the same log
    // entry and the same Failure reply as a refused address.
    if (!allowed || !openURLInDefaultBrowser(address)) {
        orra::logPanel(orra::LogLevel::Error, kComponent,
                       L"LobbyAppBLMessageProcessor::DebugMessageHandler : refused to open : %s", address);
        return reply(false);
    }
    return reply(true);
}
