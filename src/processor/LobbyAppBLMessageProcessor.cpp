#include "processor/LobbyAppBLMessageProcessor.h"

#include <chrono>
#include <optional>

#include "engine/GlobalContext.h"
#include "engine/InvitationActions.h"
#include "engine/PanelSettings.h"
#include "host/XmlRecord.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

using Processor = LobbyAppBLMessageProcessor;

constexpr wchar_t kComponent[] = L"LobbyAppBLMessageProcessor";
constexpr wchar_t kUIApplet[] = L"LobbyPanel_UI";
constexpr wchar_t kDefaultLocale[] = L"en_US";

// Handlers that need the sender's identity take the whole message.
struct MessageRoute {
    const wchar_t* name;
    HandlerResult (Processor::*handler)(const ContainerMessage&);
};
constexpr MessageRoute kMessageRoutes[] = {
    {L"Init", &Processor::Init},
    {L"OnUIQuit", &Processor::OnUIQuit},
    {L"ProcessCommandLine", &Processor::ProcessCommandLine},
};

// Every other handler takes the payload.
struct PayloadRoute {
    const wchar_t* name;
    HandlerResult (Processor::*handler)(const std::wstring&);
};
constexpr PayloadRoute kPayloadRoutes[] = {
    {L"proxyCredentialsUpdated", &Processor::proxyCredentialsUpdated},
    // Start-up, sign-in and sign-out, user context, live data, threads and shutdown.
    {L"HEX_NETWORK_ERROR_RETRY", &Processor::HEX_NETWORK_ERROR_RETRY},
    {L"ShuttingDown", &Processor::ShuttingDown},
    {L"HEX_NETWORK_ERROR", &Processor::HEX_NETWORK_ERROR},
    {L"onDocumentReady", &Processor::onDocumentReady},
    {L"OnLoadEnd", &Processor::OnLoadEnd},
    {L"OnRenderProcessTerminated", &Processor::OnRenderProcessTerminated},
    {L"UserContextData", &Processor::UserContextData},
    {L"SignInComplete", &Processor::SignInComplete},
    {L"SignedOut", &Processor::SignedOut},
    {L"SigningOut", &Processor::SigningOut},
    {L"UpdateCloudList", &Processor::UpdateCloudList},
    {L"qslc.lobby.BL.Notifications.Updates.Data", &Processor::updatesDataChanged},
    {L"qslc.lobby.BL.Notifications.Timeline.Data", &Processor::timelineDataChanged},
    {L"qslc.serverTimestamp", &Processor::serverTimestampChanged},
    // Actions on notifications, the container menu, the tab name and the quick-start guide.
    {L"GetTabDisplayName", &Processor::GetTabDisplayName},
    {L"UpdatePanelsVisitedStatus", &Processor::UpdatePanelsVisitedStatus},
    {L"guideClickedFromUI", &Processor::guideClickedFromUI},
    {L"skipGuideClicked", &Processor::skipGuideClicked},
    {L"timelineViewOSTrayAction", &Processor::timelineViewOSTrayAction},
    {L"updateRequestViewOSTrayAction", &Processor::updateRequestViewOSTrayAction},
    {L"timelineViewAction", &Processor::timelineViewAction},
    {L"timelineViewActionForContrast", &Processor::timelineViewActionForContrast},
    {L"updateRequestViewAction", &Processor::updateRequestViewAction},
    {L"ActivityFeedEmptyViewAction", &Processor::ActivityFeedEmptyViewAction},
    {L"DebugMessageHandler", &Processor::DebugMessageHandler},
    {L"ContainerMenuItemClicked", &Processor::ContainerMenuItemClicked},
    {L"GetMenuList", &Processor::GetMenuList},
    {L"ErrorAcceptReject", &Processor::ErrorAcceptReject},
    {L"HandleAcceptRejectViaHttp", &Processor::HandleAcceptRejectViaHttp},
    // State and pin changes, visibility, badge and header bar.
    {L"ShowView", &Processor::ShowView},
    {L"changePinState", &Processor::changePinState},
    {L"ChangeNotificationState", &Processor::ChangeNotificationState},
    // The notification loaders.
    {L"qslc.lobby.BL.Notifications.Group.Load.Timeline", &Processor::timelineGroupLoaded},
    {L"qslc.lobby.BL.Notifications.Group.Load.Pinned", &Processor::pinnedGroupLoaded},
    {L"qslc.lobby.BL.Notifications.Group.Load.History", &Processor::historyGroupLoaded},
    {L"qslc.lobby.BL.Notifications.Group.Load.UpdatesRequests", &Processor::updatesRequestsGroupLoaded},
    {L"qslc.lobby.BL.Notifications.Timeline", &Processor::timelineSignalled},
    {L"qslc.lobby.BL.Notifications.UpdatesRequests", &Processor::updatesRequestsSignalled},
    {L"getHistoricalNotifications", &Processor::getHistoricalNotifications},
    // The updates-and-requests view and the Apps panel.
    {L"HandleMessagesFromAppsPanel", &Processor::HandleMessagesFromAppsPanel},
    {L"ShowUpdatesAndRequestsView", &Processor::ShowUpdatesAndRequestsView},
    {L"UpdateAllClicked", &Processor::UpdateAllClicked},
    {L"UpdateAllNewAppClicked", &Processor::UpdateAllNewAppClicked},
    {L"qslc.lobby.BL.Notifications.ShowUpdatesAndRequestsView", &Processor::ShowUpdatesAndRequestsView},
};

