#pragma once

// A pool of five threads that run queued jobs, each once. The threads start with the first startThreads;
// once stopThreads ran, the pool cannot start again. Any thread may queue a job; stopThreads and the
// destructor must not run on a pool thread. The queue shares ownership of its jobs: a job stays alive while
// it waits or runs, whoever else lets it go; jobs still waiting at destruction are released without running.

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/NotificationBase.h"
#include "platform/Event.h"
#include "utils/NamedLock.h"
#include "utils/OrraEvents.h"

class JobsManager {
  public:
    static constexpr size_t kThreadCount = 5;

    JobsManager();
    ~JobsManager();
    JobsManager(const JobsManager&) = delete;
    JobsManager& operator=(const JobsManager&) = delete;

    // True when the threads run, also when they ran already; false once the pool was stopped. A thread
    // that cannot be created is left out, and the pool runs with fewer.
    [[nodiscard]] bool startThreads();
    // Queues the job for the next free thread; false for a null job. A job queued before the threads
    // start waits for them.
    [[nodiscard]] bool enqueueJob(std::shared_ptr<JobBase> job);
    // Lets each thread finish the job it runs, then joins every thread; queued jobs stay queued. Always
    // true.
    bool stopThreads();
    void wakeAllThreads();

    // The threads started and not yet joined.
    [[nodiscard]] size_t threadCount();

  private:
    struct EventDeleter {
        void operator()(Orra_Event_t* event) const { DestroyEvent(event); }
    };
    using EventHandle = std::unique_ptr<Orra_Event_t, EventDeleter>;

    void workerThreadProc(size_t index);
    [[nodiscard]] std::shared_ptr<JobBase> takeJob();
    void joinThread(size_t index, std::thread& thread);

    // Fixed at construction: the wake-up of each thread (automatic reset) and its end signal.
    std::vector<EventHandle> threadEvents_;
    std::vector<std::unique_ptr<platform::Event>> threadEnded_;

    // Set once, under lock_, by stopThreads; read by the threads without it.
    std::atomic<bool> stopping_{false};

    NamedLock lock_{L"QSLC.LOBBY.PANEL.BL.JobsManager.LOCK.ID"};
    bool started_ = false;              // guarded by lock_
    std::vector<std::thread> threads_;  // guarded by lock_; an entry per started thread, by index

    // Serialises stopThreads calls, so that none returns before the threads are joined. Never taken by a
    // pool thread.
    std::mutex stopLock_;

    NamedLock queueLock_{L"QSLC.LOBBY.PANEL.BL.MessageQueue.JobsManager.LOCK.ID"};
    std::deque<std::shared_ptr<JobBase>> jobQueue_;  // guarded by queueLock_
};
