#include "platform/HttpConnection.h"

#include <curl/curl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <type_traits>
#include <vector>

#include "platform/CertificateNames.h"
#include "platform/HttpClientShared.h"
#include "platform/HttpErrors.h"
#include "platform/ProxyEnvironment.h"

namespace platform {
namespace {

static_assert(std::is_same_v<curl_off_t, int64_t>, "the progress callback's declaration uses int64_t");

using Clock = std::chrono::steady_clock;

// How much body the layer takes in while no read waits (as with the head) before it pauses the transfer;
// a small answer still completes within its send.
constexpr size_t kBufferedAhead = 64 * 1024;
// Upper bound of one wait for socket activity when no time-out is closer; a wait ends early on activity.
constexpr std::chrono::milliseconds kLongestWait{1000};
constexpr long kMaximumRedirects = 10;
// libcurl's receive buffer: the most one socket read takes, so fewer reads and waits per byte.
constexpr long kReceiveBufferSize = 64 * 1024;
// While much of a body is still to come, a read waits until this many bytes are in the socket, or a wait
// of kGatheringWait ends, instead of waking for every small arrival of a slow sender. A larger mark than
// the reads take gains nothing; the wait lets a sender of 512 KiB/s fill the mark.
constexpr int kGatheredBytes = 256 * 1024;
constexpr std::chrono::milliseconds kGatheringWait{500};
// The last bytes of a body are never waited for: bytes the transport has taken from the socket but not
// yet passed on (at most one TLS record) are kept out of the count.
constexpr int64_t kUngatheredTail = 16 * 1024 + 2048;

struct AuthSchemeRow {
    uint32_t scheme;
    unsigned long curlAuth;
};

// Exactly the schemes of kHttpProxyAuthSchemesAnswered.
constexpr AuthSchemeRow kAuthSchemes[] = {
    {kHttpAuthBasic, CURLAUTH_BASIC},
    {kHttpAuthNtlm, CURLAUTH_NTLM},
    {kHttpAuthDigest, CURLAUTH_DIGEST},
};

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Whether `location`, read against the address now requested, names the same scheme, host and port.
bool isSameOrigin(CURL* easy, const std::string& location) {
    char* current = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current) != CURLE_OK || current == nullptr) return false;
    struct Origin {
        std::string scheme, host, port;
    };
    const auto originOf = [&](bool resolveLocation) -> std::optional<Origin> {
        CURLU* url = curl_url();
        if (url == nullptr) return std::nullopt;
        Origin origin;
        bool parsed = curl_url_set(url, CURLUPART_URL, current, 0) == CURLUE_OK &&
                      (!resolveLocation || curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK);
        for (auto [part, text] : {std::pair{CURLUPART_SCHEME, &origin.scheme}, std::pair{CURLUPART_HOST, &origin.host},
                                  std::pair{CURLUPART_PORT, &origin.port}}) {
            char* value = nullptr;
            parsed = parsed && curl_url_get(url, part, &value, CURLU_DEFAULT_PORT) == CURLUE_OK;
            if (value != nullptr) *text = value;
            curl_free(value);
        }
        curl_url_cleanup(url);
        return parsed ? std::optional(origin) : std::nullopt;
    };
    const std::optional<Origin> from = originOf(false);
    const std::optional<Origin> to = originOf(true);
    return from && to && equalsIgnoringCase(from->scheme, to->scheme) && equalsIgnoringCase(from->host, to->host) &&
           from->port == to->port;
}

bool isRedirect(int32_t statusCode) {
    return statusCode >= 300 && statusCode < 400 && statusCode != 304;
}

// The one socket the transfer now waits to read from; -1 when there is none, or more than one, or it lies
// past what an fd_set can name.
int readingSocket(CURLM* multi) {
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    int highest = -1;
    if (curl_multi_fdset(multi, &readable, &writable, &failed, &highest) != CURLM_OK) return -1;
    int found = -1;
    for (int socket = 0; socket <= highest; ++socket) {
        if (!FD_ISSET(socket, &readable)) continue;
        if (found >= 0) return -1;
        found = socket;
    }
    return found;
}

std::string headerLine(const std::string& name, const std::string& value) {
    // "Name;" sends a header with an empty value; "Name:" would remove it.
    return value.empty() ? name + ";" : name + ": " + value;
}

}  // namespace

