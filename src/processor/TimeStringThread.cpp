/*
 * Runs a refresh callback on its own thread, waiting on an event between rounds. The callback
 * `stopping` decides when the loop ends; the event only shortens a wait. On leaving, the thread
 * raises `ended_`, which lets join tell a prompt end from a late one before it blocks.
 */
#include "processor/TimeStringThread.h"

#include <system_error>

#include "utils/LogSink.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyAppBLMessageProcessor";

}  // namespace

TimeStringThread::TimeStringThread(platform::Event& wakeEvent) : wakeEvent_(wakeEvent) {}

TimeStringThread::~TimeStringThread() {
    if (thread_.joinable()) {
        // Waking the thread is not enough to end it: `stopping` must already answer true, or the
        // loop goes round again and the join waits.
        wakeEvent_.set();
        thread_.join();
    }
}

bool TimeStringThread::start(std::function<void()> refresh, std::function<bool()> stopping,
                             std::chrono::milliseconds period) {
    if (thread_.joinable())
        return true;
    {
        std::lock_guard lock(endedLock_);
        // Reset before the thread exists, so a later join cannot take the previous thread's end
        // for this one's.
        ended_ = false;
    }
    try {
        thread_ = std::thread([this, refresh = std::move(refresh), stopping = std::move(stopping), period] {
            orra::logPanel(LogLevel::Trace, kComponent, L"Thread for updating timestrings created....");
            while (!stopping()) {
                refresh();
                // A stop that came during the refresh is seen here, without another wait.
                if (stopping())
                    break;
                (void)wakeEvent_.wait(period);
            }
            {
                std::lock_guard lock(endedLock_);
                ended_ = true;
            }
            endedSignal_.notify_all();
        });
    } catch (const std::system_error&) {
        orra::logPanel(LogLevel::Warn, kComponent, L"Failed to start the timeout thread");
        return false;
    }
    return true;
}

bool TimeStringThread::join(std::chrono::milliseconds patience) {
    if (!thread_.joinable())
        return false;
    bool ended = false;
    {
        std::unique_lock lock(endedLock_);
        // The predicate also covers a thread that ended before this wait began, whose signal
        // nobody heard.
        ended = endedSignal_.wait_for(lock, patience, [this] { return ended_; });
    }
    if (ended) {
        orra::logPanel(LogLevel::Debug, kComponent,
                       L"LobbyAppBLMessageProcessor::resetThreadHandles : wait complete");
    } else {
        orra::logPanel(LogLevel::Error, kComponent,
                       L"LobbyAppBLMessageProcessor::resetThreadHandles : wait timedout. Waiting for the "
                       L"thread to end");
    }
    thread_.join();
    return true;
}
