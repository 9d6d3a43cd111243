// The message queue and the context's shared values under several threads (also run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/LockedValue.h"
#include "engine/MessageQueue.h"

namespace {

// Four producers send 200 messages each, 800 in all. Messages of different producers may
// interleave freely, but those of one producer must arrive with indexes 0, 1, 2 and so on.
TEST(MessageQueueThreadTest, ProducersLoseNothingAndKeepTheirOwnOrder) {
    constexpr int kProducers = 4;
    constexpr int kMessages = 200;
    platform::Event wake;
    MessageQueue queue(L"QUEUE.LOCK", wake);
    std::vector<std::thread> producers;
    for (int producer = 0; producer < kProducers; ++producer) {
        producers.emplace_back([&, producer] {
            for (int index = 0; index < kMessages; ++index) {
                EXPECT_TRUE(queue.enqueueMessage(L"<m p=\"" + std::to_wstring(producer) + L"\" i=\"" +
                                                 std::to_wstring(index) + L"\"/>"));
            }
        });
    }
    std::map<int, int> nextIndex;
    int received = 0;
    while (received < kProducers * kMessages) {
        std::wstring message;
        // The queue is tried before waiting, because one wake-up can stand for several messages.
        // The wait ends after 100 ms at the latest, and then the queue is looked at again.
        if (!queue.popMessage(message)) {
            (void)wake.wait(std::chrono::milliseconds(100));
            continue;
        }
        // Skips the three characters of the attribute's name, equals sign and quote; stoi then
        // stops at the closing quote.
        const int producer = std::stoi(message.substr(message.find(L"p=\"") + 3));
        const int index = std::stoi(message.substr(message.find(L"i=\"") + 3));
        // The map starts a new producer at 0. The post-increment compares with the expected index
        // and moves it on in one step, so a gap, a repeat or a swap fails.
        EXPECT_EQ(index, nextIndex[producer]++) << "producer " << producer;
        ++received;
    }
    for (std::thread& producer : producers) producer.join();
    EXPECT_EQ(queue.getCount(), 0);
}

// The writer switches between 64 times a and 64 times b. A read that overlapped a write would show
// a mix of both letters or a wrong length.
TEST(MessageQueueThreadTest, ReadersOfALockedValueSeeWholeValues) {
    LockedValue<std::wstring> text(std::wstring(64, L'a'));
    std::thread writer([&] {
        for (int round = 0; round < 500; ++round) text.set(std::wstring(64, round % 2 ? L'b' : L'a'));
    });
    for (int round = 0; round < 500; ++round) {
        const std::wstring seen = text.get();
        // Checked first and fatally, because the next line calls front, which needs a text that is
        // not empty.
        ASSERT_EQ(seen.size(), 64u);
        EXPECT_EQ(seen.find_first_not_of(seen.front()), std::wstring::npos) << "a half-written value";
    }
    writer.join();
}

}  // namespace
