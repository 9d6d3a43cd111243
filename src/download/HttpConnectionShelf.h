#pragma once

// The idle connections of one library reference, kept between its downloads: a download's session
// takes them when it opens and puts back the ones still open when it closes, so the next small download
// to the same server (same scheme, host, port and proxy, as the transfer library matches them) needs no
// new connection. One HTTP client per user agent and redirect policy; any thread may use the shelf.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <utility>

#include "platform/HttpClient.h"
#include "platform/HttpConnection.h"

namespace download {

class HttpConnectionShelf {
public:
    struct Connections {
        std::shared_ptr<platform::HttpClient> client;
        std::vector<std::unique_ptr<platform::HttpConnection>> idle;
    };

    // The client for the options' user agent and redirect policy (made with `options` when there is none
    // yet) and the idle connections made with it.
    [[nodiscard]] Connections take(const platform::HttpClientOptions& options);
    // Keeps the idle connections for the next download with the same client, up to a bound.
    void putBack(Connections connections);

private:
    std::mutex lock_;
    using ShelfKey = std::pair<std::string, platform::HttpRedirects>;
    std::map<ShelfKey, Connections> shelves_;  // guarded by lock_
};

}  // namespace download
