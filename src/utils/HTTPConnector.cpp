#include "utils/HTTPConnector.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/HttpConnection.h"
#include "platform/HttpErrors.h"
#include "utils/LogSink.h"
#include "utils/ProcessUtils.h"
#include "utils/ProxyDiscovery.h"
#include "utils/StringUtils.h"

namespace {

constexpr std::wstring_view kComponent = L"HTTPConnector";
constexpr const char* kAgentName = "VXR";
constexpr uint32_t kSecurePort = 443;
constexpr uint32_t kPlainPort = 80;
constexpr std::chrono::milliseconds kResolveTimeout{5000};
constexpr std::chrono::milliseconds kConnectTimeout{60000};
constexpr std::chrono::milliseconds kSendTimeout{30000};
constexpr std::chrono::seconds kWaitBeyondTimeout{5};
constexpr size_t kReadChunk = 64 * 1024;

using orra::LogLevel;

template <typename... Args>
void log(LogLevel level, std::wstring_view format, const Args&... args) {
    orra::logUtility(nullptr, level, kComponent, format, args...);
}

// What may stand in a log line for a text that must not appear there.
std::wstring lengthOnly(size_t length) {
    return L"(" + std::to_wstring(length) + L" characters)";
}

struct DefaultHeader {
    const wchar_t* name;
    const wchar_t* value;
};

constexpr DefaultHeader kDefaultHeaders[] = {
    {L"User-Agent", L"Skyloft"},
    {L"Content-Type", L"text/xml; charset=utf-8"},
    {L"Connection", L"close"},
};
constexpr DefaultHeader kAcceptEncodingHeader{L"Accept-Encoding", L"compress, gzip"};

struct AuthScheme {
    uint32_t scheme;
    const wchar_t* name;
};

// In the order of preference.
constexpr AuthScheme kAuthSchemes[] = {
    {platform::kHttpAuthNegotiate, L"WINHTTP_AUTH_SCHEME_NEGOTIATE"},
    {platform::kHttpAuthNtlm, L"WINHTTP_AUTH_SCHEME_NTLM"},
    {platform::kHttpAuthPassport, L"WINHTTP_AUTH_SCHEME_PASSPORT"},
    {platform::kHttpAuthDigest, L"WINHTTP_AUTH_SCHEME_DIGEST"},
    {platform::kHttpAuthBasic, L"WINHTTP_AUTH_SCHEME_BASIC"},
};

// The state of one send, shared by the sending thread and the thread that receives the answer. The
// receiver writes it until it signals `completion` (or sees `abandoned`); the sender reads it after the
// completion event or after joining the receiver.
struct HTTPRequestContext {
    std::string received;  // body bytes
    bool complete = false;
    platform::Event completion{platform::ResetMode::Automatic, platform::InitialState::NotSignalled};
    int32_t statusCode = -1;
    bool credentialsSupplied = false;
    int32_t result = kHTTPSuccess;
    std::atomic<bool> abandoned{false};  // the sender stopped waiting: the receiver ends quietly
};

void reportError(HTTPRequestContext& context, uint32_t error) {
    log(LogLevel::Debug, L"WINHTTP_CALLBACK_STATUS_REQUEST_ERROR...");
    context.result = error == 0 ? kHTTPNetworkFailure : HTTPConnector::mapWinHttpError(error);
    context.completion.set();
}

void reportRequestError(HTTPRequestContext& context, const platform::HttpConnection& connection) {
    log(LogLevel::Debug, L"Inside winHttpStatusCallback...");
    if (connection.error() == platform::kHttpErrorSecureFailure) {
        log(LogLevel::Info, L"windows secure failure: %ld", connection.secureFailureFlags());
    }
    reportError(context, connection.error());
}

// Runs on the call's receiving thread: sends, takes the status, reads the body to its end.
void receiveAnswer(platform::HttpConnection& connection, const platform::HttpRequest& request,
                   HTTPRequestContext& context) {
    const bool sent = connection.send(request);
    if (context.abandoned.load()) return;
    if (!sent) {
        reportRequestError(context, connection);
        return;
    }
    log(LogLevel::Debug, L"Inside winHttpStatusCallback...");
    log(LogLevel::Debug, L"WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE...");
    context.statusCode = connection.statusCode();
    if (context.statusCode == 407) {
        log(LogLevel::Info, L"HTTP Request Status code:407. The proxy requires authentication.");
        context.result =
            context.credentialsSupplied ? kHTTPProxyAuthenticationRefused : kHTTPProxyAuthenticationRequired;
        context.completion.set();
        return;
    }
    log(LogLevel::Info, L"HTTP Request Status code %d.", context.statusCode);
    context.result =
        (context.statusCode >= 400 && context.statusCode <= 599) ? context.statusCode : kHTTPSuccess;
    std::vector<char> chunk(kReadChunk);
    while (true) {
        size_t count = 0;
        const platform::HttpReadResult read = connection.read(chunk, count);
        if (context.abandoned.load()) return;
        if (read == platform::HttpReadResult::Data) {
            if (count > kMaxResponseBodySize - context.received.size()) {
                // A broken or hostile server must not exhaust memory: the answer is failed unread.
                log(LogLevel::Warn, L"Response body exceeds %d bytes", kMaxResponseBodySize);
                context.received.clear();
                reportError(context, platform::kHttpErrorNotEnoughMemory);
                return;
            }
            context.received.append(chunk.data(), count);
        } else if (read == platform::HttpReadResult::End) {
            context.complete = true;
            context.completion.set();
            return;
        } else {
            reportRequestError(context, connection);
            return;
        }
    }
}

// Only a caller that takes the headers gets a gzip body decoded.
bool isGzipEncoded(const HTTPHeaderMap* headers) {
    if (!headers)
        return false;
    const auto encoding = headers->find(L"Content-Encoding");
    return encoding != headers->end() && encoding->second.find(L"gzip") != std::wstring::npos;
}

bool isUsableHost(std::wstring_view host) {
    if (host.empty()) return false;
    for (wchar_t character : host) {
        if (character <= 0x20 || character == 0x7F ||
            std::wstring_view(L"/?#@\\").find(character) != std::wstring_view::npos) {
            return false;
        }
    }
    return true;
}

// The receiving thread and what it uses; stopping it (cancel, then join) ends the transfer at once.
class Exchange {
  public:
    Exchange(platform::HttpClient& client, platform::HttpRequest request, HTTPRequestContext& context)
        : connection_(client), request_(std::move(request)), context_(context) {}
    ~Exchange() { stop(); }

