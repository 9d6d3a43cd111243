/*
 * Turns typed requests into container messages and reads meaning out of the text replies. Every
 * named request goes through the virtual sendRequest, which addresses a message from the fixed
 * route and hands it to the host, so an override there affects them all. The yes/no requests share
 * isTrueReply; the others read a number, XML or plain text from the reply.
 */
#include "host/ContainerClient.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include "host/ContainerMessage.h"
#include "host/HostSend.h"
#include "utils/XMLParser.h"

namespace {

constexpr uint8_t kSynchronous = 0;
constexpr uint8_t kAsynchronous = 1;
constexpr wchar_t kContainerPayload[] = L"<container/>";

}  // namespace

ContainerClient::ContainerClient(ContainerMessageRoute route, const CallbackBlock* callbacks,
                                 bool fillReceiver)
    : route_(std::move(route)), callbacks_(callbacks), fillReceiver_(fillReceiver) {}

// The target instance is left empty, as the route names only the target's id and version. flagC is
// set afterwards because makeContainerMessage gives it a new message's value.
std::wstring ContainerClient::sendRequest(const std::wstring& name, const std::wstring& payload,
                                          uint8_t isAsync, uint8_t flagC) {
    ContainerMessage message =
        makeContainerMessage(route_.messageType.empty() ? L"Applet" : route_.messageType,
                             {route_.sourceID, route_.sourceVersion, route_.sourceInstanceID},
                             {route_.targetID, route_.targetVersion, {}}, name, payload, isAsync);
    message.flagC = flagC;
    return sendThroughHost(callbacks_, message);
}

bool ContainerClient::isTrueReply(const std::wstring& name, const std::wstring& payload, uint8_t isAsync) {
    return sendRequest(name, payload, isAsync, 0) == L"true";
}

bool ContainerClient::showProxyDialog() {
    return isTrueReply(L"ShowProxyDialog", kContainerPayload, kAsynchronous);
}

bool ContainerClient::sendUpdateDock(const Dock& dock) {
    return isTrueReply(L"UpdateDock", recordPayload(dock), kAsynchronous);
}

bool ContainerClient::changeNotificationIcon(const NotificationIconData& icon) {
    return isTrueReply(L"ChangeNotificationIcon", recordPayload(icon), kAsynchronous);
}

bool ContainerClient::showAlert(AlertData& alert) {
    // Overwrites whatever receiver the caller put in the alert; without the flag the caller's own
    // value stays.
    if (fillReceiver_) {
        alert.receiver = {route_.sourceID, route_.sourceVersion, route_.sourceInstanceID};
    }
    return isTrueReply(L"ShowAlert", recordPayload(alert), kSynchronous);
}

int32_t ContainerClient::openQIDJumpURL(const JumpURLRequest& request) {
    const std::wstring reply = sendRequest(L"OpenQIDJumpURL", recordPayload(request), kSynchronous, 0);
    // Decimal only: a reply such as "0x10" starts with the number 0.
    const long long value = std::wcstoll(reply.c_str(), nullptr, 10);
    // Clamped before narrowing: a reply of 3000000000 gives 2147483647, where a bare cast would
    // turn it negative.
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

bool ContainerClient::getUserProfileXml(std::wstring& profileXml) {
    // Assigned before the test, so an empty reply wipes the caller's earlier text, unlike
    // getConfigParams.
    profileXml = sendRequest(L"GetUserProfileXml", L"", kSynchronous, 0);
    return !profileXml.empty();
}

bool ContainerClient::getProxyCredentials(ProxyCredentials& credentials) {
    const std::wstring reply = sendRequest(L"GetProxyCredentials", kContainerPayload, kSynchronous, 0);
    if (reply.empty()) {
        return false;
    }
    XMLParser parser;
    if (!parser.initWithXMLString(reply)) {
        return false;
    }
    (void)parser.stringValueForXQuery(L"/proxy-preferences/proxy-user", credentials.user);
    (void)parser.stringValueForXQuery(L"/proxy-preferences/proxy-password", credentials.password);
    // The results of the two lookups are ignored, so a caller that must notice a missing user or
    // password has to pass in empty fields.
    return true;
}

bool ContainerClient::getConfigParams(const std::wstring& payload, std::wstring& reply) {
    std::wstring answer = sendRequest(L"GetConfigParams", payload, kSynchronous, 0);
    if (answer.empty()) {
        return false;
    }
    reply = std::move(answer);
    return true;
}
