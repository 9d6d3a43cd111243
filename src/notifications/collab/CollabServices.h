#pragma once

// What the collaboration notifications ask of the engine and the processor when the user clicks: the
// notifications manager's lock for the invitation's state, the hand-over of a request to the panel's UI,
// the re-render of an item, web pages through the container's sign-in jump, analytics and the panel's
// views. The engine's own implementation is installed by default; tests install a recording one.
//
// Called on the host's thread, never under a lock of the engine, except what runs inside underStoreLock,
// which must neither send nor call out.

#include <functional>
#include <string>

#include "engine/ActionRequest.h"
#include "host/ContainerRecords.h"
#include "host/TrayRecords.h"

class CollabServices {
  public:
    virtual ~CollabServices() = default;

    // Runs `work` under the lock that guards every notification object.
    virtual void underStoreLock(const std::function<void()>& work) = 0;
    // Hands the invitation's request to the panel's UI ("runHttpUrl"); false when it was not handed over.
    [[nodiscard]] virtual bool handOverRequest(const std::wstring& notificationId, const ActionRequest& request) = 0;
    // Sends the item of that id to the panel again, with its current state ("UpdateNotification").
    virtual void sendNotificationForIDToUI(const std::wstring& notificationId) = 0;
    // A page through the container's sign-in jump; false when the container reported a network problem.
    [[nodiscard]] virtual bool openJumpURL(const JumpURLRequest& request) = 0;
    // A user's profile page, through the profile jump.
    [[nodiscard]] virtual bool launchProfile(const std::wstring& url) = 0;
    [[nodiscard]] virtual bool isURLAllowed(const std::wstring& url) = 0;
    virtual void sendAnalyticsEvent(AnalyticsEventData& event) = 0;
    virtual void openUpdatesSection() = 0;
    virtual void switchToTimeline() = 0;
};

// The installed services (the engine's unless a test installed its own).
[[nodiscard]] CollabServices& collabServices();
// Installs `services` (not owned; null restores the engine's). Before any click, or from a test.
void setCollabServices(CollabServices* services);