    // False when no thread could be made for it; nothing was sent then.
    [[nodiscard]] bool start() {
        try {
            thread_ = std::thread([this] { receiveAnswer(connection_, request_, context_); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }
    void stop() {
        if (!thread_.joinable()) return;
        connection_.cancel();
        thread_.join();
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    [[nodiscard]] const platform::HttpConnection& connection() const { return connection_; }

  private:
    platform::HttpConnection connection_;
    const platform::HttpRequest request_;
    HTTPRequestContext& context_;
    std::thread thread_;
};

}  // namespace

HTTPConnector::HTTPConnector() = default;
HTTPConnector::~HTTPConnector() = default;

bool HTTPConnector::setProxyCredentials(std::string_view userName, std::string_view password) {
    if (userName.empty()) {
        log(LogLevel::Trace, L"Empty userName while setting proxy credentials for HTTP request");
        return false;
    }
    if (!StringUtils::convertUTF8ToNative(userName, proxyUserName_)) {
        log(LogLevel::Error, L"Failed to convert string to nativestring for proxyuserName");
        return false;
    }
    if (!StringUtils::convertUTF8ToNative(password, proxyPassword_)) {
        log(LogLevel::Error, L"Failed to convert string to nativestring proxyUserPassword");
        return false;
    }
    return true;
}

void HTTPConnector::cancel() {
    std::lock_guard lock(cancelMutex_);
    if (cancelEvent_) {
        cancelEvent_->set();
    } else {
        cancelPending_ = true;
    }
}

void HTTPConnector::keepUnconsumedCancel() {
    if (cancelEvent_ && cancelEvent_->isSet()) cancelPending_ = true;
}

int32_t HTTPConnector::SendHTTPRequest(const HTTPRequestData& request, HTTPHeaderMap* responseHeaders,
                                       std::wstring& responseBody, uint32_t proxyAuthenticationScheme) {
    if (request.server.empty() || request.objectName.empty() || request.verb.empty()) {
        log(LogLevel::Error, L"Invalid arguments to SendHTTPRequest");
        return kHTTPInvalidArguments;
    }
    utilCreateGUIDString(callIdentifier_);
    std::shared_ptr<platform::Event> cancelEvent =
        platform::Event::openNamed(L"CancelPort" + callIdentifier_, platform::ResetMode::Automatic,
                                   platform::InitialState::NotSignalled);
    {
        std::lock_guard lock(cancelMutex_);
        keepUnconsumedCancel();  // an outer call's, when this one answers its proxy's challenge
        if (std::exchange(cancelPending_, false)) cancelEvent->set();
        cancelEvent_ = cancelEvent;
    }
    // The cancel event goes with the call, on every path out of it.
    struct CancelEventRelease {
        HTTPConnector& connector;
        ~CancelEventRelease() {
            std::lock_guard lock(connector.cancelMutex_);
            connector.keepUnconsumedCancel();
            connector.cancelEvent_.reset();
        }
    } cancelEventRelease{*this};
    responseBody.clear();

    std::string server;
    if (!StringUtils::convertNativeToUTF8(request.server, server)) {
        log(LogLevel::Error, L"Failed in multibyte to wide conversion, in HttpSend");
        return kHTTPLocalStepFailed;
    }
    std::string body;
    if (!StringUtils::convertNativeToUTF8(request.body, body)) body.clear();

    std::wstring proxyText;
    GetIEProxyInfo(&proxyText, server, nullptr);

    const bool impersonating = changeThreadContextToExplorerContext(nullptr);
    platform::HttpClientOptions options;
    options.userAgent = kAgentName;
    if (request.sameOriginRedirectsOnly) options.redirects = platform::HttpRedirects::SameOrigin;
    if (!proxyText.empty()) options.proxy = {platform::HttpProxyMode::Named, StringUtils::toUTF8(proxyText)};
    platform::HttpClient client(options);
    if (impersonating) revertThreadContextToProcessContext(nullptr);
    if (!client.valid()) {
        log(LogLevel::Error, L"Failed to open a WinHttp session, in HttpSend");
        return kHTTPLocalStepFailed;
    }

    // TLS follows the scheme, never the port: a server named with "http://" is plain, any other (with
    // "https://" or none) speaks TLS. Port 0 is the scheme's own.
    std::wstring_view host = request.server;
    bool secure = true;
    if (host.starts_with(L"https://")) {
        host.remove_prefix(8);
    } else if (host.starts_with(L"http://")) {
        host.remove_prefix(7);
        secure = false;
    }
    const uint32_t port = request.port != 0 ? request.port : secure ? kSecurePort : kPlainPort;
    if (!isUsableHost(host)) {
        log(LogLevel::Error, L"Failed to connect to server, in HttpSend");
        return kHTTPLocalStepFailed;
    }

    platform::HttpRequest transport;
    transport.method = StringUtils::toUTF8(request.verb);
    transport.url = std::string(secure ? "https://" : "http://") + StringUtils::toUTF8(host) +
                    ":" + std::to_string(port) + (request.objectName.starts_with(L"/") ? "" : "/") +
                    StringUtils::toUTF8(request.objectName);
    if (request.timeoutSeconds > 0) {
        transport.timeouts = platform::HttpTimeouts{kResolveTimeout + kConnectTimeout, kSendTimeout,
                                                    std::chrono::seconds(request.timeoutSeconds)};
    }
    addDefaultRequestHeaders(transport.headers, request);
    // A GET or HEAD request carries no body.
    if (request.verb != L"GET" && request.verb != L"HEAD") transport.body = body;
    transport.collectCertificates = request.collectRootCACertCN && responseHeaders && secure;

    HTTPRequestContext context;
    if (!proxyUserName_.empty() && proxyAuthenticationScheme != 0) {
        log(LogLevel::Info, L"Using user name and password provided for proxy authentication.");
        if ((proxyAuthenticationScheme & platform::kHttpProxyAuthSchemesAnswered) !=
            proxyAuthenticationScheme) {
            log(LogLevel::Error, L"Failed in setting proxycredentials in HttpSend error:%d",
                platform::kHttpErrorInvalidOption);
            return kHTTPLocalStepFailed;
        }
        transport.proxyCredentials = {StringUtils::toUTF8(proxyUserName_),
                                      StringUtils::toUTF8(proxyPassword_), proxyAuthenticationScheme};
        context.credentialsSupplied = true;
    }
    // The user's own login is never offered to a server or proxy on its own initiative.

    // A call cancelled before it sends leaves the server untouched.
    Exchange exchange(client, std::move(transport), context);
    if (!cancelEvent->isSet() && !exchange.start()) {
        log(LogLevel::Error, L"Failed in making http request, in HttpSend");
        return kHTTPLocalStepFailed;
    }
    const auto waitBound = std::max(std::chrono::milliseconds(0),
                                    std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::seconds(request.timeoutSeconds) + kWaitBeyondTimeout));
    const std::array<platform::Event*, 2> events{&context.completion, cancelEvent.get()};
    const std::optional<size_t> signalled = platform::Event::waitAny(events, waitBound);
    const bool completed = signalled == 0u;
    if (completed) {
        exchange.join();
    } else {
        // The sender gives the transfer up: it is aborted and its thread joined before anything is read.
        context.abandoned.store(true);
        exchange.stop();
    }

    if (completed && context.result == kHTTPProxyAuthenticationRequired && !proxyUserName_.empty()) {
        log(LogLevel::Info, L"Using user name and password provided for proxy authentication.");
        if (!exchange.connection().headers().contains("Proxy-Authenticate")) {
            log(LogLevel::Error, L"Error occured while fetching proxy authentication type %d",
                platform::kHttpErrorHeaderNotFound);
            return kHTTPLocalStepFailed;
        }
        // Only a scheme that carries the supplied credentials; the user's own login is never offered.
        const uint32_t scheme = chooseAuthScheme(exchange.connection().offeredProxyAuthSchemes() &
                                                 platform::kHttpProxyAuthSchemesAnswered);
        if (scheme != 0) {
            log(LogLevel::Info, L"Proxy Authentication type: %s", authSchemeName(scheme));
            return SendHTTPRequest(request, responseHeaders, responseBody, scheme);
        }
    }

    int32_t result = context.result;
    log(LogLevel::Info, L"The http request returned HTTP_Status:%d HttpCommunicator error:%d ",
        context.statusCode, result);
    if (!completed) {
        result = signalled.has_value() ? kHTTPCancelled : kHTTPTimedOut;
        log(LogLevel::Debug, L"Send timed out - So callback will free the memory");
    }

    const std::string& rawHeaders = exchange.connection().rawHeaders();
    if (rawHeaders.empty()) {
        log(LogLevel::Warn, L"Failed in quering WinHttpHeaders error:%d", platform::kHttpErrorHeaderNotFound);
    } else if (responseHeaders) {
        const std::wstring headerText = StringUtils::fromUTF8(rawHeaders);
        log(LogLevel::Trace, L"Response header received from the http request %s",
            lengthOnly(headerText.size()));
        createWinHttpResponseHeader(responseHeaders, headerText);
    }

    // After a cancel or a time-out the body stays empty, even when the answer completed meanwhile. The
    // bytes go as soon as they are text, so that the body is held once.
    if (completed && context.complete) {
        const bool gzipped = isGzipEncoded(responseHeaders);
        if (!gzipped || !StringUtils::decodeGzipText(context.received, responseBody)) {
            if (gzipped)
                log(LogLevel::Warn, L"Some error occured in unzip");
            if (!context.received.empty())
                responseBody = StringUtils::fromUTF8(context.received);
        }
        std::string().swap(context.received);
        if (!responseBody.empty())
            log(LogLevel::Debug, L"Response Message - \n %s", lengthOnly(responseBody.size()));
    }

    if (result == kHTTPSuccess && request.collectRootCACertCN && responseHeaders && secure) {
        if (const std::optional<std::string> root = exchange.connection().rootCertificateName()) {
            responseHeaders->emplace(L"rootCACertCN", StringUtils::fromUTF8(*root));
        }
    }
    return result;
}

void HTTPConnector::createWinHttpResponseHeader(HTTPHeaderMap* map, const std::wstring& rawHeaders) {
    if (!map || rawHeaders.empty()) {
        log(LogLevel::Warn, L"invalid arguments to createWinHttpResponseHeader");
        return;
    }
    std::vector<std::wstring> lines;
    StringUtils::split(lines, rawHeaders, L"\r\n");
    for (const std::wstring& line : lines) {
        const size_t colon = line.find(L':');
        if (colon == std::wstring::npos) continue;
        map->emplace(line.substr(0, colon), line.substr(colon + 1));  // an existing name keeps its value
    }
}

void HTTPConnector::addDefaultRequestHeaders(platform::HttpHeaderList& requestHeaders,
                                             const HTTPRequestData& request) {
    for (const DefaultHeader& header : kDefaultHeaders) {
        if (!request.headers.contains(header.name))
            addRequestHeader(requestHeaders, header.name, header.value);
    }
    if (request.acceptEncoding && !request.headers.contains(kAcceptEncodingHeader.name)) {
        addRequestHeader(requestHeaders, kAcceptEncodingHeader.name, kAcceptEncodingHeader.value);
    }
    for (const auto& [name, value] : request.headers) addRequestHeader(requestHeaders, name, value);
}

void HTTPConnector::addRequestHeader(platform::HttpHeaderList& requestHeaders, std::wstring_view name,
                                     std::wstring_view value) {
    requestHeaders.set(StringUtils::toUTF8(name), StringUtils::toUTF8(value));
}

uint32_t HTTPConnector::chooseAuthScheme(uint32_t supportedSchemes) {
    for (const AuthScheme& scheme : kAuthSchemes) {
        if (supportedSchemes & scheme.scheme) return scheme.scheme;
    }
    return 0;
}

std::wstring HTTPConnector::authSchemeName(uint32_t scheme) {
    for (const AuthScheme& known : kAuthSchemes) {
        if (known.scheme == scheme) return known.name;
    }
    return L"No Auth scheme is selected";
}

int32_t HTTPConnector::mapWinHttpError(uint32_t error) {
    switch (error) {
        case platform::kHttpErrorNone:
            return kHTTPSuccess;
        case platform::kHttpErrorTimeout:
            return kHTTPTimedOut;
        case platform::kHttpErrorInvalidUrl:
            return kHTTPInvalidURL;
        case platform::kHttpErrorNameNotResolved:
            return kHTTPNameNotResolved;
        case platform::kHttpErrorSecureFailure:
            return kHTTPSecureChannelFailure;
        case platform::kHttpErrorNotEnoughMemory:
            return kHTTPOutOfMemory;
        default:
            break;
    }
    if (error >= platform::kHttpErrorFirstNetwork && error <= platform::kHttpErrorLastNetwork) {
        return kHTTPNetworkFailure;
    }
    return kHTTPSystemError;
}
