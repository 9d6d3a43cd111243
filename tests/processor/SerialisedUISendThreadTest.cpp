// The UI's send of serialised content from several threads at once: each message leaves whole, with its
// own texts, whichever thread has the message object the sends share.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "processor/LobbyAppBLMessageProcessor.h"
#include "support/LoadedPanel.h"

namespace {

// Four threads push messages through one processor at the same time, and the host callback writes
// down what it is handed for each. The main thread joins the senders and then compares the sorted
// record with a sorted list of what was sent. A message that is lost, doubled or mixed with
// another's texts therefore fails the test.
constexpr int kThreads = 4;
constexpr int kSendsEach = 200;

std::mutex receivedLock;
std::vector<std::wstring> received;  // guarded by receivedLock; "name payload" of each message

const wchar_t* recordingSend(const RawMessage* message, ReplyReleaseFn* /*releaseSlot*/) {
    // The texts are copied into an owned string while the callback runs, and before the lock is
    // taken, so the lock covers only the append.
    std::wstring line = std::wstring(message->targetID) + L" " + message->name + L" " + message->payload;
    std::lock_guard guard(receivedLock);
    received.push_back(std::move(line));
    return nullptr;
}

TEST(SerialisedUISendThreadTest, ConcurrentSendsEachCarryTheirOwnTexts) {
    HostCallbacks callbacks{nullptr, &recordingSend, nullptr, nullptr, nullptr};
    LobbyAppBLMessageProcessor& processor = LobbyAppBLMessageProcessor::getInstance();
    ASSERT_EQ(processor.initialize(testing_support::kStartupXml, &callbacks), 1);
    processor.uiQuit = false;
    {
        std::lock_guard guard(receivedLock);
        received.clear();
    }
    // The name's length depends on the thread, from one x for thread 0 to four for thread 3, so a
    // longer name's leftover would show in a shorter one.
    const auto nameOf = [](int thread) {
        return L"Message" + std::wstring(static_cast<size_t>(thread + 1), L'x');
    };
    const auto payloadOf = [](int thread, int send) {
        return L"<htmlData><t>" + std::to_wstring(thread) + L"</t><n>" + std::to_wstring(send) +
               L"</n></htmlData>";
    };
    std::vector<std::thread> senders;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The thread number is captured by value because the loop goes on changing it. The other
        // captures are references, which hold because the senders are joined before those locals
        // end.
        senders.emplace_back([&, thread] {
            for (int send = 0; send < kSendsEach; ++send)
                (void)processor.sendSerialisedHTMLDataToUI(nameOf(thread), payloadOf(thread, send));
        });
    }
    for (std::thread& sender : senders) sender.join();

    std::vector<std::wstring> expected;
    for (int thread = 0; thread < kThreads; ++thread) {
        for (int send = 0; send < kSendsEach; ++send)
            expected.push_back(L"LobbyPanel_UI " + nameOf(thread) + L" " + payloadOf(thread, send));
    }
    std::lock_guard guard(receivedLock);
    std::vector<std::wstring> got = received;
    // Arrival order differs from run to run, so both lists are sorted; 4 * 200 = 800 lines must
    // then match one for one.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

}  // namespace
