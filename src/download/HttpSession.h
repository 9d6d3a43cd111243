#pragma once

// The one HTTP session of a download: user agent, proxy settings, time-outs, redirect policy, and the
// connection cache that every downloader of the download shares, so that a segment reuses an open
// connection. Opened and closed on the caller's thread while no downloader uses it; in between any
// number of downloaders on any threads may use it at once.

#include <chrono>
#include <cstdint>
#include <memory>

#include "download/DownloadRecords.h"
#include "download/EffectiveDownloadPreference.h"

namespace orra {
class AbstractLogger;
}

namespace download {

class HttpConnectionShelf;

struct HttpTimeouts {
    std::chrono::milliseconds connect{45000};
    std::chrono::milliseconds send{45000};
    // Longest time without receiving a byte before a transfer fails with a time-out.
    std::chrono::milliseconds receive{20000};
};

class HttpSession {
  public:
    // With a shelf, the session starts from the idle connections its library keeps, and leaves its own
    // there when it closes.
    explicit HttpSession(orra::AbstractLogger* logger = nullptr, std::shared_ptr<HttpConnectionShelf> shelf = nullptr);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Keeps a reference to the preference, which must outlive the session. Failures fill `errorInfo`
    // (-40 and the native error; -10 for a null preference).
    [[nodiscard]] bool openSession(EffectiveDownloadPreference* preference, DownloadErrorInfo& errorInfo);
    bool closeSession();
    [[nodiscard]] bool isOpen() const;

    // Takes effect for requests created afterwards.
    void setTimeouts(const HttpTimeouts& timeouts);
    [[nodiscard]] HttpTimeouts timeouts() const;

    [[nodiscard]] EffectiveDownloadPreference* preference() const;
    [[nodiscard]] orra::AbstractLogger* logger() const;

    struct Shared;  // the connection cache and settings the downloaders use
    [[nodiscard]] Shared* shared() const;

  private:
    orra::AbstractLogger* const logger_;
    const std::shared_ptr<HttpConnectionShelf> shelf_;
    std::unique_ptr<Shared> shared_;
};

}  // namespace download
