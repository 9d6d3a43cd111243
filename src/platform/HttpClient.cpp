#include "platform/HttpClient.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/HttpClientShared.h"

namespace platform {
namespace {

constexpr const char* kExtraBundleVariable = "LOBBY_CA_BUNDLE";
constexpr const char* kFallbackSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

std::mutex routesMutex;
std::vector<std::string> routes;  // guarded by routesMutex

bool readFile(const char* path, std::string& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    out = content.str();
    return true;
}

std::string loadCertificateBundle() {
    const char* extraPath = std::getenv(kExtraBundleVariable);
    if (!extraPath || !*extraPath) return {};
    std::string extra;
    if (!readFile(extraPath, extra)) return {};
    const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
    const char* systemPath = (version && version->cainfo) ? version->cainfo : kFallbackSystemBundle;
    std::string bundle;
    readFile(systemPath, bundle);  // a machine without a bundle trusts the extra one alone
    bundle += '\n';
    bundle += extra;
    return bundle;
}

// The certificates libcurl would load for `bundle`: the bundle itself, or else its built-in bundle file.
std::string trustedCertificates(const std::string& bundle) {
    if (!bundle.empty()) return bundle;
    const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
    std::string builtIn;
    if (version && version->cainfo) readFile(version->cainfo, builtIn);
    return builtIn;
}

void lockShared(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<HttpClient::Shared*>(user)->locks[data].lock();
}

void unlockShared(CURL*, curl_lock_data data, void* user) {
    static_cast<HttpClient::Shared*>(user)->locks[data].unlock();
}

}  // namespace

void initializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpClient::Shared::Shared() : certificateBundle(loadCertificateBundle()) {
    initializeCurlOnce();
    share = curl_share_init();
    if (!share) return;
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lockShared);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlockShared);
    // Connections are not shared: libcurl does not support sharing them between threads. Each
    // HttpConnection keeps its own. Nor are TLS sessions: with OpenSSL, libcurl before 8.10 hands one
    // session object to connections on several threads at once, which races inside the TLS library;
    // a connection still resumes its own sessions.
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

HttpClient::Shared::~Shared() {
    if (share) curl_share_cleanup(share);
}

std::shared_ptr<const HttpTrustStore> HttpClient::Shared::trustStore() const {
    std::call_once(trustStoreOnce_, [this] { trustStore_ = trustStoreFor(trustedCertificates(certificateBundle)); });
    return trustStore_;
}

std::vector<std::string> connectRoutes() {
    std::lock_guard lock(routesMutex);
    return routes;
}

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), shared_(std::make_unique<Shared>()) {}

HttpClient::~HttpClient() = default;

bool HttpClient::valid() const {
    return shared_->share != nullptr;
}

void HttpClient::setConnectRoutes(std::vector<std::string> newRoutes) {
    std::lock_guard lock(routesMutex);
    routes = std::move(newRoutes);
}

}  // namespace platform
