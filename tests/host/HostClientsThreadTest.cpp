// Eight threads send through the clients while the host's thread delivers messages to the loaded library;
// the emulator records everything under its lock. Run under ThreadSanitizer by the race build.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/ContainerClient.h"
#include "host/PrefsClient.h"
#include "host/ProcessMessageManager.h"
#include "host/TrayClient.h"
#include "support/LoadedPanel.h"
#include "support/XmlFields.h"

namespace {

constexpr int kSenders = 8;
constexpr int kRounds = 40;
constexpr int kRequestsPerRound = 4;
// The deliveries cycle through three kinds of message, so each kind is delivered 100 times.
constexpr int kDeliveries = 300;

class HostClientsThreadTest : public testing_support::LoadedPanel {};

TEST_F(HostClientsThreadTest, SendersAndTheHostThreadRunTogether) {
    start();
    // Replies are stored before the threads start. Each one differs from what a failed request
    // would return, so a lost answer is noticed.
    host.setReply(L"K5Container_BL", L"UpdateDock", L"true");
    host.setReply(L"K5Prefs_CoreExt", L"GetValue", L"1");
    host.setReply(L"TrayNotificationManager_CoreExt", L"ShowTrayNotification", L"shown");
    host.setReply(L"AppsPanel_BL", L"Ping", L"pong");

    // The clients take their block from a processor, as the panel's own do.
    ProcessMessageManager processor;
    // This processor belongs to the test itself, apart from the one in the loaded library, but
    // both use the same callback table and so the same emulator.
    ASSERT_EQ(processor.initialize(testing_support::kStartupXml, &host.callbacks()), 1);
    const CallbackBlock* callbacks = processor.callbacks();
    // The clients are declared after the processor whose block they point to, so they are
    // destroyed before it.
    ContainerClient container({L"LobbyPanel_BL", L"1.0", L"instance-7", L"K5Container_BL", L"1.0", L""},
                              callbacks, true);
    PrefsClient prefs(callbacks, {L"LobbyPanel_BL", L"1.0", L"instance-7", L"K5Prefs_CoreExt", L"1.0",
                                  L"com.quillon.qslc.lobby", false});
    TrayClient tray(callbacks, {L"LobbyPanel_BL", L"1.0", L"instance-7"});
    // Taken after both initializations, so messages sent while starting do not enter the total
    // below.
    const size_t sentBefore = host.sentMessages().size();

    // The senders count failures here and the main thread checks the sum once, after they have
    // ended.
    std::atomic<int> failures{0};
    std::vector<std::thread> senders;
    for (int sender = 0; sender < kSenders; ++sender) {
        // The sender number is captured by value because the loop goes on changing its variable;
        // everything else is shared by reference and outlives the threads through the joins below.
        senders.emplace_back([&, sender] {
            for (int round = 0; round < kRounds; ++round) {
                // The count is unique for each request as long as there are fewer than 1000
                // rounds: sender 3 in round 7 sends 3007.
                if (!container.sendUpdateDock({true, sender * 1000 + round}))
                    ++failures;
                std::wstring value;
                // The default is 0 and the stored reply is 1, so falling back to the default
                // counts as a failure.
                if (!prefs.getPrefValue(L"key-" + std::to_wstring(sender), L"0", value) || value != L"1")
                    ++failures;
                TrayNotificationData notification;
                notification.notificationID = std::to_wstring(round);
                if (tray.showTrayNotification(notification) != L"shown")
                    ++failures;
                if (processor.sendToApplet(L"AppsPanel_BL", L"1.0", L"Ping", L"<p/>") != L"pong")
                    ++failures;
            }
        });
    }
    for (int delivery = 0; delivery < kDeliveries; ++delivery) {
        switch (delivery % 3) {
            case 0:
                EXPECT_EQ(host.deliver(message(L"proxyCredentialsUpdated", L"<x/>")).text, L"Success");
                break;
            case 1:
                EXPECT_EQ(host.deliver(message(L"OnUIQuit")).text, L"0");
                break;
            default:
                EXPECT_EQ(host.deliver(message(L"NoSuchMessage")).text, L"");
                break;
        }
    }
    // The joins must come before the checks, since only then are all messages recorded and the
    // failure count final.
    for (std::thread& sender : senders) sender.join();

    EXPECT_EQ(failures.load(), 0);
    const auto sent = host.sentMessages();
    // Eight senders times 40 rounds times 4 requests make 1280 messages. The sum also requires
    // that the deliveries in between cause no message of their own.
    ASSERT_EQ(sent.size() - sentBefore, size_t{kSenders * kRounds * kRequestsPerRound});
    for (size_t index = sentBefore; index < sent.size(); ++index) {
        // The Ping payload is a literal of this test. The other payloads are written by the
        // clients, so parsing them shows whether concurrent writers mixed their texts.
        if (sent[index].name == L"Ping")
            continue;
        ASSERT_TRUE(testing_support::parseRoot(sent[index].payload).parsed) << "message " << index;
    }
    EXPECT_EQ(host.unreleasedReplies(), 0);
    EXPECT_EQ(host.finalize(L"done"), 1);
}

}  // namespace
