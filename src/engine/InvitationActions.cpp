#include "engine/InvitationActions.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <set>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ContainerQueries.h"
#include "engine/GlobalContext.h"
#include "engine/LockedValue.h"
#include "engine/PanelServices.h"
#include "engine/UrlAllowList.h"
#include "engine/WebPages.h"
#include "host/XmlRecord.h"
#include "utils/HTTPConnector.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace {

constexpr wchar_t kComponent[] = L"InvitationActions";
constexpr wchar_t kAuthorization[] = L"Authorization";
constexpr wchar_t kContentType[] = L"Content-Type";
constexpr int32_t kInvitationTimeoutSeconds = 30;

LockedValue<ReachabilityCheckAddresses>& reachabilitySetting() {
    static LockedValue<ReachabilityCheckAddresses> addresses;
    return addresses;
}

[[nodiscard]] bool sameHeaderName(std::wstring_view left, std::wstring_view right) {
    const HeaderNameLess less;
    return !less(left, right) && !less(right, left);
}

[[nodiscard]] bool startsWithWithoutCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](wchar_t expected, wchar_t actual) {
               return expected == static_cast<wchar_t>(std::towlower(static_cast<wint_t>(actual)));
           });
}

// The request's authorization value, fetched once per call: "Bearer " and the token for an https address on
// the allow-list, none for any other address or when the container has no token.
class AuthorizationValue {
  public:
    explicit AuthorizationValue(const std::wstring& url, std::list<std::wstring> alsoAllowed = {})
        : url_(url), alsoAllowed_(std::move(alsoAllowed)) {}

    [[nodiscard]] const std::optional<std::wstring>& get() {
        if (!fetched_) {
            fetched_ = true;
            value_ = fetch();
        }
        return value_;
    }

  private:
    [[nodiscard]] std::optional<std::wstring> fetch() const {
        GlobalContext& context = GlobalContext::getInstance();
        const std::optional<ParsedUrl> parsed = parseUrl(url_);
        if (!parsed || parsed->scheme != L"https" ||
            (!isURLWhitelisted(url_, context.urlAllowList()) && !isURLWhitelisted(url_, alsoAllowed_))) {
            orra::logPanel(orra::LogLevel::Warn, kComponent,
                           L"Authorization left out: the address is not an allowed https address");
            return std::nullopt;
        }
        std::wstring token;
        if (!context.containerClient || !fetchAccessToken(*context.containerClient, token)) {
            return std::nullopt;
        }
        return L"Bearer " + token;
    }

    const std::wstring& url_;
    const std::list<std::wstring> alsoAllowed_;
    bool fetched_ = false;
    std::optional<std::wstring> value_;
};

// The connectors of the direct calls under way, for a cancel at shutdown.
struct CallsUnderWay {
    std::mutex lock;
    std::set<HTTPConnector*> connectors;  // guarded by lock
};

CallsUnderWay& callsUnderWay() {
    static CallsUnderWay calls;
    return calls;
}

class CallUnderWay {
  public:
    explicit CallUnderWay(HTTPConnector& connector) : connector_(connector) {
        std::lock_guard guard(callsUnderWay().lock);
        callsUnderWay().connectors.insert(&connector_);
    }
    ~CallUnderWay() {
        std::lock_guard guard(callsUnderWay().lock);
        callsUnderWay().connectors.erase(&connector_);
    }
    CallUnderWay(const CallUnderWay&) = delete;
    CallUnderWay& operator=(const CallUnderWay&) = delete;

  private:
    HTTPConnector& connector_;
};

[[nodiscard]] std::wstring runHttpUrlMessage(const std::wstring& notificationId, const ActionRequest& request) {
    AuthorizationValue authorization(request.url);
    std::vector<XmlElementSpec> headers;
    for (const auto& [name, storedValue] : request.headers) {
        std::wstring value = storedValue;
        if (sameHeaderName(name, kAuthorization)) {
            if (!authorization.get()) continue;
            value = *authorization.get();
        }
        headers.push_back({L"header", {}, {}, {{L"name", name}, {L"val", value}}});
    }
    const XmlElementSpec call{L"request",
                              {},
                              {},
                              {{L"notificationID", notificationId},
                               {L"url", request.url},
                               {L"type", request.method},
                               {L"bodyString", request.body},
                               {L"headers", {}, {}, std::move(headers)}}};
    return xmlRecordText({L"htmlContent",
                          {},
                          {},
                          {{L"messageName", L"runHttpUrl"},
                           {L"htmlData", {}, {}, {{L"requests", {}, {}, {call}}}}}});
}

