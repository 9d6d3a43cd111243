#include "notifications/collab/CollabServices.h"

#include <atomic>

#include "engine/AnalyticsEvents.h"
#include "engine/GlobalContext.h"
#include "engine/InvitationActions.h"
#include "engine/NotificationListMessage.h"
#include "engine/NotificationsManager.h"
#include "engine/PanelServices.h"
#include "engine/PortfolyJumpUrl.h"
#include "engine/UrlAllowList.h"
#include "engine/WebPages.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "utils/LogSink.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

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
        PanelServices* services = GlobalContext::getInstance().services();
        std::wstring fragment;
        int32_t kind = -1;
        if (services == nullptr || !manager().getNotificationXML(notificationId, fragment, kind)) return;
        NotificationListMessage message(L"UpdateNotification");
        if (!message.append(fragment)) return;
        orra::logPanel(orra::LogLevel::Debug, kComponent,
                       L"GlobalContext::sendNotificationForIDToUI : Sending notification to UI to re-render : %s",
                       fragment);
        (void)services->sendHTMLContentToUI(message.text());
    }

    bool openJumpURL(const JumpURLRequest& request) override { return openQIDJumpURLAndHandleErrors(request); }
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

CollabServices& collabServices() {
    CollabServices* services = installed.load();
    return services != nullptr ? *services : engineServices();
}

void setCollabServices(CollabServices* services) {
    installed.store(services);
}
