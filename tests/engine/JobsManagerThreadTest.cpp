#include "engine/JobsManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/LogCapture.h"

namespace {

// Holds the jobs that wait on it until it is opened.
class Gate {
  public:
    void open() {
        std::lock_guard guard(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void wait() {
        std::unique_lock guard(mutex_);
        opened_.wait(guard, [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;  // guarded by mutex_
};

// Counts its runs; optionally reports its start, waits at a gate, and reports its end.
class CountingJob : public JobBase {
  public:
    explicit CountingJob(std::latch* started = nullptr, Gate* gate = nullptr, std::latch* finished = nullptr)
        : started_(started), gate_(gate), finished_(finished) {}

    bool run() override {
        runs.fetch_add(1);
        if (started_) started_->count_down();
        if (gate_) gate_->wait();
        if (finished_) finished_->count_down();
        return false;
    }

    std::atomic<int> runs{0};

  private:
    std::latch* const started_;
    Gate* const gate_;
    std::latch* const finished_;
};

size_t threadsOfThisProcess() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator()));
}

// The threads before a pool starts. ThreadSanitizer's runtime starts a thread of its own along with the
// first thread the program creates, so one is created first.
size_t threadsBeforeThePool() {
    std::thread([] {}).join();
    return threadsOfThisProcess();
}

// Occupies every pool thread with a job that waits at `gate`; returns once all of them run.
std::vector<std::shared_ptr<CountingJob>> occupyEveryThread(JobsManager& manager, Gate& gate) {
    std::latch started(JobsManager::kThreadCount);
    std::vector<std::shared_ptr<CountingJob>> jobs;
    for (size_t i = 0; i < JobsManager::kThreadCount; ++i) {
        jobs.push_back(std::make_shared<CountingJob>(&started, &gate));
        EXPECT_TRUE(manager.enqueueJob(jobs.back()));
    }
    started.wait();
    return jobs;
}

TEST(JobsManagerThreadTest, ThreadsStartOnceAndAreAllJoined) {
    const size_t before = threadsBeforeThePool();
    {
        JobsManager manager;
        EXPECT_EQ(manager.threadCount(), 0u);
        EXPECT_EQ(threadsOfThisProcess(), before);  // nothing starts before the first start

        EXPECT_TRUE(manager.startThreads());
        EXPECT_TRUE(manager.startThreads());
        EXPECT_EQ(manager.threadCount(), JobsManager::kThreadCount);
        EXPECT_EQ(threadsOfThisProcess(), before + JobsManager::kThreadCount);

        EXPECT_TRUE(manager.stopThreads());
        EXPECT_EQ(manager.threadCount(), 0u);
        EXPECT_EQ(threadsOfThisProcess(), before);
        EXPECT_FALSE(manager.startThreads());  // a stopped pool stays stopped
        EXPECT_TRUE(manager.stopThreads());
    }
    EXPECT_EQ(threadsOfThisProcess(), before);
}

TEST(JobsManagerThreadTest, NeverStartedManagerReleasesItsQueuedJobsUnrun) {
    auto job = std::make_shared<CountingJob>();
    const std::weak_ptr<CountingJob> watched = job;
    {
        JobsManager manager;
        EXPECT_FALSE(manager.enqueueJob(nullptr));
        EXPECT_TRUE(manager.enqueueJob(job));
        job.reset();
        EXPECT_FALSE(watched.expired());  // the queue keeps it
        EXPECT_TRUE(manager.stopThreads());
        EXPECT_EQ(watched.lock()->runs.load(), 0);
    }
    EXPECT_TRUE(watched.expired());
}

TEST(JobsManagerThreadTest, JobQueuedBeforeTheStartRunsOnceStarted) {
    JobsManager manager;
    std::latch finished(1);
    auto job = std::make_shared<CountingJob>(nullptr, nullptr, &finished);
    EXPECT_TRUE(manager.enqueueJob(job));
    EXPECT_TRUE(manager.startThreads());
    finished.wait();
    EXPECT_TRUE(manager.stopThreads());
    EXPECT_EQ(job->runs.load(), 1);
}

TEST(JobsManagerThreadTest, JobsQueuedFasterThanWakeUpsAllRunOnce) {
    JobsManager manager;
    ASSERT_TRUE(manager.startThreads());

    // Every thread busy: the signals of the jobs queued meanwhile collapse into one per thread.
    Gate gate;
    auto busy = occupyEveryThread(manager, gate);
    constexpr int kWaiting = 40;
    std::latch waitingDone(kWaiting);
    std::vector<std::shared_ptr<CountingJob>> waiting;
    for (int i = 0; i < kWaiting; ++i) waiting.push_back(std::make_shared<CountingJob>(nullptr, nullptr, &waitingDone));
    for (const auto& job : waiting) ASSERT_TRUE(manager.enqueueJob(job));
    gate.open();
    waitingDone.wait();  // no further job is queued: the pool must drain what waits

    // And from several threads at once, with the threads free.
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 250;
    std::latch burstDone(kProducers * kPerProducer);
    std::vector<std::shared_ptr<CountingJob>> burst;
    for (int i = 0; i < kProducers * kPerProducer; ++i) burst.push_back(std::make_shared<CountingJob>(nullptr, nullptr, &burstDone));
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) EXPECT_TRUE(manager.enqueueJob(burst[p * kPerProducer + i]));
        });
    }
    for (std::thread& producer : producers) producer.join();
    burstDone.wait();
    EXPECT_TRUE(manager.stopThreads());

    for (const auto* jobs : {&busy, &waiting, &burst}) {
        for (const auto& job : *jobs) EXPECT_EQ(job->runs.load(), 1);
    }
}