// The probe of the network for the request's scheme; 0 (usable) for a scheme that is neither.
[[nodiscard]] int32_t networkStatusFor(const std::wstring& url) {
    const ReachabilityCheckAddresses addresses = reachabilityCheckAddresses();
    if (startsWithWithoutCase(url, L"https://")) return checkServerReachable(addresses.secure);
    if (startsWithWithoutCase(url, L"http://")) return checkServerReachable(addresses.plain);
    return kHTTPSuccess;
}

void reportNetworkFailure(int32_t status) {
    switch (status) {
        case kJumpNoNetwork:
        case kJumpNetworkFailure:
            queueAlert();
            return;
        case kJumpProxyAuthenticationRequired:
        case kJumpProxyAuthenticationRefused:
            if (ContainerClient* client = GlobalContext::getInstance().containerClient.get()) {
                (void)client->showProxyDialog();
            }
            return;
        default:
            orra::logPanel(orra::LogLevel::Warn, kComponent,
                           L"sendAcceptOrRejectCallToUI::GetNetworkStatus returned error : %d", status);
    }
}

// Host, port and the raw path and query of an http or https address; the fragment stays behind. Empty host
// and path for any other text.
void fillAddress(HTTPRequestData& record, const std::wstring& url) {
    const std::optional<ParsedUrl> parsed = parseUrl(url);
    if (!parsed || (parsed->scheme != L"https" && parsed->scheme != L"http")) return;
    const std::wstring_view rest = std::wstring_view(url).substr(url.find(L"://") + 3);
    const size_t targetStart = std::min(rest.find_first_of(L"/?#"), rest.size());
    std::wstring target(rest.substr(targetStart));
    target.erase(std::min(target.find(L'#'), target.size()));
    if (!target.starts_with(L"/")) target.insert(0, L"/");
    record.server = parsed->scheme + L"://" + parsed->host;
    record.port = static_cast<uint32_t>(parsed->port);
    record.objectName = std::move(target);
}

}  // namespace

void setReachabilityCheckAddresses(ReachabilityCheckAddresses addresses) {
    reachabilitySetting().set(std::move(addresses));
}

ReachabilityCheckAddresses reachabilityCheckAddresses() { return reachabilitySetting().get(); }

bool sendAcceptOrRejectCallToUI(const std::wstring& notificationId, const ActionRequest& request) {
    const std::wstring message = runHttpUrlMessage(notificationId, request);
    if (const int32_t status = networkStatusFor(request.url); status != kHTTPSuccess) {
        reportNetworkFailure(status);
        return false;
    }
    PanelServices* services = GlobalContext::getInstance().services();
    return services != nullptr && !message.empty() && services->sendHTMLContentToUI(message);
}

uint32_t sendInvitationActionViaHttp(const ActionRequest& request, const std::wstring& body,
                                     const std::list<std::wstring>& alsoAllowed) {
    HTTPRequestData record;
    fillAddress(record, request.url);
    record.verb = request.method;
    record.body = body;
    record.timeoutSeconds = kInvitationTimeoutSeconds;

    AuthorizationValue authorization(request.url, alsoAllowed);
    for (const auto& [name, value] : request.headers) {
        if (!sameHeaderName(name, kAuthorization)) {
            record.headers[name] = value;
        } else if (authorization.get()) {
            record.headers[name] = *authorization.get();
        }
    }
    if (record.headers.find(kContentType) == record.headers.end()) {
        record.headers.emplace(kContentType, L"application/xml");
    }

    HTTPConnector connector;
    ProxyCredentials credentials;
    ContainerClient* client = GlobalContext::getInstance().containerClient.get();
    if (client != nullptr && client->getProxyCredentials(credentials)) {
        (void)connector.setProxyCredentials(StringUtils::toUTF8(credentials.user),
                                            StringUtils::toUTF8(credentials.password));
    }
    std::wstring responseBody;
    const CallUnderWay underWay(connector);
    return static_cast<uint32_t>(connector.SendHTTPRequest(record, nullptr, responseBody));
}

void cancelInvitationCalls() {
    std::lock_guard guard(callsUnderWay().lock);
    for (HTTPConnector* connector : callsUnderWay().connectors) connector->cancel();
}