// libcurl's handles and the state of the request under way. Touched only on the owner thread, by its
// calls and by libcurl's callbacks, which run inside them.
struct HttpConnection::Transfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_slist* routeList = nullptr;

    bool attached = false;  // easy handle is in the multi handle
    bool finished = true;
    bool headFinal = false;
    bool requestStarted = false;  // connected (proxy tunnel included) and the request is going out
    bool secure = false;          // the address now being requested is https
    bool refusedRedirect = false;
    bool collectCertificates = false;
    bool paused = false;

    // The body's announced length (-1 unknown) and the bytes of it passed on so far.
    int64_t bodyLength = -1;
    int64_t bodyReceived = 0;
    // The socket whose receive low-water mark is raised to lowWater, while it is open; -1 none.
    int gatheringSocket = -1;
    int lowWater = 1;

    std::string currentHead;    // the head being received
    std::string candidateHead;  // a complete 401/407 head that libcurl may still answer itself
    std::string connectHead;    // the proxy's last answer to CONNECT

    std::string body;  // received, not yet read: body[bodyOffset..]; what did not fit a waiting read
    size_t bodyOffset = 0;
    // The buffer of the read now waiting, which body bytes fill directly while it has room; empty otherwise.
    std::span<char> target;
    size_t targetFilled = 0;

    HttpTimeouts timeouts;
    Clock::time_point lastProgress;
    int64_t uploaded = 0;
    int64_t uploadTotal = 0;
    int64_t downloaded = 0;

    [[nodiscard]] size_t buffered() const { return body.size() - bodyOffset; }

    void clearRequestState() {
        finished = false;
        headFinal = false;
        requestStarted = false;
        refusedRedirect = false;
        paused = false;
        currentHead.clear();
        candidateHead.clear();
        connectHead.clear();
        body.clear();
        bodyOffset = 0;
        target = {};
        targetFilled = 0;
        bodyLength = -1;
        bodyReceived = 0;
        uploaded = uploadTotal = downloaded = 0;
        lastProgress = Clock::now();
        curl_slist_free_all(headerList);
        headerList = nullptr;
        curl_slist_free_all(routeList);
        routeList = nullptr;
    }
};

HttpConnection::HttpConnection(const HttpClient& client)
    : client_(client), transfer_(std::make_unique<Transfer>()) {
    initializeCurlOnce();
    std::lock_guard lock(wakeMutex_);
    transfer_->multi = curl_multi_init();
    transfer_->easy = curl_easy_init();
}

HttpConnection::~HttpConnection() {
    detachTransfer();
    Transfer& transfer = *transfer_;
    curl_slist_free_all(transfer.headerList);
    curl_slist_free_all(transfer.routeList);
    if (transfer.easy) curl_easy_cleanup(transfer.easy);
    std::lock_guard lock(wakeMutex_);
    if (transfer.multi) curl_multi_cleanup(transfer.multi);
    transfer.multi = nullptr;
}

void HttpConnection::cancel() {
    cancelled_.store(true);
    std::lock_guard lock(wakeMutex_);
    if (transfer_->multi) curl_multi_wakeup(transfer_->multi);
}

