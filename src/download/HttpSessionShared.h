#pragma once

// Inside the download engine's HTTP code only: what an HttpSession shares with its downloaders. The
// platform client is shared by pointer, so a connection never outlives the client it was made for.

#include <memory>
#include <mutex>
#include <vector>

#include "download/HttpSession.h"
#include "platform/HttpClient.h"
#include "platform/HttpConnection.h"
#include "utils/ProcessUtils.h"

namespace download {

struct HttpSession::Shared {
    // A connection and the client it belongs to, lent to one downloader at a time.
    struct Lease {
        std::shared_ptr<platform::HttpClient> client;
        std::unique_ptr<platform::HttpConnection> connection;
    };

    // An idle connection of the open session (its server may still hold it open), or a new one; an
    // empty lease when the session is closed.
    [[nodiscard]] Lease acquire();
    // Keeps a connection whose last request ended cleanly for the next downloader.
    void giveBack(Lease lease);

    mutable std::mutex mutex;
    // Guarded by mutex.
    std::shared_ptr<platform::HttpClient> client;
    std::vector<std::unique_ptr<platform::HttpConnection>> idle;
    HttpTimeouts timeouts;
    EffectiveDownloadPreference* preference = nullptr;

    // Guards the proxy-authentication fields of the preference, which downloaders on several threads
    // read and set.
    std::mutex proxyMutex;
};

// The engine's requests go out in the signed-in user's context; the thread goes back to the process's
// context when the scope ends, on the same thread.
class UserContextScope {
  public:
    explicit UserContextScope(orra::AbstractLogger* logger)
        : logger_(logger), changed_(changeThreadContextToExplorerContext(logger)) {}
    ~UserContextScope() {
        if (changed_) revertThreadContextToProcessContext(logger_);
    }
    UserContextScope(const UserContextScope&) = delete;
    UserContextScope& operator=(const UserContextScope&) = delete;

  private:
    orra::AbstractLogger* const logger_;
    const bool changed_;
};

[[nodiscard]] inline platform::HttpTimeouts platformTimeouts(const HttpTimeouts& timeouts) {
    return {timeouts.connect, timeouts.send, timeouts.receive};
}

}  // namespace download
