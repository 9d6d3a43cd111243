#include "processor/LobbyAppBLMessageProcessor.h"

#include "host/XmlRecord.h"
#include "utils/LogSink.h"

namespace {

using Processor = LobbyAppBLMessageProcessor;

constexpr wchar_t kComponent[] = L"LobbyAppBLMessageProcessor";

// Handlers that need the sender's identity take the whole message.
struct MessageRoute {
    const wchar_t* name;
    HandlerResult (Processor::*handler)(const ContainerMessage&);
};
constexpr MessageRoute kMessageRoutes[] = {
    {L"OnUIQuit", &Processor::OnUIQuit},
};

// Every other handler takes the payload.
struct PayloadRoute {
    const wchar_t* name;
    HandlerResult (Processor::*handler)(const std::wstring&);
};
constexpr PayloadRoute kPayloadRoutes[] = {
    {L"proxyCredentialsUpdated", &Processor::proxyCredentialsUpdated},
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

}  // namespace

LobbyAppBLMessageProcessor& LobbyAppBLMessageProcessor::getInstance() {
    static LobbyAppBLMessageProcessor instance;
    return instance;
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
    (void)postToCore(L"RegisterProperties", propertyBindings(appletInstanceID));
    return 1;
}

int32_t LobbyAppBLMessageProcessor::finalize(const std::wstring& /*text*/) {
    (void)sendToCore(L"UnloadApplet", L"<applet appletID=\"LobbyPanel_UI\" appletVersion=\"1.0\"/>");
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
