#include "engine/PortfolyJumpUrl.h"

#include "engine/WebPages.h"
#include "host/ContainerRecords.h"
#include "utils/LogSink.h"

bool launchPortfolyJumpUrl(const std::wstring& url) {
    orra::logPanel(orra::LogLevel::Debug, L"LobbyPanel_BL",
                   L"PortfolyNotificationBase::launchPortfolyJumpUrl : URL %s", url);
    JumpURLRequest request;
    request.clientId = L"PortfolyWebSusi1";
    request.redirectURI = url.starts_with(L"http:") ? L"https:" + url.substr(5) : url;
    request.scope = L"openid,QuillonID,gnav";
    request.responseType = L"code";
    return openQIDJumpURLAndHandleErrors(request);
}
