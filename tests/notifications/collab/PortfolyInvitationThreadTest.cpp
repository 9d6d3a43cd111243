// Portfolio invitations answered on the host's thread while the worker renders the same invitations and
// counts the pending requests: the state changes and the click's reads take the manager's lock.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "notifications/collab/CollabFixtures.h"
#include "notifications/collab/PortfolyTestSupport.h"

namespace {

using namespace testing_support;

// The 150 clicks rotate over three invitations and succeed on even numbers. As 2 and 3 share no
// factor, each invitation meets both outcomes: p-1 gets clicks 0, 3 and 6, which succeed, fail and
// succeed.
TEST(PortfolyInvitationThreadTest, AcceptsWhileTheWorkerRendersAndCountsTheSameInvitations) {
    registerCollaborationNotifications();
    NotificationsManager manager;
    ManagerLockedServices<PortfolyRecordingServices> services(manager);
    const wchar_t* subTypes[] = {L"invitation.coown.collection", L"invitation.coown.project",
                                 L"invitation.feedback.circle"};
    const std::wstring ids[] = {L"p-1", L"p-2", L"p-3"};
    for (size_t at = 0; at < std::size(ids); ++at) {
        ASSERT_TRUE(manager.fileNotification(
            NotificationEnvelope::fromText(portfolyEnvelope(subTypes[at], fullPortfolyPayload(), ids[at])),
            2));
    }

    std::atomic<bool> stop{false};
    // The results are ignored because the state seen in a given round depends on timing; the
    // worker is there to read while the clicks write.
    std::thread worker([&] {
        while (!stop.load()) {
            for (const std::wstring& id : ids) {
                std::wstring xml;
                int32_t kind = -1;
                (void)manager.getNotificationXML(id, xml, kind);
            }
            (void)manager.buildPendingRequestsHeader();
        }
    });
    const std::wstring accept = L"1";
    for (int click = 0; click < 150; ++click) {
        services.handOverSucceeds = click % 2 == 0;
        EXPECT_TRUE(manager.takeActionOnItem(clickMessage(ids[click % 3], &accept)));
    }
    // The worker uses the manager and the ids by reference, so it must be joined before they go
    // out of scope.
    stop = true;
    worker.join();

    std::lock_guard guard(services.recordLock);
    // Failed hand-overs are recorded too, hence 150; the 75 odd clicks fail and have their
    // invitation rendered again.
    EXPECT_EQ(services.handedOver.size(), 150u);
    for (const auto& [id, request] : services.handedOver)
        EXPECT_EQ(request.url,
                  L"https://portfoly.example/accept?t=tok%2Ben%2F42%3D&again=%3C%25qidAccessToken%25%3E");
    EXPECT_EQ(services.reRendered.size(), 75u);
    EXPECT_EQ(services.events.size(), 150u);
}

}  // namespace