bool HttpConnection::send(const HttpRequest& request) {
    detachTransfer();
    Transfer& transfer = *transfer_;
    transfer.clearRequestState();
    error_ = kHttpErrorNone;
    errorText_.clear();
    head_ = {};
    rawHead_.clear();
    secureFailureFlags_ = 0;
    rootCertificateName_.reset();

    const auto fail = [&](uint32_t error) {
        transfer.finished = true;
        error_ = error;
        return false;
    };
    if (cancelled_.load()) return fail(kHttpErrorOperationCancelled);
    if (!transfer.multi || !transfer.easy || !client_.valid()) return fail(kHttpErrorInternal);
    if (startsWithIgnoringCase(request.url, "https://")) {
        transfer.secure = true;
    } else if (startsWithIgnoringCase(request.url, "http://")) {
        transfer.secure = false;
    } else {
        return fail(request.url.find("://") == std::string::npos ? kHttpErrorInvalidUrl
                                                                 : kHttpErrorUnrecognizedScheme);
    }
    if (request.method.empty() || hasLineBreak(request.method) ||
        request.method.find(' ') != std::string::npos) {
        return fail(kHttpErrorInvalidOption);
    }
    for (const auto& [name, value] : request.headers.entries()) {
        if (name.empty() || hasLineBreak(name) || name.find(':') != std::string::npos ||
            hasLineBreak(value)) {
            return fail(kHttpErrorInvalidHeader);
        }
        transfer.headerList = curl_slist_append(transfer.headerList, headerLine(name, value).c_str());
    }
    // libcurl's own defaults that the caller did not ask for stay off the wire.
    const bool sendsBody = request.body.has_value() && request.method != "HEAD";
    if (!request.headers.contains("Accept"))
        transfer.headerList = curl_slist_append(transfer.headerList, "Accept:");
    if (!request.headers.contains("Expect"))
        transfer.headerList = curl_slist_append(transfer.headerList, "Expect:");
    if (sendsBody && !request.headers.contains("Content-Type")) {
        transfer.headerList = curl_slist_append(transfer.headerList, "Content-Type:");
    }
    for (const std::string& route : connectRoutes()) {
        transfer.routeList = curl_slist_append(transfer.routeList, route.c_str());
    }

    const HttpClientOptions& options = client_.options();
    const HttpClient::Shared& shared = *client_.shared_;
    CURL* easy = transfer.easy;
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, transfer.secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options.redirects == HttpRedirects::Refuse ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaximumRedirects);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(easy, CURLOPT_SHARE, shared.share);
    if (!options.userAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
    if (transfer.routeList) curl_easy_setopt(easy, CURLOPT_CONNECT_TO, transfer.routeList);

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpConnection::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpConnection::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpConnection::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &HttpConnection::onRequestStart);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &HttpConnection::onCloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);

    transfer.timeouts = request.timeouts.value_or(options.timeouts);
    if (transfer.timeouts.connect.count() > 0) {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(transfer.timeouts.connect.count()));
    }

    if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (sendsBody) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body->data());
        if (request.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    std::string proxy;
    std::string noProxy;
    const char* scheme = transfer.secure ? "https" : "http";
    switch (options.proxy.mode) {
        case HttpProxyMode::Environment: {
            const EnvironmentProxies proxies = readEnvironmentProxies();
            proxy = transfer.secure ? proxies.https : proxies.http;
            noProxy = proxies.noProxy;
            break;
        }
        case HttpProxyMode::Named:
            proxy = proxyForScheme(options.proxy.list, scheme);
            noProxy = readEnvironmentProxies().noProxy;
            break;
        case HttpProxyMode::Direct:
            break;
    }
    // An empty proxy text keeps libcurl from reading the environment on its own.
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
    if (!request.proxyCredentials.userName.empty()) {
        unsigned long curlAuth = 0;
        const uint32_t wanted =
            request.proxyCredentials.scheme == 0 ? kHttpAuthBasic : request.proxyCredentials.scheme;
        for (const AuthSchemeRow& row : kAuthSchemes) {
            if (row.scheme == wanted) curlAuth = row.curlAuth;
        }
        if (curlAuth == 0) return fail(kHttpErrorInvalidOption);
        curl_easy_setopt(easy, CURLOPT_PROXYAUTH, curlAuth);
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, request.proxyCredentials.userName.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, request.proxyCredentials.password.c_str());
    }

    // A plain request leaves the certificates to libcurl: they are only read should it be sent on to https.
    const std::shared_ptr<const HttpTrustStore> trustStore = transfer.secure ? shared.trustStore() : nullptr;
    const bool trustStoreInUse = trustStore && useTrustStore(easy, *trustStore);
    if (!trustStoreInUse && !shared.certificateBundle.empty()) {
        curl_blob blob{const_cast<char*>(shared.certificateBundle.data()), shared.certificateBundle.size(),
                       CURL_BLOB_NOCOPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    transfer.collectCertificates = request.collectCertificates;
    if (request.collectCertificates) curl_easy_setopt(easy, CURLOPT_CERTINFO, 1L);

    if (curl_multi_add_handle(transfer.multi, easy) != CURLM_OK) return fail(kHttpErrorInternal);
    transfer.attached = true;
    pumpUntil([](const HttpConnection& connection) { return connection.transfer_->headFinal; }, true);
    return transfer.headFinal;
}

HttpReadResult HttpConnection::read(std::span<char> buffer, size_t& bytesRead) {
    bytesRead = 0;
    Transfer& transfer = *transfer_;
    if (!transfer.headFinal) {
        if (error_ == kHttpErrorNone) error_ = kHttpErrorIncorrectHandleState;
        return HttpReadResult::Failed;
    }
    if (transfer.buffered() == 0 && !transfer.finished) {
        transfer.target = buffer;
        transfer.targetFilled = 0;
        const bool wasPaused = transfer.paused;
        if (wasPaused) {
            transfer.paused = false;
            curl_easy_pause(transfer.easy, CURLPAUSE_CONT);  // may hand over held-back data at once
        }
        // The last transfer step read the socket, so a wait comes first; libcurl's own timers end it at
        // once when it holds data back.
        pumpUntil(
            [](const HttpConnection& connection) {
                return connection.transfer_->targetFilled > 0 || connection.transfer_->buffered() > 0;
            },
            wasPaused);
        bytesRead = transfer.targetFilled;
        transfer.target = {};
        transfer.targetFilled = 0;
        if (bytesRead > 0) return HttpReadResult::Data;
    }
    if (transfer.buffered() > 0) {
        bytesRead = std::min(buffer.size(), transfer.buffered());
        std::memcpy(buffer.data(), transfer.body.data() + transfer.bodyOffset, bytesRead);
        transfer.bodyOffset += bytesRead;
        if (transfer.bodyOffset == transfer.body.size()) {
            transfer.body.clear();
            transfer.bodyOffset = 0;
        }
        return HttpReadResult::Data;
    }
    return error_ == kHttpErrorNone ? HttpReadResult::End : HttpReadResult::Failed;
}

void HttpConnection::close() {
    detachTransfer();
    transfer_->body.clear();
    transfer_->bodyOffset = 0;
}

uint32_t HttpConnection::offeredProxyAuthSchemes() const {
    return offeredAuthSchemes(head_.headers, "Proxy-Authenticate");
}

bool HttpConnection::pumpUntil(bool (*satisfied)(const HttpConnection&), bool performFirst) {
    Transfer& transfer = *transfer_;
    // A time-out bounds each wait of the caller, so the clock starts with the call.
    transfer.lastProgress = Clock::now();
    for (bool perform = performFirst;; perform = true) {
        if (transfer.attached && perform) {
            int running = 0;
            curl_multi_perform(transfer.multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(transfer.multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == transfer.easy) {
                    finishTransfer(message->data.result);
                    break;
                }
            }
        }
        if (satisfied(*this)) return true;
        if (transfer.finished) return false;
        if (cancelled_.load()) {
            abortTransfer(kHttpErrorOperationCancelled);
            return false;
        }
        auto wait = kLongestWait;
        const std::chrono::milliseconds limit = stallLimit();
        if (transfer.requestStarted && limit.count() > 0) {
            const auto idle =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - transfer.lastProgress);
            if (idle >= limit) {
                abortTransfer(kHttpErrorTimeout);
                return false;
            }
            wait = std::min(wait, limit - idle);
        }
        if (gatherArrivals()) wait = std::min(wait, kGatheringWait);
        curl_multi_poll(transfer.multi, nullptr, 0, static_cast<int>(std::max<int64_t>(wait.count(), 1)), nullptr);
        // The mark holds for the wait alone: libcurl's own readiness checks obey it too, and would stop it
        // reading once less than the mark is left; and a slow sender's bytes wait at most one bounded wait.
        setLowWater(1);
    }
}

