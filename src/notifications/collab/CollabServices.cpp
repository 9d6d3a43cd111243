#include "notifications/collab/CollabServices.h"

#include <atomic>
#include <mutex>

#include "engine/AnalyticsEvents.h"
#include "engine/GlobalContext.h"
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

std::atomic<NotificationsManager*> boundManager{nullptr};

class EngineCollabServices final : public CollabServices {
  public:
    void underStoreLock(const std::function<void()>& work) override {
        if (NotificationsManager* manager = boundManager.load()) {
            NotificationsManager::Access locked = manager->access();
            work();
            return;
        }
        std::lock_guard guard(unboundLock_);
        work();
    }

    bool handOverRequest(const std::wstring& /*notificationId*/, const ActionRequest& /*request*/) override {
        // The UI hand-over belongs to the engine's invitation actions, which have not arrived yet: a
        // request that cannot be handed over fails, and the invitation is shown as open again.
        orra::logPanel(orra::LogLevel::Warn, kComponent, L"runHttpUrl hand-over is not available");
        return false;
    }

    void sendNotificationForIDToUI(const std::wstring& notificationId) override {
        NotificationsManager* manager = boundManager.load();
        PanelServices* services = GlobalContext::getInstance().services();
        if (manager == nullptr || services == nullptr) return;
        std::wstring fragment;
        int32_t kind = -1;
        if (!manager->getNotificationXML(notificationId, fragment, kind)) return;
        NotificationListMessage message(L"UpdateNotification");
        if (!message.append(fragment)) return;
        const std::wstring text = message.text();
        orra::logPanel(orra::LogLevel::Debug, kComponent,
                       L"GlobalContext::sendNotificationForIDToUI : Sending notification to UI to re-render : %s",
                       fragment);
        (void)services->sendHTMLContentToUI(text);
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

  private:
    std::mutex unboundLock_;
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

void setCollabNotificationsManager(NotificationsManager* manager) {
    boundManager.store(manager);
}
