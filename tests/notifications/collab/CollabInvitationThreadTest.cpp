// An invitation answered on the host's thread while the worker files re-deliveries of it and renders it:
// the state change and the reads of the click take the manager's lock, so nothing races.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/NotificationsManager.h"

#include "notifications/collab/CollabTestSupport.h"

namespace {

using namespace testing_support;

// The recording services on the real manager's lock.
class ManagerLockedServices : public RecordingCollabServices {
  public:
    explicit ManagerLockedServices(NotificationsManager& manager) : manager_(manager) {}
    void underStoreLock(const std::function<void()>& work) override {
        NotificationsManager::Access locked = manager_.access();
        work();
    }

  private:
    NotificationsManager& manager_;
};

TEST(CollabInvitationThreadTest, AcceptWhileTheWorkerRefilesAndRendersTheInvitation) {
    registerCollaborationNotifications();
    NotificationsManager manager;
    ManagerLockedServices services(manager);
    EnvelopeText invitation;
    invitation.payload = invitationPayload();
    ASSERT_TRUE(manager.fileNotification(NotificationEnvelope::fromText(invitation.text()), 2));

    std::atomic<bool> stop{false};
    std::thread worker([&] {
        EnvelopeText redelivery = invitation;
        int round = 0;
        while (!stop.load()) {
            redelivery.payload = invitationPayload(L"Ann" + std::to_wstring(round++));
            (void)manager.fileNotification(NotificationEnvelope::fromText(redelivery.text()), 2);
            std::wstring xml;
            int32_t kind = -1;
            (void)manager.getNotificationXML(L"n-1", xml, kind);
            (void)manager.buildPendingRequestsHeader();
        }
    });
    const std::wstring accept = L"1";
    for (int click = 0; click < 200; ++click) {
        services.handOverSucceeds = click % 2 == 0;
        EXPECT_TRUE(manager.takeActionOnItem(clickMessage(L"n-1", &accept)));
    }
    stop = true;
    worker.join();

    std::lock_guard guard(services.recordLock);
    EXPECT_EQ(services.handedOver.size(), 200u);
    for (const auto& [id, request] : services.handedOver)
        EXPECT_EQ(request.url, L"https://team.example/invites/7/accept");
    EXPECT_EQ(services.reRendered.size(), 100u);
    EXPECT_EQ(services.events.size(), 200u);
}

}  // namespace
