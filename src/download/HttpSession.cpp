#include "download/HttpSession.h"

#include "download/EngineErrors.h"
#include "download/EngineLog.h"
#include "download/HttpConnectionShelf.h"
#include "download/HttpSessionShared.h"
#include "platform/HttpErrors.h"
#include "platform/ProxyEnvironment.h"
#include "utils/StringUtils.h"

namespace download {
namespace {

// More idle connections than workers are never needed.
constexpr size_t kMaximumIdleConnections = 64;

// "http://user:secret@proxy:3128" is logged as "http://****@proxy:3128".
std::string withoutCredentials(const std::string& proxy) {
    const size_t at = proxy.rfind('@');
    if (at == std::string::npos) return proxy;
    const size_t scheme = proxy.find("://");
    const size_t start = scheme == std::string::npos || scheme > at ? 0 : scheme + 3;
    return proxy.substr(0, start) + "****" + proxy.substr(at);
}

}  // namespace

HttpSession::Shared::Lease HttpSession::Shared::acquire() {
    std::lock_guard guard(mutex);
    Lease lease;
    if (!client) return lease;
    lease.client = client;
    if (!idle.empty()) {
        lease.connection = std::move(idle.back());
        idle.pop_back();
    } else {
        lease.connection = std::make_unique<platform::HttpConnection>(*client);
    }
    return lease;
}

void HttpSession::Shared::giveBack(Lease lease) {
    if (!lease.connection) return;
    lease.connection->close();
    std::lock_guard guard(mutex);
    if (lease.client == client && idle.size() < kMaximumIdleConnections) {
        idle.push_back(std::move(lease.connection));
    }
    // Anything else goes with the lease, its client last.
}

HttpSession::HttpSession(orra::AbstractLogger* logger, std::shared_ptr<HttpConnectionShelf> shelf)
    : logger_(logger), shelf_(std::move(shelf)), shared_(std::make_unique<Shared>()) {}

HttpSession::~HttpSession() {
    closeSession();
}

bool HttpSession::openSession(EffectiveDownloadPreference* preference, DownloadErrorInfo& errorInfo) {
    if (!preference) {
        errorInfo.code = kErrorInvalidStateOrInput;
        errorInfo.recoverable = 1;
        errorInfo.message = L"Input preference is null";
        return false;
    }
    const UserContextScope userContext(logger_);
    closeSession();
    platform::HttpClientOptions options;
    options.userAgent = StringUtils::toUTF8(preference->userAgent);
    options.proxy.mode = platform::HttpProxyMode::Environment;
    // Never from https to http.
    options.redirects =
        preference->sameOriginRedirectsOnly ? platform::HttpRedirects::SameOrigin : platform::HttpRedirects::Follow;
    {
        std::lock_guard guard(shared_->mutex);
        options.timeouts = platformTimeouts(shared_->timeouts);
    }
    HttpConnectionShelf::Connections kept;
    if (shelf_) {
        kept = shelf_->take(options);
    } else {
        kept.client = std::make_shared<platform::HttpClient>(options);
    }
    if (!kept.client->valid()) {
        errorInfo.code = kErrorHttp;
        errorInfo.systemCode = static_cast<int32_t>(platform::kHttpErrorOutOfHandles);
        errorInfo.recoverable = 1;
        errorInfo.message = L"Failed to open http session";
        logError(logger_, L"failed to open the winhttp session - %d", errorInfo.systemCode);
        return false;
    }

    // The user's proxy settings are the environment's; automatic detection does not exist here.
    const platform::UserProxySettings proxy = platform::currentUserProxySettings();
    if (preference->bypassAutoProxyDetection)
        logTrace(logger_, L"Client Setting : Auto Detect Proxy Setting BY PASSED");
    if (!proxy.proxy.empty()) {
        logTrace(logger_, L"Using manually set proxy on the machine - %s",
                 StringUtils::fromUTF8(withoutCredentials(proxy.proxy)));
    }

    std::lock_guard guard(shared_->mutex);
    shared_->client = std::move(kept.client);
    shared_->idle = std::move(kept.idle);
    shared_->preference = preference;
    return true;
}

bool HttpSession::closeSession() {
    HttpConnectionShelf::Connections leaving;
    {
        std::lock_guard guard(shared_->mutex);
        leaving.idle.swap(shared_->idle);
        leaving.client = std::move(shared_->client);
    }
    // Outside the session's lock; without a shelf they simply go.
    if (shelf_) shelf_->putBack(std::move(leaving));
    return true;
}

bool HttpSession::isOpen() const {
    std::lock_guard guard(shared_->mutex);
    return shared_->client != nullptr;
}

void HttpSession::setTimeouts(const HttpTimeouts& timeouts) {
    std::lock_guard guard(shared_->mutex);
    shared_->timeouts = timeouts;
}

HttpTimeouts HttpSession::timeouts() const {
    std::lock_guard guard(shared_->mutex);
    return shared_->timeouts;
}

EffectiveDownloadPreference* HttpSession::preference() const {
    std::lock_guard guard(shared_->mutex);
    return shared_->preference;
}

orra::AbstractLogger* HttpSession::logger() const {
    return logger_;
}

HttpSession::Shared* HttpSession::shared() const {
    return shared_.get();
}

}  // namespace download
