/*
 * Gathers what a click asks for while the notifications manager is locked, and carries it out once
 * the lock is gone. actOnClick gives the caller's decision an empty step list and queues perform
 * for the unlock if anything was added; actOnPanelLink builds on it for clicks on one link.
 * perform then walks the list: pages go through openCheckedPage, which tests the address before
 * choosing the browser or the sign-in jump, while events and tab switches are handed straight on.
 */
#include "notifications/apps/ClickActions.h"

#include <optional>

#include "engine/AnalyticsEvents.h"
#include "engine/GlobalContext.h"
#include "engine/UrlAllowList.h"
#include "engine/WebPages.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "utils/LogSink.h"
#include "utils/ProcessUtils.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

// Merges several lambdas into one callable, so std::visit picks the overload by the step's type. A
// new step type in the variant needs its own lambda in perform.
template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

// An address that cannot be parsed is refused first. An http page with JumpWithCode goes on to the
// allow-list, while the same page with JumpWithToken is refused before the list is asked.
bool isPagePermitted(const PageToOpen& page) {
    const std::optional<ParsedUrl> parsed = parseUrl(page.url);
    if (!parsed) return false;
    const bool secure = parsed->scheme == L"https";
    if (!secure && (parsed->scheme != L"http" || page.route == PageRoute::JumpWithToken)) return false;
    return isURLWhitelisted(page.url, GlobalContext::getInstance().urlAllowList());
}

void performTabSwitch(const TabSwitch& tab) {
    GlobalContext& context = GlobalContext::getInstance();
    // Set before the switch, so the mark is already there while switchToPanel runs.
    if (tab.markedByNotification) context.tabSwitchedByNotification = true;
    (void)LobbyAppBLMessageProcessor::switchToPanel(
        std::wstring(L"<data><TabId>") + tab.tabId + L"</TabId></data>", true);
    if (context.panelSwitchTracking && LobbyAppBLMessageProcessor::getInstance().uiQuit)
        context.tabSwitchCode = tab.returnTabIndex;
}

}  // namespace

void ClickActions::perform() {
    // A refused page does not stop the steps behind it, as openCheckedPage's result is dropped.
    for (auto& step : steps_) {
        std::visit(Overloaded{[](const PageToOpen& page) { (void)openCheckedPage(page); },
                              [](AnalyticsEventData& event) { sendAnalyticsEvent(event); },
                              [](const TabSwitch& tab) { performTabSwitch(tab); }},
                   step);
    }
    // Emptied so that a second perform repeats nothing.
    steps_.clear();
}

bool actOnClick(const std::function<bool(ClickActions&)>& decide) {
    // Shared with the queued callback, which can outlive this call when the thread already held
    // the lock.
    auto actions = std::make_shared<ClickActions>();
    bool result = false;
    {
        NotificationsManager::Access locked = GlobalContext::getInstance().notificationsManager.access();
        result = decide(*actions);
        // Runs once the thread's outermost hold of the lock ends, also when a caller already held it.
        if (!actions->empty()) locked.afterUnlock([actions] { actions->perform(); });
    }
    return result;
}

bool actOnPanelLink(const std::wstring& message, const wchar_t* linkIndex,
                    const std::function<std::wstring()>& page,
                    const std::function<AnalyticsEventData()>& event) {
    XMLParser parser;
    std::wstring itemIndex;
    if (!parser.initWithXMLString(message) ||
        !parser.stringValueForXQuery(L"//actionMessage/itemIndex", itemIndex))
        return false;
    return actOnClick([&](ClickActions& actions) {
        // Another item counts as handled: the result is true and no step is added.
        if (itemIndex != linkIndex) return true;
        std::wstring url = page();
        if (url.empty()) return true;
        actions.openPage(std::move(url), PageRoute::JumpWithCode);
        // Built here under the lock, like the page address, and sent later even if the page is
        // then refused.
        actions.postEvent(event());
        return true;
    });
}

bool openCheckedPage(const PageToOpen& page) {
    if (!isPagePermitted(page)) {
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"URL not whitelisted. Cancelling url launch : %s",
                       page.url);
        return false;
    }
    if (page.route == PageRoute::Browser) return openURLInDefaultBrowser(page.url);
    return openQIDJumpURLAndHandleErrors(
        skyloftJumpRequest(page.url, page.route == PageRoute::JumpWithToken ? L"token" : L"code"));
}

JumpURLRequest skyloftJumpRequest(const std::wstring& url, const wchar_t* responseType) {
    JumpURLRequest request;
    request.clientId = L"SkyloftWeb1";
    request.redirectURI = url;
    request.scope =
        L"openid,skyloft,read_organizations,additional_info.screen_name,additional_info.secondary_email";
    request.responseType = responseType;
    GlobalContext& context = GlobalContext::getInstance();
    ProxyCredentials credentials;
    // Without a container, or when it gives no credentials, the proxy fields keep their initial
    // values.
    if (context.containerClient && context.containerClient->getProxyCredentials(credentials)) {
        request.proxyUserName = credentials.user;
        request.proxyPassword = credentials.password;
    }
    return request;
}

AnalyticsEventData analyticsEvent(const wchar_t* code,
                                  std::initializer_list<std::pair<const wchar_t*, std::wstring>> params) {
    AnalyticsEventData event;
    event.eventCode = code;
    for (const auto& [name, value] : params) (void)event.addParam(name, value.c_str());
    return event;
}
