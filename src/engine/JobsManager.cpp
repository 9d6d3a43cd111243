#include "engine/JobsManager.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>

#include "utils/LogSink.h"

namespace {

constexpr wchar_t kComponent[] = L"JobsManager";

// How long a stop waits for a thread before it says so; it goes on waiting, since a killed thread would
// keep its locks.
constexpr std::chrono::milliseconds kJoinWarning{5000};

constexpr int64_t kWaitWithoutLimit = 0xFFFFFFFF;

}  // namespace

JobsManager::JobsManager() {
    for (size_t index = 0; index < kThreadCount; ++index) {
        threadEvents_.emplace_back(CreateEvnt());
        threadEnded_.push_back(
            std::make_unique<platform::Event>(platform::ResetMode::Manual, platform::InitialState::NotSignalled));
    }
}

JobsManager::~JobsManager() { stopThreads(); }

bool JobsManager::startThreads() {
    std::lock_guard guard(lock_);
    if (started_) return true;
    if (stopping_.load()) return false;
    threads_.resize(kThreadCount);
    for (size_t index = 0; index < kThreadCount; ++index) {
        try {
            threads_[index] = std::thread(&JobsManager::workerThreadProc, this, index);
        } catch (const std::system_error&) {
            // The pool runs with the threads it could create.
        }
    }
    started_ = true;
    return true;
}

bool JobsManager::enqueueJob(std::shared_ptr<JobBase> job) {
    if (!job) return false;
    {
        std::lock_guard guard(queueLock_);
        jobQueue_.push_back(std::move(job));
    }
    wakeAllThreads();
    return true;
}

bool JobsManager::stopThreads() {
    std::lock_guard stopGuard(stopLock_);
    std::vector<std::thread> threads;
    {
        std::lock_guard guard(lock_);
        stopping_.store(true);
        started_ = false;
        threads.swap(threads_);
    }
    wakeAllThreads();
    // Joined outside lock_, so that a job that asks whether the pool runs is answered.
    for (size_t index = 0; index < threads.size(); ++index) joinThread(index, threads[index]);
    return true;
}

void JobsManager::wakeAllThreads() {
    for (const EventHandle& event : threadEvents_) SetEvnt(event.get());
}

size_t JobsManager::threadCount() {
    std::lock_guard guard(lock_);
    return static_cast<size_t>(std::count_if(threads_.begin(), threads_.end(),
                                             [](const std::thread& thread) { return thread.joinable(); }));
}

void JobsManager::workerThreadProc(size_t index) {
    // Every wake-up drains the queue: signals that arrive while the thread is busy count as one, so taking
    // one job per wake-up could leave jobs waiting until the next one is queued.
    while (!stopping_.load()) {
        if (const std::shared_ptr<JobBase> job = takeJob()) {
            (void)job->run();  // a job runs once, whatever it answers
            continue;
        }
        (void)WaitforEvent(threadEvents_[index].get(), kWaitWithoutLimit);
    }
    threadEnded_[index]->set();
}

std::shared_ptr<JobBase> JobsManager::takeJob() {
    std::lock_guard guard(queueLock_);
    if (jobQueue_.empty()) return nullptr;
    std::shared_ptr<JobBase> job = std::move(jobQueue_.front());
    jobQueue_.pop_front();
    return job;
}

void JobsManager::joinThread(size_t index, std::thread& thread) {
    if (!thread.joinable()) return;
    if (threadEnded_[index]->wait(kJoinWarning) == platform::WaitResult::TimedOut) {
        orra::logPanel(orra::LogLevel::Error, kComponent,
                       L"JobsManager::stopThreads : job thread %d did not end within %d ms; waiting for it",
                       static_cast<int>(index), static_cast<int>(kJoinWarning.count()));
    }
    thread.join();
}