TEST(JobsManagerThreadTest, JobDroppedByItsOwnerIsNeverFreedUnderIt) {
    JobsManager manager;
    ASSERT_TRUE(manager.startThreads());
    Gate gate;
    auto busy = occupyEveryThread(manager, gate);
    const std::weak_ptr<CountingJob> running = busy.front();
    busy.clear();  // the owners let the running jobs go

    std::latch waitingDone(1);
    auto waitingJob = std::make_shared<CountingJob>(nullptr, nullptr, &waitingDone);
    const std::weak_ptr<CountingJob> waiting = waitingJob;
    ASSERT_TRUE(manager.enqueueJob(waitingJob));
    waitingJob.reset();  // and the waiting one

    EXPECT_FALSE(running.expired());
    EXPECT_FALSE(waiting.expired());
    gate.open();  // under AddressSanitizer a job freed while it runs would show here
    waitingDone.wait();
    EXPECT_TRUE(manager.stopThreads());
    EXPECT_TRUE(running.expired());
    EXPECT_TRUE(waiting.expired());
}

TEST(JobsManagerThreadTest, StopLetsRunningJobsEndAndLeavesQueuedOnesUnrun) {
    const size_t before = threadsBeforeThePool();
    std::vector<std::weak_ptr<CountingJob>> queuedJobs;
    std::vector<std::shared_ptr<CountingJob>> running;
    {
        JobsManager manager;
        ASSERT_TRUE(manager.startThreads());
        Gate gate;
        running = occupyEveryThread(manager, gate);
        for (int i = 0; i < 10; ++i) {
            auto job = std::make_shared<CountingJob>();
            queuedJobs.push_back(job);
            ASSERT_TRUE(manager.enqueueJob(job));
        }

        std::thread stopper([&] { EXPECT_TRUE(manager.stopThreads()); });
        while (manager.startThreads()) std::this_thread::yield();  // false once the stop has begun
        gate.open();
        stopper.join();

        EXPECT_EQ(threadsOfThisProcess(), before);
        for (const auto& job : queuedJobs) EXPECT_EQ(job.lock()->runs.load(), 0);
    }
    for (const auto& job : running) EXPECT_EQ(job->runs.load(), 1);
    for (const auto& job : queuedJobs) EXPECT_TRUE(job.expired());  // released with the manager
}

// A job that outlives the stop's bound: the stop says so at ERROR and goes on waiting, never kills it.
class JobEndingOnceTheStopComplains : public JobBase {
  public:
    JobEndingOnceTheStopComplains(testing_support::LogCapture& log, std::latch& started)
        : log_(log), started_(started) {}

    bool run() override {
        started_.count_down();
        while (!log_.contains(L"did not end within")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ended.store(true);
        return true;
    }

    std::atomic<bool> ended{false};

  private:
    testing_support::LogCapture& log_;
    std::latch& started_;
};

TEST(JobsManagerThreadTest, StopWaitsPastItsBoundForASlowJob) {
    testing_support::LogCapture log;
    JobsManager manager;
    ASSERT_TRUE(manager.startThreads());
    std::latch started(1);
    auto job = std::make_shared<JobEndingOnceTheStopComplains>(log, started);
    ASSERT_TRUE(manager.enqueueJob(job));
    started.wait();

    EXPECT_TRUE(manager.stopThreads());
    EXPECT_TRUE(job->ended.load());  // it ran to its end: the stop joined it
    bool loggedAtError = false;
    for (const auto& line : log.lines()) {
        loggedAtError = loggedAtError || (line.level == 50 && line.text.find(L"did not end within") != std::wstring::npos);
    }
    EXPECT_TRUE(loggedAtError);
}

}  // namespace
