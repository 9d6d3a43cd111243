#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "utils/StringUtils.h"

namespace {

using GuidValue = std::pair<uint64_t, uint64_t>;

// The GUID's 32 hexadecimal digits as two numbers, so that a million of them fit in little memory.
GuidValue valueOf(const std::wstring& guid) {
    GuidValue value{0, 0};
    int digits = 0;
    for (wchar_t c : guid) {
        const int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
        if (digit < 0) continue;
        uint64_t& half = digits++ < 16 ? value.first : value.second;
        half = half << 4 | static_cast<uint64_t>(digit);
    }
    return value;
}

TEST(GuidThreadTest, AMillionGuidsFromEightThreadsNeverRepeat) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 125'000;
    std::vector<std::vector<GuidValue>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&made, t] {
            made[t].reserve(kPerThread);
            std::wstring guid;
            for (int i = 0; i < kPerThread; ++i) {
                if (!utilCreateGUIDString(guid)) return;
                made[t].push_back(valueOf(guid));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<GuidValue> all;
    for (const auto& some : made) all.insert(all.end(), some.begin(), some.end());
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

}  // namespace