std::chrono::milliseconds HttpConnection::stallLimit() const {
    const Transfer& transfer = *transfer_;
    const bool sending = transfer.uploadTotal > 0 && transfer.uploaded < transfer.uploadTotal;
    return sending ? transfer.timeouts.send : transfer.timeouts.receive;
}

void HttpConnection::finishTransfer(int curlCode) {
    Transfer& transfer = *transfer_;
    detachTransfer();
    if (curlCode == CURLE_OK) {
        if (!transfer.headFinal) {
            if (transfer.candidateHead.empty()) {
                error_ = kHttpErrorInvalidServerResponse;
            } else {
                publishHead(std::move(transfer.candidateHead));
            }
        }
        return;
    }
    long connectCode = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    if (!transfer.headFinal && connectCode == 407 && !transfer.connectHead.empty()) {
        // The proxy refused the tunnel: its answer is the answer.
        publishHead(std::move(transfer.connectHead));
        return;
    }
    if (cancelled_.load()) {
        error_ = kHttpErrorOperationCancelled;
    } else if (transfer.refusedRedirect || curlCode == CURLE_UNSUPPORTED_PROTOCOL) {
        // The first address's scheme was checked before sending, so only a redirect can lead here.
        error_ = kHttpErrorRedirectFailed;
    } else {
        error_ = httpErrorFromCurl(curlCode);
        errorText_ = curl_easy_strerror(static_cast<CURLcode>(curlCode));
    }
    if (error_ == kHttpErrorSecureFailure) {
        long verifyResult = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
        secureFailureFlags_ = secureFailureFlagsFromVerifyResult(verifyResult);
    }
}

