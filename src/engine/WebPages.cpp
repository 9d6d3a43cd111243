#include "engine/WebPages.h"

#include <optional>

#include "engine/GlobalContext.h"
#include "engine/UrlAllowList.h"
#include "utils/HTTPConnector.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace {

constexpr wchar_t kComponent[] = L"WebPages";
constexpr int32_t kProbeTimeoutSeconds = 30;

}  // namespace

bool openQIDJumpURLAndHandleErrors(const JumpURLRequest& request) {
    GlobalContext& context = GlobalContext::getInstance();
    const std::optional<ParsedUrl> target = parseUrl(request.redirectURI);
    if (!target || (target->scheme != L"https" && target->scheme != L"http") ||
        !isURLWhitelisted(request.redirectURI, context.urlAllowList())) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"URL not whitelisted, not opened");
        return false;
    }
    if (!context.containerClient) {
        return false;
    }
    switch (context.containerClient->openQIDJumpURL(request)) {
        case kJumpNoNetwork:
        case kJumpNetworkFailure:
            queueAlert();
            return false;
        case kJumpProxyAuthenticationRequired:
        case kJumpProxyAuthenticationRefused:
            (void)context.containerClient->showProxyDialog();
            return false;
        default:
            return true;
    }
}

void queueAlert() {
    GlobalContext& context = GlobalContext::getInstance();
    if (!context.containerClient) {
        return;
    }
    AlertData alert;
    alert.visibilityState = 3;
    alert.showIcon = true;
    alert.iconType = 0;
    alert.isModal = true;
    (void)context.containerClient->showAlert(alert);
}

int32_t checkServerReachable(const std::wstring& url) {
    HTTPRequestData request;
    if (const std::optional<ParsedUrl> parsed = parseUrl(url)) {
        request.server = parsed->scheme + L"://" + parsed->host;
        request.port = static_cast<uint32_t>(parsed->port);
        request.objectName = parsed->path;
    }
    request.verb = L"GET";
    request.timeoutSeconds = kProbeTimeoutSeconds;

    HTTPConnector connector;
    GlobalContext& context = GlobalContext::getInstance();
    ProxyCredentials credentials;
    if (context.containerClient && context.containerClient->getProxyCredentials(credentials)) {
        (void)connector.setProxyCredentials(StringUtils::toUTF8(credentials.user),
                                            StringUtils::toUTF8(credentials.password));
    }
    std::wstring body;
    return connector.SendHTTPRequest(request, nullptr, body);
}
