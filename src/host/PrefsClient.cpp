#include "host/PrefsClient.h"

#include <optional>

#include "host/ContainerMessage.h"
#include "host/HostSend.h"
#include "host/XmlRecord.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kNamespaceQuery[] = L"//K5Config/config/namespace";
constexpr wchar_t kLinkQuery[] = L"//K5Config/redirections/hostRedirections/link";

XmlElementSpec prefsRequest(std::initializer_list<XmlElementSpec> fields) {
    return {L"k5prefs", {}, {}, fields};
}

std::optional<std::wstring> attributeOf(const XMLStringMap& attributes, const wchar_t* name) {
    const auto found = attributes.find(name);
    if (found == attributes.end())
        return std::nullopt;
    return found->second;
}

}  // namespace

PrefsClient::PrefsClient(const CallbackBlock* callbacks, PrefsClientRoute route)
    : callbacks_(callbacks), route_(std::move(route)) {}

void PrefsClient::sendPrefsRequest(const std::wstring& name, const std::wstring& payload,
                                   std::wstring& reply) {
    ContainerMessage message =
        makeContainerMessage(L"Applet", {route_.sourceID, route_.sourceVersion, route_.sourceInstanceID},
                             {route_.targetID, route_.targetVersion, {}}, name, payload, 0);
    reply = sendThroughHost(callbacks_, message);
}

bool PrefsClient::getPrefValue(const std::wstring& key, const std::wstring& defaultValue,
                               std::wstring& value) {
    std::wstring payload;
    if (!writeXmlRecord(prefsRequest({{L"appID", route_.appID},
                                      {L"key", key},
                                      {L"default", defaultValue},
                                      {L"encrypted", booleanText(route_.encrypted)}}),
                        payload)) {
        return false;
    }
    sendPrefsRequest(L"GetValue", payload, value);
    return true;
}

bool PrefsClient::setPrefValue(const std::wstring& key, const std::wstring& value) {
    std::wstring payload;
    if (!writeXmlRecord(prefsRequest({{L"appID", route_.appID},
                                      {L"key", key},
                                      {L"value", value},
                                      {L"encrypted", booleanText(route_.encrypted)},
                                      {L"persist", L"true"}}),
                        payload)) {
        return false;
    }
    std::wstring reply;
    sendPrefsRequest(L"SetValue", payload, reply);
    return reply == L"Success";
}

bool PrefsClient::getLocalConfigXmlPath(std::wstring& reply) {
    std::wstring payload;
    if (!writeXmlRecord(prefsRequest({{L"appID", route_.appID}}), payload)) {
        return false;
    }
    sendPrefsRequest(L"GetLocalConfigXmlPath", payload, reply);
    return true;
}

bool PrefsClient::loadLocalConfig() {
    std::wstring reply;
    if (!getLocalConfigXmlPath(reply)) {
        return false;
    }
    XMLParser answer;
    std::wstring path;
    if (!answer.initWithXMLString(reply) || !answer.stringValueForXQuery(L"//output", path) || path.empty()) {
        return false;
    }
    XMLParser configuration;
    if (!configuration.initWithXMLPath(path)) {
        return false;
    }
    loadNamespaces(configuration);
    loadRedirections(configuration);
    return true;
}

void PrefsClient::loadNamespaces(XMLParser& parser) {
    int32_t count = 0;
    const XMLNodeList namespaceNodes = parser.getNodeListForXQuery(kNamespaceQuery, &count);
    for (int32_t index = 0; index < count; ++index) {
        const XMLElement namespaceNode = parser.getNodeAtIndexFromNodeList(namespaceNodes, index);
        const std::optional<std::wstring> name =
            attributeOf(parser.getAttrsMapOfNode(namespaceNode), L"name");
        if (!name)
            continue;

        int32_t childCount = 0;
        const XMLNodeList children = parser.getChildNodeList(namespaceNode, &childCount);
        if (childCount <= 0)
            continue;
        Settings& settings = namespaces_[*name];
        for (int32_t childIndex = 0; childIndex < childCount; ++childIndex) {
            const XMLElement child = parser.getNodeAtIndexFromNodeList(children, childIndex);
            std::wstring content;
            if (!parser.getNodeXMLString(child, content) || content.empty())
                continue;
            // A setting without a name is kept under the empty key.
            settings.emplace(attributeOf(parser.getAttrsMapOfNode(child), L"name").value_or(L""), content);
        }
    }
}

void PrefsClient::loadRedirections(XMLParser& parser) {
    // Each link's own children, in one pass: a position query would pair links across several
    // hostRedirections elements, and cost a search of the document per link.
    int32_t count = 0;
    const XMLNodeList links = parser.getNodeListForXQuery(kLinkQuery, &count);
    for (int32_t index = 0; index < count; ++index) {
        const XMLStringMap fields = parser.getMapFromNode(links.item(index));
        const auto from = fields.find(L"from");
        const auto to = fields.find(L"to");
        if (from != fields.end() && to != fields.end())
            hostRedirections_.emplace(from->second, to->second);
    }
}

bool PrefsClient::isFeatureEnabled(const PreferenceKeyTable& table,
                                   const std::wstring& notificationNamespace) {
    const auto found = table.find(notificationNamespace);
    if (found == table.end()) {
        return false;
    }
    std::wstring value;
    return getPrefValue(found->second, L"1", value) && value == L"1";
}