bool HttpConnection::gatherArrivals() {
    Transfer& transfer = *transfer_;
    int64_t wanted = 1;
    if (transfer.headFinal && !transfer.target.empty() && transfer.bodyLength >= 0) {
        const int64_t room = static_cast<int64_t>(transfer.target.size() - transfer.targetFilled);
        const int64_t tail = transfer.bodyLength - transfer.bodyReceived - kUngatheredTail;
        wanted = std::clamp<int64_t>(std::min(room, tail), 1, kGatheredBytes);
    }
    if (wanted > 1 && transfer.gatheringSocket < 0) transfer.gatheringSocket = readingSocket(transfer.multi);
    setLowWater(static_cast<int>(wanted));
    return transfer.lowWater > 1;
}

void HttpConnection::setLowWater(int bytes) {
    Transfer& transfer = *transfer_;
    if (transfer.gatheringSocket < 0 || transfer.lowWater == bytes) return;
    if (setsockopt(transfer.gatheringSocket, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) == 0) {
        transfer.lowWater = bytes;
    }
}

void HttpConnection::abortTransfer(uint32_t error) {
    detachTransfer();
    error_ = error;
}

void HttpConnection::detachTransfer() {
    Transfer& transfer = *transfer_;
    // The mark is raised only during a wait; should lowering it have failed, the connection must not carry
    // the next request with it.
    setLowWater(1);
    transfer.gatheringSocket = -1;
    transfer.lowWater = 1;
    if (transfer.attached) {
        curl_multi_remove_handle(transfer.multi, transfer.easy);
        transfer.attached = false;
    }
    transfer.finished = true;
}

void HttpConnection::publishHead(std::string rawHead) {
    HttpResponseHead parsed = parseResponseHead(rawHead);
    publishHead(std::move(rawHead), std::move(parsed));
}

void HttpConnection::publishHead(std::string rawHead, HttpResponseHead parsed) {
    Transfer& transfer = *transfer_;
    transfer.headFinal = true;
    transfer.candidateHead.clear();
    rawHead_ = std::move(rawHead);
    head_ = std::move(parsed);
    if (transfer.collectCertificates && transfer.secure) collectCertificateNames();
}

void HttpConnection::collectCertificateNames() {
    curl_certinfo* certificates = nullptr;
    if (curl_easy_getinfo(transfer_->easy, CURLINFO_CERTINFO, &certificates) != CURLE_OK || !certificates ||
        certificates->num_of_certs <= 0) {
        return;
    }
    std::vector<CertificateNames> chain;
    for (int index = 0; index < certificates->num_of_certs; ++index) {
        CertificateNames names;
        for (curl_slist* field = certificates->certinfo[index]; field; field = field->next) {
            const std::string_view text(field->data);
            if (text.starts_with("Subject:")) names.subject = text.substr(8);
            if (text.starts_with("Issuer:")) names.issuer = text.substr(7);
        }
        chain.push_back(std::move(names));
    }
    rootCertificateName_ = platform::rootCertificateName(chain);
}