// The Apps panel's properties whose changes arrive as "HandleMessagesFromAppsPanel".
std::wstring propertyBindings(const std::wstring& instanceID) {
    return xmlRecordText({L"propertyBindings",
                          {},
                          {{L"targetID", L"LobbyPanel_BL"},
                           {L"targetVersion", L"1.0"},
                           {L"targetInstanceID", instanceID},
                           {L"targetMessage", L"HandleMessagesFromAppsPanel"}},
                          {{L"propertyID", L"productsAppListChanged"},
                           {L"propertyID", L"UpdatesRequestDone"},
                           {L"propertyID", L"NewAppsRequestDone"}}});
}

int64_t localClockMs() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() * 1000;
}

}  // namespace

LobbyAppBLMessageProcessor& LobbyAppBLMessageProcessor::getInstance() {
    static LobbyAppBLMessageProcessor instance;
    return instance;
}

LobbyAppBLMessageProcessor::LobbyAppBLMessageProcessor() : notificationServerURL(kDefaultNotificationServerUrl) {
    // The context is made first so that it is destroyed last: the processor's own thread, which reads the
    // context, has ended by then.
    (void)GlobalContext::getInstance();
}

void LobbyAppBLMessageProcessor::registerHandlers() {
    for (const MessageRoute& route : kMessageRoutes) {
        registerMessageHandler<Processor>(route.name, route.handler);
    }
    for (const PayloadRoute& route : kPayloadRoutes) {
        registerPayloadHandler<Processor>(route.name, route.handler);
    }
}

int32_t LobbyAppBLMessageProcessor::initialize(const std::wstring& startupXml,
                                               const HostCallbacks* hostCallbacks) {
    (void)ProcessMessageManager::initialize(startupXml, hostCallbacks);
    registerHandlers();
    finalized_ = false;
    GlobalContext& context = GlobalContext::getInstance();
    (void)context.initialize(*this);
    context.notificationsManager.setStateListener(this);
    (void)context.localizedStrings.load(dictionaryPath(), *this);
    (void)postToCore(L"RegisterProperties", propertyBindings(appletInstanceID));
    return 1;
}

int32_t LobbyAppBLMessageProcessor::finalize(const std::wstring& /*text*/) {
    if (finalized_.exchange(true)) {
        return 1;
    }
    cancelInvitationCalls();
    (void)sendToCore(L"UnloadApplet", L"<applet appletID=\"LobbyPanel_UI\" appletVersion=\"1.0\"/>");
    (void)resetThreadHandles();
    GlobalContext::getInstance().finalize();
    return 1;
}

HandlerResult LobbyAppBLMessageProcessor::OnUIQuit(const ContainerMessage& message) {
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"LobbyAppBLMessageProcessor::OnUIQuit : %s",
                   message.payload);
    uiQuit = true;
    return HandlerResult::ofStatic(L"0");
}

HandlerResult LobbyAppBLMessageProcessor::proxyCredentialsUpdated(const std::wstring& /*payload*/) {
    // Nothing to do: the credentials are read from the container when a request needs them. The payload may
    // carry them, so it is never logged. The reply text is copied for the host.
    return HandlerResult::ofText(L"Success");
}

AppletAddress LobbyAppBLMessageProcessor::identity() const {
    return {appletID, appletVersion, appletInstanceID};
}

std::wstring LobbyAppBLMessageProcessor::appletFolder() const {
    return appletDIR;
}

const CallbackBlock* LobbyAppBLMessageProcessor::callbacks() const {
    return ProcessMessageManager::callbacks();
}

std::wstring LobbyAppBLMessageProcessor::dictionaryPath() const {
    return appletDIR + L"/resource/Dictionary";
}

std::wstring LobbyAppBLMessageProcessor::sendToApplet(const std::wstring& targetID, const std::wstring& targetVersion,
                                                      const std::wstring& name, const std::wstring& payload,
                                                      Delivery delivery) {
    return delivery == Delivery::OneWay ? postToApplet(targetID, targetVersion, name, payload)
                                        : sendToApplet(targetID, targetVersion, name, payload);
}

std::wstring LobbyAppBLMessageProcessor::sendMessageToUIApplet(const std::wstring& name, const std::wstring& payload) {
    XMLParser parser;
    std::wstring normalised;
    if (!parser.initWithXMLString(payload) || !parser.getXMLString(normalised)) {
        return {};
    }
    return sendSerialisedToUIApplet(name, std::move(normalised));
}

