#pragma once

// The bounds and paces of the notification loaders. The defaults are the panel's; tests shorten them.

#include <chrono>
#include <cstdint>

struct NotificationLoaderSettings {
    // A load of the on-load fetcher goes on for at most this long, and for at most `maxPagesPerLoad` pages.
    std::chrono::milliseconds onLoadWindow{3600000};
    // A history load goes on for this long; a load whose reply never came is given up after it.
    std::chrono::milliseconds historyWindow{45000};
    int32_t maxPagesPerLoad = 50;

    // The first retry after a page that carried nothing; each further one waits twice as long, up to the cap.
    std::chrono::milliseconds emptyPageRetry{100};
    std::chrono::milliseconds emptyPageRetryCap{6400};
    // Unparsable replies or error codes other than "1" in a row before a load ends with what it has.
    int32_t maxFailedReplies = 3;

    // The request threads' passes; a pinned request unanswered for this many passes is asked again.
    std::chrono::milliseconds updatesRequestsPeriod{15000};
    std::chrono::milliseconds pinnedRequestsPeriod{5000};
    int32_t pinnedUnansweredPasses = 3;
    // How long a request thread sleeps once it sees the shutdown flag, and how long a stop waits for it
    // before it logs that the thread is late (it then goes on waiting for the join).
    std::chrono::milliseconds threadEndPause{500};
    std::chrono::milliseconds threadJoinWarning{5000};
};