size_t HttpConnection::onHeader(char* data, size_t size, size_t count, void* self) {
    auto& connection = *static_cast<HttpConnection*>(self);
    Transfer& transfer = *connection.transfer_;
    const size_t length = size * count;
    const std::string_view line(data, length);
    transfer.lastProgress = Clock::now();
    if (line.starts_with("HTTP/")) {
        transfer.currentHead.assign(line);
    } else {
        transfer.currentHead.append(line);
    }
    if (line != "\r\n" && line != "\n") return length;

    std::string head = std::move(transfer.currentHead);
    transfer.currentHead.clear();
    if (!transfer.requestStarted) {
        transfer.connectHead = std::move(head);  // before the request went out: the proxy's tunnel answer
        return length;
    }
    HttpResponseHead parsed = parseResponseHead(head);
    const int32_t code = parsed.statusCode;
    if (code >= 100 && code < 200) return length;
    const std::optional<std::string> location = parsed.headers.find("Location");
    const HttpRedirects redirects = connection.client_.options().redirects;
    if (redirects != HttpRedirects::Refuse && isRedirect(code) && location) {
        if ((transfer.secure && startsWithIgnoringCase(*location, "http:")) ||
            (redirects == HttpRedirects::SameOrigin && !isSameOrigin(transfer.easy, *location))) {
            transfer.refusedRedirect = true;
            return 0;  // ends the transfer
        }
        if (startsWithIgnoringCase(*location, "https:")) transfer.secure = true;
        if (startsWithIgnoringCase(*location, "http:")) transfer.secure = false;
        transfer.requestStarted = false;  // the next hop may connect (and tunnel) anew
        return length;
    }
    if (code == 401 || code == 407) {
        // libcurl answers some challenges itself; the head is final once its body or the end arrives.
        transfer.candidateHead = std::move(head);
        return length;
    }
    connection.publishHead(std::move(head), std::move(parsed));
    return length;
}

size_t HttpConnection::onBody(char* data, size_t size, size_t count, void* self) {
    auto& connection = *static_cast<HttpConnection*>(self);
    Transfer& transfer = *connection.transfer_;
    const size_t length = size * count;
    transfer.lastProgress = Clock::now();
    if (!transfer.headFinal) connection.publishHead(std::move(transfer.candidateHead));
    if (transfer.bodyReceived == 0 && transfer.bodyLength < 0) {
        curl_off_t announced = -1;
        curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        transfer.bodyLength = announced;
    }
    const size_t room = transfer.target.size() - transfer.targetFilled;
    const size_t direct = std::min(length, room);
    if (direct > 0) {
        std::memcpy(transfer.target.data() + transfer.targetFilled, data, direct);
        transfer.targetFilled += direct;
        transfer.bodyReceived += static_cast<int64_t>(direct);
        if (direct == length) return length;
    } else if (transfer.targetFilled > 0 || transfer.buffered() >= kBufferedAhead) {
        // A filled read pauses the transfer rather than copying the rest through the layer: the socket keeps it.
        transfer.paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    transfer.body.append(data + direct, length - direct);
    transfer.bodyReceived += static_cast<int64_t>(length - direct);
    return length;
}

int HttpConnection::onProgress(void* self, int64_t /*downloadTotal*/, int64_t downloaded, int64_t uploadTotal,
                               int64_t uploaded) {
    auto& connection = *static_cast<HttpConnection*>(self);
    Transfer& transfer = *connection.transfer_;
    if (downloaded != transfer.downloaded || uploaded != transfer.uploaded)
        transfer.lastProgress = Clock::now();
    transfer.downloaded = downloaded;
    transfer.uploaded = uploaded;
    transfer.uploadTotal = uploadTotal;
    return connection.cancelled_.load() ? 1 : 0;  // non-zero aborts the transfer under way
}

int HttpConnection::onCloseSocket(void* self, curl_socket_t socket) {
    Transfer& transfer = *static_cast<HttpConnection*>(self)->transfer_;
    if (socket == transfer.gatheringSocket) {
        transfer.gatheringSocket = -1;
        transfer.lowWater = 1;
    }
    return ::close(socket);
}

int HttpConnection::onRequestStart(void* self, char*, char*, int, int) {
    Transfer& transfer = *static_cast<HttpConnection*>(self)->transfer_;
    transfer.requestStarted = true;
    transfer.lastProgress = Clock::now();
    return CURL_PREREQFUNC_OK;
}

}  // namespace platform
