#include "engine/PortfolyJumpUrl.h"

#include <optional>

#include "engine/UrlAllowList.h"
#include "engine/WebPages.h"
#include "host/ContainerRecords.h"
#include "utils/LogSink.h"

namespace {

// The page to open: an http address goes over https, whatever the case of its scheme; none for any
// address that is not http or https.
std::optional<std::wstring> jumpTarget(const std::wstring& url) {
    const std::optional<ParsedUrl> parsed = parseUrl(url);
    if (!parsed) return std::nullopt;
    if (parsed->scheme == L"https") return url;
    if (parsed->scheme == L"http") return L"https:" + url.substr(5);
    return std::nullopt;
}

}  // namespace

bool launchPortfolyJumpUrl(const std::wstring& url) {
    orra::logPanel(orra::LogLevel::Debug, L"LobbyPanel_BL",
                   L"PortfolyNotificationBase::launchPortfolyJumpUrl : URL %s", url);
    const std::optional<std::wstring> target = jumpTarget(url);
    if (!target) return false;
    JumpURLRequest request;
    request.clientId = L"PortfolyWebSusi1";
    request.redirectURI = *target;
    request.scope = L"openid,QuillonID,gnav";
    request.responseType = L"code";
    return openQIDJumpURLAndHandleErrors(request);
}
