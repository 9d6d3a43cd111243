/*
 * Exercises a lock kept in a file, first inside one process, with two objects opened on the same
 * path, and then across a fork, where the child holds the lock while the parent waits. Timeouts
 * carry the checks: a short wait must fail while the lock is held, and a later one must succeed
 * once it is let go. An unopened mutex and a lock path that is a link must both be refused.
 */
#include "platform/InterProcessMutex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ScratchFolder;

TEST(InterProcessMutexTest, TwoHoldersOfOneLockFileExcludeEachOther) {
    ScratchFolder folder;
    platform::InterProcessMutex first;
    platform::InterProcessMutex second;
    ASSERT_TRUE(first.open(folder.file("DLM.log.lock")));
    ASSERT_TRUE(second.open(folder.file("DLM.log.lock")));
    ASSERT_TRUE(first.lock(100ms));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.lock(100ms));
    // The refused call must have waited out its timeout; a lock that gave up at once would fail
    // here.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    first.unlock();
    EXPECT_TRUE(second.lock(100ms));
    second.unlock();
}

TEST(InterProcessMutexTest, UnopenedMutexIsNeverAcquired) {
    platform::InterProcessMutex mutex;
    EXPECT_FALSE(mutex.lock(10ms));
}

TEST(InterProcessMutexTest, AnotherProcessHoldsItUntilItEnds) {
    ScratchFolder folder;
    const std::string lockFile = folder.file("DLM.log.lock");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::InterProcessMutex held;
        const bool locked = held.open(lockFile) && held.lock(1000ms);
        const char signal = locked ? 'y' : 'n';
        (void)!write(ready[1], &signal, 1);
        usleep(300 * 1000);
        _exit(0);  // ends without unlocking: the system releases the lock
    }
    char signal = 0;
    // Blocks until the child has reported, so the parent cannot try the lock before the child
    // holds it.
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    ASSERT_EQ(signal, 'y');
    platform::InterProcessMutex mutex;
    ASSERT_TRUE(mutex.open(lockFile));
    // 50 ms ends well inside the child's 300 ms sleep, while the 5000 ms below outlasts it.
    EXPECT_FALSE(mutex.lock(50ms));
    EXPECT_TRUE(mutex.lock(5000ms)) << "the lock of a process that ended is released";
    mutex.unlock();
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    close(ready[1]);
}

TEST(InterProcessMutexTest, LockFileIsNeverALink) {
    ScratchFolder folder;
    testing_support::writeFileBytes(folder.file("elsewhere"), "");
    ASSERT_EQ(symlink(folder.file("elsewhere").c_str(), folder.file("DLM.log.lock").c_str()), 0);
    platform::InterProcessMutex mutex;
    EXPECT_FALSE(mutex.open(folder.file("DLM.log.lock")));
}

}  // namespace
