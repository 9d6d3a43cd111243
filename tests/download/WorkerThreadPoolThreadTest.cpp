/*
 * Runs workers, alone and in a pool, on jobs made for the tests, and follows what becomes of job
 * and worker on a stop, a pause or a failure. Jobs wait in a JobPoolContainer; a worker pops one,
 * executes it, and the result together with the state the job left decides whether it is queued
 * again or dropped. A single worker goes through init, then run, which leaves it paused, then
 * resume, and only then takes jobs. Jobs report through atomics owned by the test, since workers
 * write them while the test reads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "download/BaseJob.h"
#include "download/JobPoolContainer.h"
#include "download/WorkerThread.h"
#include "download/WorkerThreadPool.h"

namespace {

using namespace download;
using std::chrono::milliseconds;

// Polls every 2 ms and returns false once the limit has passed. The condition is looked at before
// the clock, so one that already holds never fails for lateness.
bool waitFor(const std::function<bool()>& condition, milliseconds limit = milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

// A job that runs until it is asked to stop or pause, like a transfer from a server that never ends.
class EndlessJob : public BaseJob {
public:
    EndlessJob(uint32_t id, std::atomic<int>& running) : BaseJob(id, nullptr), running_(running) {}
    // Spins until another thread changes the state, then answers according to what was asked:
    // Paused for a pause request, Requeue for a stop.
    JobResult execute(uint32_t) override {
        ++running_;
        while (state() == JobState::Running) std::this_thread::sleep_for(milliseconds(1));
        --running_;
        // Read before the state is overwritten with Stopped, or a pause could no longer be told
        // from a stop.
        const bool paused = state() == JobState::PauseRequested;
        setState(JobState::Stopped);
        return paused ? JobResult::Paused : JobResult::Requeue;
    }
    bool terminateJob() override { return stopJob(); }
    bool resetJob() override { return true; }

private:
    std::atomic<int>& running_;
};

// A job that answers with a fixed result and state.
class ScriptedJob : public BaseJob {
public:
    // Result and state are given separately because the worker heeds both: TryAgain with Stopped
    // puts the job back in its queue, while TryAgain with Error drops it.
    ScriptedJob(uint32_t id, JobResult result, JobState finalState, std::atomic<int>& runs)
        : BaseJob(id, nullptr), result_(result), finalState_(finalState), runs_(runs) {}
    JobResult execute(uint32_t) override {
        ++runs_;
        setState(finalState_);
        return result_;
    }
    bool terminateJob() override { return true; }
    bool resetJob() override { return true; }

private:
    JobResult result_;
    JobState finalState_;
    std::atomic<int>& runs_;
};

// Three activations switch on workers 0, 1 and 2 of four. Deactivating the last takes 2, the
// highest active one, and the next activation picks 2 again and not 3, as it is the first idle
// one.
TEST(WorkerThreadPoolThreadTest, ActivateNextTakesTheFirstIdleWorkerAndDeactivateLastTheHighest) {
    JobPoolContainer jobs;
    WorkerThreadPool pool(jobs);
    ASSERT_TRUE(pool.createThreads(4));
    pool.activateNext();
    pool.activateNext();
    pool.activateNext();
    pool.deactivateLast();  // worker 2
    EXPECT_TRUE(pool.isActive(0));
    EXPECT_TRUE(pool.isActive(1));
    EXPECT_FALSE(pool.isActive(2));
    EXPECT_EQ(pool.activeThreadCount(), 2u);
    pool.activateNext();
    EXPECT_TRUE(pool.isActive(2));
    pool.stopAll();
    EXPECT_EQ(pool.threadCount(), 0u);
}

TEST(WorkerThreadPoolThreadTest, CreatingNoThreadsSucceeds) {
    JobPoolContainer jobs;
    WorkerThreadPool pool(jobs);
    EXPECT_TRUE(pool.createThreads(0));
    EXPECT_EQ(pool.threadCount(), 0u);
}

TEST(WorkerThreadPoolThreadTest, StopAllEndsManyBusyWorkersTogether) {
    JobPoolContainer jobs;
    std::atomic<int> running{0};
    // One job for each worker, so all twelve are busy at once and the queue is empty until they
    // stop.
    for (uint32_t i = 0; i < 12; ++i) ASSERT_TRUE(jobs.enqueueJob(std::make_unique<EndlessJob>(i, running), 0));
    WorkerThreadPool pool(jobs);
    ASSERT_TRUE(pool.createThreads(12));
    pool.activateAll();
    ASSERT_TRUE(waitFor([&] { return running == 12; }));
    const auto begin = std::chrono::steady_clock::now();
    pool.stopAll();
    // Each job looks at its state every millisecond and ends soon after a stop. Stopped strictly
    // one after another, twelve workers would have about 83 ms each within this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, milliseconds(1000));
    EXPECT_EQ(running, 0);
    EXPECT_EQ(jobs.getQueueSize(0), 12u);  // stopped jobs went back to their queue
}

TEST(WorkerThreadPoolThreadTest, WorkersKeptByStopAllRunTheNextDownloadsJobs) {
    JobPoolContainer jobs;
    std::atomic<int> running{0};
    WorkerThreadPool pool(jobs);
    // Fewer, then more workers than the last time: kept threads and new ones run jobs alike.
    for (uint32_t count : {3u, 2u, 5u}) {
        for (uint32_t i = 0; i < count; ++i) {
            ASSERT_TRUE(jobs.enqueueJob(std::make_unique<EndlessJob>(i, running), 0));
        }
        ASSERT_TRUE(pool.createThreads(count));
        // The count is of workers asked for this time, so in the second round it is 2 although 3
        // were in use before.
        EXPECT_EQ(pool.threadCount(), count);
        pool.activateAll();
        ASSERT_TRUE(waitFor([&] { return running == static_cast<int>(count); })) << count << " workers";
        pool.stopAll();
        EXPECT_EQ(running, 0);
        EXPECT_EQ(pool.threadCount(), 0u);
        // Stopped jobs went back to the queue; left there, the second round would start with 3 + 2
        // = 5 jobs.
        jobs.clear();
    }
}

TEST(WorkerThreadPoolThreadTest, StoppedWorkerRunsJobsAgainAfterRun) {
    JobPoolContainer jobs;
    std::atomic<int> runs{0};
    WorkerThread worker;
    ASSERT_TRUE(worker.init(kDownloadQueue, &jobs));
    for (int round = 1; round <= 3; ++round) {
        // The worker is not running yet, and run leaves it paused, so the job waits for resume.
        ASSERT_TRUE(jobs.enqueueJob(std::make_unique<ScriptedJob>(0, JobResult::Finished, JobState::Completed, runs),
                                    kDownloadQueue));
        ASSERT_TRUE(worker.run());
        EXPECT_EQ(worker.state(), WorkerState::Paused);
        ASSERT_TRUE(worker.resume());
        ASSERT_TRUE(waitFor([&] { return runs == round; })) << "round " << round;
        worker.forceStop();
        EXPECT_EQ(worker.state(), WorkerState::Stopped);
    }
}

// A job that counts its runs, and fails the test when it runs while its worker is meant to be stopped.
// It ignores a stop, as a job about to end does.
class GuardedJob : public BaseJob {
public:
    GuardedJob(std::atomic<int>& runs, const std::atomic<bool>& stopped) : BaseJob(0, nullptr), runs_(runs), stopped_(stopped) {}
    JobResult execute(uint32_t) override {
        // Checked before and after the sleep, so a stop that returns while the job is under way is
        // noticed as well.
        EXPECT_FALSE(stopped_.load()) << "a job started on a stopped worker";
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        EXPECT_FALSE(stopped_.load()) << "a worker was stopped while its job ran";
        ++runs_;
        setState(JobState::Completed);
        return JobResult::Finished;
    }
    bool terminateJob() override { return true; }
    bool resetJob() override { return true; }

private:
    std::atomic<int>& runs_;
    const std::atomic<bool>& stopped_;
};

// A worker with no job parks, and is stopped, paused and resumed without being woken. A job queued while
// it stops must then run either before the stop returns or only after the next run: never on a worker
// that has been told it is stopped, and never lost.
TEST(WorkerThreadPoolThreadTest, JobQueuedWhileItsWorkerStopsRunsOnceAndNeverAfterTheStop) {
    JobPoolContainer jobs;
    WorkerThread worker;
    ASSERT_TRUE(worker.init(kDownloadQueue, &jobs));
    std::atomic<int> runs{0};
    std::atomic<bool> stopped{false};
    // The two spins vary the moment of queueing against the moment of stopping, from 0 to 800
    // yields for one and 0 to 600 for the other. Their periods of 17 and 13 repeat together only
    // after 221 rounds, so no pair of spin counts comes twice in 200.
    for (int round = 1; round <= 200; ++round) {
        ASSERT_TRUE(worker.run());
        ASSERT_TRUE(worker.resume());
        // No job is queued at this point, so none can see the value left from before.
        stopped = false;
        std::thread producer([&] {
            for (int spin = 0; spin < round % 17 * 50; ++spin) std::this_thread::yield();
            ASSERT_TRUE(jobs.enqueueJob(std::make_unique<GuardedJob>(runs, stopped), kDownloadQueue));
        });
        for (int spin = 0; spin < round % 13 * 50; ++spin) std::this_thread::yield();
        worker.forceStop();
        // Set only after forceStop has returned. Set any earlier, it would blame a job that the
        // stop is still rightly waiting for.
        stopped = true;
        producer.join();
        EXPECT_EQ(worker.state(), WorkerState::Stopped);
        // Each round adds one job, which has either run or is still queued. In round 5 that is 5 +
        // 0 or 4 + 1; a lost job would give 4.
        EXPECT_EQ(runs + static_cast<int>(jobs.getQueueSize(kDownloadQueue)), round) << "round " << round;
        // A pause and a resume on the parked worker, then the job left behind runs.
        ASSERT_TRUE(worker.run());
        // Cleared while the worker is still paused, so a job left in the queue cannot start before
        // it.
        stopped = false;
        ASSERT_TRUE(worker.pause());
        EXPECT_EQ(worker.state(), WorkerState::Paused);
        ASSERT_TRUE(worker.resume());
        ASSERT_TRUE(waitFor([&] { return runs == round; })) << "round " << round;
        worker.forceStop();
    }
}

TEST(WorkerThreadPoolThreadTest, PauseAllWaitsUntilEveryWorkerIsIdle) {
    JobPoolContainer jobs;
    std::atomic<int> running{0};
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(jobs.enqueueJob(std::make_unique<EndlessJob>(i, running), 0));
    // Declared after the jobs and the counter, so the pool is destroyed before the things its
    // workers use.
    WorkerThreadPool pool(jobs);
    ASSERT_TRUE(pool.createThreads(3));
    pool.activateAll();
    ASSERT_TRUE(waitFor([&] { return running == 3; }));
    pool.pauseAll();
    // Read at once, without waitFor: pauseAll may return only after the running jobs have ended.
    EXPECT_EQ(running, 0);
    pool.resumeActive();
    EXPECT_TRUE(waitFor([&] { return running == 3; }));
}

TEST(WorkerThreadPoolThreadTest, BackOffJobLeavesItsWorkerPausedUntilResumed) {
    JobPoolContainer jobs;
    std::atomic<int> runs{0};
    ASSERT_TRUE(jobs.enqueueJob(std::make_unique<ScriptedJob>(0, JobResult::Paused, JobState::Paused, runs), 0));
    WorkerThreadPool pool(jobs);
    ASSERT_TRUE(pool.createThreads(1));
    pool.activateAll();
    ASSERT_TRUE(waitFor([&] { return runs == 1; }));
    // Gives a worker that wrongly stayed active time to pop the queued job again.
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(runs, 1);  // paused, although its job is queued again
    EXPECT_EQ(jobs.getQueueSize(0), 1u);
    pool.resumeActive();
    EXPECT_TRUE(waitFor([&] { return runs >= 2; }));
}

TEST(WorkerThreadPoolThreadTest, FailedSerializerJobReturnsToTheSerializerQueue) {
    JobPoolContainer jobs;
    std::atomic<int> runs{0};
    ASSERT_TRUE(jobs.enqueueJob(std::make_unique<ScriptedJob>(0, JobResult::TryAgain, JobState::Stopped, runs),
                                kSerializationQueue));
    WorkerThread serializer;
    ASSERT_TRUE(serializer.init(kSerializationQueue, &jobs));
    ASSERT_TRUE(serializer.run());
    ASSERT_TRUE(serializer.resume());
    // A second run shows that the job was queued again and popped by the same worker.
    ASSERT_TRUE(waitFor([&] { return runs >= 2; }));
    // Stopping first makes the counts below steady, as the job would otherwise keep moving between
    // queue and worker.
    serializer.forceStop();
    EXPECT_EQ(jobs.getQueueSize(kDownloadQueue), 0u);
    EXPECT_EQ(jobs.getQueueSize(kSerializationQueue), 1u);
}

TEST(WorkerThreadPoolThreadTest, UnrecoverableJobIsDropped) {
    JobPoolContainer jobs;
    std::atomic<int> runs{0};
    ASSERT_TRUE(jobs.enqueueJob(std::make_unique<ScriptedJob>(0, JobResult::TryAgain, JobState::Error, runs), 0));
    WorkerThreadPool pool(jobs);
    ASSERT_TRUE(pool.createThreads(1));
    pool.activateAll();
    // The queue is also empty while the job executes, so this alone does not prove the drop; the
    // pause below gives a job that was put back time to run again.
    ASSERT_TRUE(waitFor([&] { return runs == 1 && jobs.getQueueSize(0) == 0; }));
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_EQ(runs, 1);
}

TEST(WorkerThreadPoolThreadTest, PauseOnAStoppedWorkerFailsAndLeavesItStopped) {
    JobPoolContainer jobs;
    WorkerThread worker;
    // A queue index of 2 is refused, and the worker can still be set up with a valid one.
    EXPECT_FALSE(worker.init(2, &jobs));
    ASSERT_TRUE(worker.init(0, &jobs));
    ASSERT_TRUE(worker.run());
    worker.forceStop();
    EXPECT_FALSE(worker.pause());
    EXPECT_EQ(worker.state(), WorkerState::Stopped);
}

TEST(WorkerThreadPoolThreadTest, JobQueuedAtTheFrontIsPoppedFirst) {
    JobPoolContainer jobs;
    std::atomic<int> runs{0};
    ASSERT_TRUE(jobs.enqueueJob(std::make_unique<ScriptedJob>(1, JobResult::Finished, JobState::Completed, runs), 0));
    ASSERT_TRUE(jobs.enqueueJob(std::make_unique<ScriptedJob>(2, JobResult::Finished, JobState::Completed, runs), 0));
    ASSERT_TRUE(
        jobs.enqueueJobAtFront(std::make_unique<ScriptedJob>(3, JobResult::Finished, JobState::Completed, runs), 0));
    EXPECT_FALSE(jobs.enqueueJob(nullptr, 0));
    std::unique_ptr<BaseJob> job;
    ASSERT_TRUE(jobs.popNextJob(job, 0));
    // Job 3 was queued last but at the front, so it comes out before 1 and 2.
    EXPECT_EQ(job->id(), 3u);
    EXPECT_EQ(jobs.getQueueSize(5), 0u);  // any other index names the serialization queue
}

}  // namespace
