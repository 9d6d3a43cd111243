#include "host/ProcessMessageManager.h"

#include "host/HostSend.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"ProcessMessageManager";

std::wstring textAt(XMLParser& parser, const wchar_t* query) {
    std::wstring value;
    if (!parser.stringValueForXQuery(query, value)) {
        value.clear();
    }
    return value;
}

std::wstring entryOf(const XMLStringMap& map, const wchar_t* key) {
    const auto found = map.find(key);
    return found == map.end() ? std::wstring() : found->second;
}

}  // namespace

HandlerTable<PayloadHandler>& ProcessMessageManager::payloadHandlers() {
    static HandlerTable<PayloadHandler> table;
    return table;
}

HandlerTable<MessageHandler>& ProcessMessageManager::messageHandlers() {
    static HandlerTable<MessageHandler> table;
    return table;
}

ProcessorRegistry& ProcessMessageManager::processorRegistry() {
    static ProcessorRegistry registry;
    return registry;
}

int32_t ProcessMessageManager::initialize(const std::wstring& startupXml,
                                          const HostCallbacks* hostCallbacks) {
    if (hostCallbacks != nullptr) {
        callbackBlock_ = {hostCallbacks->send, hostCallbacks->log, hostCallbacks->third,
                          hostCallbacks->fourth};
    }
    orra::setUtilitySink(hostCallbacks != nullptr ? hostCallbacks->log : nullptr, nullptr);

    XMLParser parser;
    if (parser.initWithXMLString(startupXml)) {
        appletID = textAt(parser, L"//CommandLineArguments/appletID");
        appletVersion = textAt(parser, L"//CommandLineArguments/appletVersion");
        appletInstanceID = textAt(parser, L"//CommandLineArguments/appletInstanceID");
        appletDIR = textAt(parser, L"//CommandLineArguments/appletDIR");
        isHighDPI = textAt(parser, L"//CommandLineArguments/isHighDPI") == L"1";
    }
    return 1;
}

int32_t ProcessMessageManager::finalize(const std::wstring& /*text*/) {
    ProcessorRegistry& registry = processorRegistry();
    for (auto& [instanceID, processor] : registry) {
        processor.reset();
    }
    registry.clear();
    return 0;
}

bool ProcessMessageManager::dispatch(const std::wstring& name, const std::wstring& payload,
                                     HandlerResult& result, const ContainerMessage& message) {
    const auto& payloadTable = payloadHandlers();
    if (const auto found = payloadTable.find(name); found != payloadTable.end()) {
        ProcessMessageManager* runsOn = found->second.target ? found->second.target : this;
        result = (runsOn->*found->second.handler)(payload);
        return true;
    }
    const auto& messageTable = messageHandlers();
    if (const auto found = messageTable.find(name);
        found != messageTable.end() && found->second.target == nullptr) {
        result = (this->*found->second.handler)(message);
        return true;
    }
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"WARN: %s message is not defined", name);
    return false;
}

const CallbackBlock* ProcessMessageManager::callbacks() const {
    return &callbackBlock_;
}

std::wstring ProcessMessageManager::send(ContainerMessage& message) {
    if (message.sourceID.empty())
        message.sourceID = appletID;
    if (message.sourceVersion.empty())
        message.sourceVersion = appletVersion;
    if (message.sourceInstanceID.empty())
        message.sourceInstanceID = appletInstanceID;
    return sendThroughHost(&callbackBlock_, message);
}

std::wstring ProcessMessageManager::sendBuilt(const wchar_t* type, const std::wstring& targetID,
                                              const std::wstring& targetVersion, const std::wstring& name,
                                              const std::wstring& payload, uint8_t isAsync) {
    ContainerMessage message =
        makeContainerMessage(type, {}, {targetID, targetVersion, {}}, name, payload, isAsync);
    return send(message);
}

std::wstring ProcessMessageManager::sendToCore(const std::wstring& name, const std::wstring& payload) {
    return sendBuilt(L"Core", {}, {}, name, payload, 0);
}

std::wstring ProcessMessageManager::postToCore(const std::wstring& name, const std::wstring& payload) {
    return sendBuilt(L"Core", {}, {}, name, payload, 1);
}

std::wstring ProcessMessageManager::sendToContainer(const std::wstring& name, const std::wstring& payload) {
    return sendBuilt(L"Container", {}, {}, name, payload, 0);
}

std::wstring ProcessMessageManager::postToContainer(const std::wstring& name, const std::wstring& payload) {
    return sendBuilt(L"Container", {}, {}, name, payload, 1);
}

std::wstring ProcessMessageManager::sendToApplet(const std::wstring& targetID,
                                                 const std::wstring& targetVersion, const std::wstring& name,
                                                 const std::wstring& payload) {
    return sendBuilt(L"Applet", targetID, targetVersion, name, payload, 0);
}

std::wstring ProcessMessageManager::postToApplet(const std::wstring& targetID,
                                                 const std::wstring& targetVersion, const std::wstring& name,
                                                 const std::wstring& payload) {
    return sendBuilt(L"Applet", targetID, targetVersion, name, payload, 1);
}

std::wstring ProcessMessageManager::sendToRelatedApplet(const std::wstring& name, const std::wstring& payload,
                                                        uint8_t isAsync) {
    ContainerMessage message;
    message.type = L"Applet";
    message.name = name;
    message.payload = payload;
    message.isAsync = isAsync;
    return forwardToRelatedApplet(message);
}

std::wstring ProcessMessageManager::forwardToRelatedApplet(const ContainerMessage& message) {
    if (relative_name.empty()) {
        const std::wstring relation = sendToCore(L"GetAppletRelation", L"");
        XMLParser parser;
        XMLElement root;
        if (parser.initWithXMLString(relation) && parser.getRootNode(root)) {
            const XMLStringMap entries = parser.getMapFromNode(root);
            relative_name = entryOf(entries, L"relative_name");
            relative_version = entryOf(entries, L"relative_version");
        }
    }
    ContainerMessage copy(message);
    copy.targetID = relative_name;
    copy.targetVersion = relative_version;
    return send(copy);
}
