#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "utils/XMLParser.h"

namespace {

// Each thread has parsers of its own, but the compiled queries are cached per thread: no state is shared.
TEST(XMLParserThreadTest, ParsersOnSeparateThreadsAnswerIndependently) {
    constexpr int kThreads = 4;
    constexpr int kItems = 80;  // more distinct queries than one thread's cache holds
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            std::wstring xml = L"<list>";
            for (int i = 0; i < kItems; ++i) xml += L"<item>" + std::to_wstring(t * 1000 + i) + L"</item>";
            xml += L"</list>";
            for (int round = 0; round < 3; ++round) {
                XMLParser parser;
                if (!parser.initWithXMLString(xml)) {
                    ++wrong;
                    return;
                }
                for (int i = 0; i < kItems; ++i) {
                    std::wstring text;
                    if (!parser.stringValueForXQuery(L"//list/item[" + std::to_wstring(i) + L"]", text) ||
                        text != std::to_wstring(t * 1000 + i)) {
                        ++wrong;
                    }
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
