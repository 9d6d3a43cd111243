/*
 * Connects the collaboration notifications to the engine: each service call is passed on to the
 * manager, the allow-list, the jump functions or the panel's message processor. Callers reach it
 * through collabServices(), which prefers an installed replacement and otherwise gives the one
 * engine object.
 */
#include "notifications/collab/CollabServices.h"

#include <algorithm>
#include <atomic>
#include <cwctype>

#include "engine/AnalyticsEvents.h"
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
        // The access object holds the lock until the function returns, so it must stay a named
        // local while the work runs.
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
    bool launchProfile(const std::wstring& url) override {
        // A plain-http profile opens over https, whatever the case its scheme is written in.
        const bool plainHttp = url.size() >= 5 && std::equal(url.begin(), url.begin() + 5, L"http:",
                                                             [](wchar_t given, wchar_t lower) {
                                                                 return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(given))) == lower;
                                                             });
        // Replaces the five characters matched, so "HTTP:" becomes "https:" and the rest is kept.
        // An "https:" address differs at its fifth character and passes unchanged.
        return launchPortfolyJumpUrl(plainHttp ? L"https:" + url.substr(5) : url);
    }
    bool isURLAllowed(const std::wstring& url) override {
        return isURLWhitelisted(url, GlobalContext::getInstance().urlAllowList());
    }
    // The leading colons pick the engine's free function; without them the method would call
    // itself.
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
    // Loaded once, so the null test and the use see the same pointer even if another thread
    // installs services in between.
    CollabServices* services = installed.load();
    return services != nullptr ? *services : engineServices();
}

void setCollabServices(CollabServices* services) {
    // Only the pointer is kept: an installed object must outlive its use, or be replaced first.
    installed.store(services);
}
