#pragma once

// Inside the HTTP layer only: what an HttpClient shares with its connections.

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "platform/HttpTrustStore.h"

namespace platform {

void initializeCurlOnce();

struct HttpClient::Shared {
    Shared();
    ~Shared();

    CURLSH* share = nullptr;
    // One lock per kind of shared data, taken and released by libcurl through the share's callbacks.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    // The system's bundle followed by the extra one, or empty for libcurl's defaults. Constant.
    std::string certificateBundle;
    // The same certificates parsed, for every TLS connection; null where libcurl loads them itself.
    // Parsed on the first call, so a client that only speaks plain HTTP never pays for it.
    [[nodiscard]] std::shared_ptr<const HttpTrustStore> trustStore() const;

  private:
    mutable std::once_flag trustStoreOnce_;
    mutable std::shared_ptr<const HttpTrustStore> trustStore_;  // set once, under trustStoreOnce_
};

// The test seam's current routes, as a copy.
[[nodiscard]] std::vector<std::string> connectRoutes();

}  // namespace platform
