#include "notifications/collab/CollabServices.h"

#include <atomic>

#include "engine/AnalyticsEvents.h"
#include "engine/ContainerQueries.h"
#include "engine/GlobalContext.h"
#include "engine/InvitationActions.h"
#include "engine/NotificationsManager.h"
#include "engine/PortfolyJumpUrl.h"
#include "engine/UrlAllowList.h"
#include "engine/WebPages.h"
#include "processor/LobbyAppBLMessageProcessor.h"

namespace {

NotificationsManager& manager() {
    return GlobalContext::getInstance().notificationsManager;
}

class EngineCollabServices final : public CollabServices {
  public:
    void underStoreLock(const std::function<void()>& work) override {
        NotificationsManager::Access locked = manager().access();
        work();
    }

    bool handOverRequest(const std::wstring& notificationId, const ActionRequest& request) override {
        return sendAcceptOrRejectCallToUI(notificationId, request);
    }

    void sendNotificationForIDToUI(const std::wstring& notificationId) override {
        (void)GlobalContext::getInstance().sendNotificationForIDToUI(notificationId);
    }

    bool openJumpURL(const JumpURLRequest& request) override { return openQIDJumpURLAndHandleErrors(request); }
    // The jump itself opens an http address, of any case, over https.
    bool launchProfile(const std::wstring& url) override { return launchPortfolyJumpUrl(url); }
    bool isURLAllowed(const std::wstring& url) override {
        return isURLWhitelisted(url, GlobalContext::getInstance().urlAllowList());
    }
    void sendAnalyticsEvent(AnalyticsEventData& event) override { ::sendAnalyticsEvent(event); }
    void openUpdatesSection() override {
        LobbyAppBLMessageProcessor::getInstance().sendMessageToContainerToOpenURSection(L"<noxml/>");
    }
    void switchToTimeline() override { LobbyAppBLMessageProcessor::getInstance().switchToTimelineAndShowLobbyPanel(); }
};

EngineCollabServices& engineServices() {
    static EngineCollabServices services;
    return services;
}

std::atomic<CollabServices*> installed{nullptr};

}  // namespace

bool CollabServices::fetchAccessToken(std::wstring& token) {
    ContainerClient* client = GlobalContext::getInstance().containerClient.get();
    return client != nullptr && ::fetchAccessToken(*client, token);
}

CollabServices& collabServices() {
    CollabServices* services = installed.load();
    return services != nullptr ? *services : engineServices();
}

void setCollabServices(CollabServices* services) {
    installed.store(services);
}