std::wstring LobbyAppBLMessageProcessor::sendSerialisedToUIApplet(const std::wstring& name, std::wstring payload) {
    const bool usesKept = !uiMessageTaken_.exchange(true, std::memory_order_acquire);
    std::optional<ContainerMessage> own;
    ContainerMessage& message = usesKept ? uiMessage_ : own.emplace();
    struct Release {
        LobbyAppBLMessageProcessor& processor;
        const bool usesKept;
        ~Release() {
            if (!usesKept) return;
            std::wstring().swap(processor.uiMessage_.payload);  // a long list is not kept
            processor.uiMessageTaken_.store(false, std::memory_order_release);
        }
    } release{*this, usesKept};
    static const std::wstring type = L"Applet";
    static const AppletAddress uiApplet{kUIApplet, L"1.0", L""};
    refillContainerMessage(message, type, identity(), uiApplet, name, 1);
    message.payload = std::move(payload);  // a long list is not copied again
    return send(message);
}

bool LobbyAppBLMessageProcessor::sendHTMLContentToUI(const std::wstring& content) {
    if (uiQuit) {
        return false;
    }
    XMLParser parser;
    std::wstring messageName;
    std::wstring data;
    if (!parser.initWithXMLString(content) ||
        !parser.stringValueForXQuery(L"//htmlContent/messageName", messageName) || messageName.empty() ||
        !parser.getXMLStringOfNode(parser.getNodeForXQuery(L"//htmlContent/htmlData"), data) || data.empty()) {
        return false;
    }
    (void)sendMessageToUIApplet(messageName, data);
    return true;
}

bool LobbyAppBLMessageProcessor::sendSerialisedHTMLContentToUI(const std::wstring& content) {
    constexpr std::wstring_view head = L"<htmlContent><messageName>";
    constexpr std::wstring_view nameEnd = L"</messageName><htmlData>";
    constexpr std::wstring_view dataEnd = L"</htmlData></htmlContent>";
    constexpr std::wstring_view rootEnd = L"</htmlContent>";
    const std::wstring_view text = content;
    // The name's text is its value unless it holds an escape. A plain scan: the name is short, and a
    // search for either of two characters costs a call per character.
    size_t nameEndAt = head.size();
    while (nameEndAt < text.size() && text[nameEndAt] != L'<' && text[nameEndAt] != L'&') ++nameEndAt;
    if (!text.starts_with(head) || nameEndAt >= text.size() || nameEndAt == head.size() ||
        text.substr(nameEndAt, nameEnd.size()) != nameEnd ||
        text.size() < nameEndAt + nameEnd.size() + dataEnd.size() || !text.ends_with(dataEnd)) {
        return sendHTMLContentToUI(content);
    }
    if (uiQuit) {
        return false;
    }
    const size_t dataAt = nameEndAt + nameEnd.size() - std::wstring_view(L"<htmlData>").size();
    return sendSerialisedHTMLDataToUI(content.substr(head.size(), nameEndAt - head.size()),
                                      content.substr(dataAt, text.size() - rootEnd.size() - dataAt));
}

bool LobbyAppBLMessageProcessor::sendSerialisedHTMLDataToUI(const std::wstring& name, std::wstring htmlData) {
    if (uiQuit) {
        return false;
    }
    (void)sendSerialisedToUIApplet(name, std::move(htmlData));
    return true;
}

void LobbyAppBLMessageProcessor::sendShowHeaderBarToUI(int32_t headerKind, const std::wstring& headerText) {
    (void)sendHTMLContentToUI(xmlRecordText(
        {L"htmlContent",
         {},
         {},
         {{L"messageName", L"ShowHeaderBar"},
          {L"htmlData", {}, {}, {{L"headerText", headerText}, {L"headerColor", std::to_wstring(headerKind)}}}}}));
}

void LobbyAppBLMessageProcessor::GetLocaleForApplet(std::wstring& locale) {
    const std::wstring request = xmlRecordText(
        {L"localize", {}, {}, {{L"appletID", kUIApplet}, {L"appletVersion", L"1.0"}, {L"path", dictionaryPath()}}});
    locale = sendToApplet(L"LocManager_CoreExt", L"1.0", L"GetLocaleForApplet", request);
    if (locale.empty()) {
        locale = kDefaultLocale;
    }
}

void LobbyAppBLMessageProcessor::setServerTimestamp(int64_t timestampMs) {
    std::lock_guard guard(serverTimeLock);
    serverTimestampMs = timestampMs;
    serverTimestampReceivedAtMs = localClockMs();
}

int64_t LobbyAppBLMessageProcessor::currentServerTimeMs() const {
    const int64_t now = localClockMs();
    std::lock_guard guard(serverTimeLock);
    if (serverTimestampReceivedAtMs == 0) {
        return now;
    }
    return serverTimestampMs + (now - serverTimestampReceivedAtMs);
}
