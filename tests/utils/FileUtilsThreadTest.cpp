#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/ScratchFolder.h"
#include "support/TestFiles.h"
#include "utils/FileUtils.h"
#include "utils/StringUtils.h"

namespace {

TEST(FileUtilsThreadTest, FoldersCreatedByManyThreadsAtOnceAllSucceed) {
    for (int round = 0; round < 20; ++round) {
        testing_support::ScratchFolder base;
        const std::wstring deep = testing_support::widePath(base.path()) + L"/a/b/c/d/e";
        std::atomic<int> succeeded{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                if (FileUtils::createDirectoryIfMissing(deep)) succeeded.fetch_add(1);
            });
        }
        go.store(true);
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(succeeded.load(), 8);
    }
}

}  // namespace
