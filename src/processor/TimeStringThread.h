#pragma once

// The processor's thread that refreshes the relative times of the timeline's notifications: it runs the
// refresh at once and then once per period, until its stop. The period is a setting (a minute by default)
// that tests shorten. start and stop are called on the host's thread, one at a time; the refresh runs on the
// thread and must neither send under a lock nor wait for the host.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Event.h"

class TimeStringThread {
  public:
    static constexpr std::chrono::milliseconds kDefaultPeriod{60000};

    // The event ends a wait early; it must outlive the thread.
    explicit TimeStringThread(platform::Event& wakeEvent);
    ~TimeStringThread();
    TimeStringThread(const TimeStringThread&) = delete;
    TimeStringThread& operator=(const TimeStringThread&) = delete;

    // Starts the thread unless it runs; it loops until `stopping` answers true. False when no thread could
    // be made.
    bool start(std::function<void()> refresh, std::function<bool()> stopping,
               std::chrono::milliseconds period = kDefaultPeriod);
    [[nodiscard]] bool isRunning() const { return thread_.joinable(); }
    // Joins the thread (the caller has made `stopping` true and signalled the event); false when none ran.
    // A thread that has not ended after `patience` is logged at ERROR and still waited for: no thread is
    // ever killed.
    bool join(std::chrono::milliseconds patience = std::chrono::milliseconds(5000));

  private:
    platform::Event& wakeEvent_;
    std::mutex endedLock_;
    std::condition_variable endedSignal_;
    bool ended_ = false;  // guarded by endedLock_: the thread has left its loop
    std::thread thread_;  // host thread only
};
