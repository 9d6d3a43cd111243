#include "engine/EngineLoaderServices.h"

#include <chrono>
#include <memory>

#include "engine/GlobalContext.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationTypes.h"
#include "engine/NotificationsManager.h"
#include "engine/PanelServices.h"

namespace {

GlobalContext& context() {
    return GlobalContext::getInstance();
}

}  // namespace

int64_t EngineLoaderServices::nowMs() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() * 1000;
}

bool EngineLoaderServices::isShuttingDown() const {
    return context().sessionQuitting;
}

bool EngineLoaderServices::stopLoading() const {
    return context().m_bStopLoadingInitialNotifications;
}

void EngineLoaderServices::setStopLoading() {
    context().m_bStopLoadingInitialNotifications = true;
}

bool EngineLoaderServices::signInComplete() const {
    return context().signedIn;
}

bool EngineLoaderServices::pinnedNotificationsEnabled() const {
    return context().pinnedNotificationsFeature;
}

void EngineLoaderServices::sendToNotificationService(const std::wstring& request) {
    sendMessageToQNSClient(request);
}

void EngineLoaderServices::sendHTMLContentToUI(const std::wstring& htmlContent) {
    if (PanelServices* services = context().services())
        (void)services->sendHTMLContentToUI(htmlContent);
}

void EngineLoaderServices::sendPendingRequestsHeader() {
    manager_.sendPendingRequestsHeader();
}

void EngineLoaderServices::reportNotificationsExist() {
    (void)context().setGettingStartedState(L"NotificationsExist", L"1");
}

bool EngineLoaderServices::isTimelinePair(const std::wstring& type, const std::wstring& subType) const {
    return isTimelineNotificationType(type, subType);
}

bool EngineLoaderServices::isUpdatesPair(const std::wstring& type, const std::wstring& subType) const {
    return isUpdatesNotificationType(type, subType);
}

bool EngineLoaderServices::parseNotification(const std::wstring& envelope, int32_t deliveryKind) {
    std::wstring filed = envelope;
    return manager_.parseNotification(filed, deliveryKind);
}

bool EngineLoaderServices::timelineSectionHolds(const std::wstring& id) {
    return manager_.holdsTimelineNotification(id);
}

bool EngineLoaderServices::pinnedSectionHolds(const std::wstring& id) {
    // One store holds both sections; an object shows in the pinned one while its pin flag is set.
    NotificationsManager::Access locked = manager_.access();
    const std::shared_ptr<NotificationBase> held = locked.timeline().findNotification(id);
    return held && held->getIsPinned();
}

bool EngineLoaderServices::isShownInTimeline(const std::wstring& id) {
    return manager_.isShownInTimeline(id);
}

bool EngineLoaderServices::holdsNotification(const std::wstring& id) {
    return manager_.access().lookupIdInCategoryMaps(id) != nullptr;
}

bool EngineLoaderServices::notificationXml(const std::wstring& id, std::wstring& xml) {
    int32_t kind = -1;
    return manager_.getNotificationXML(id, xml, kind);
}

bool EngineLoaderServices::liveUpdatesNotificationXml(const std::wstring& id, std::wstring& xml) {
    NotificationsManager::Access locked = manager_.access();
    const std::shared_ptr<NotificationBase> held = locked.updates().findNotification(id);
    return held && held->getState() != NotificationState::Expired && held->getNotificationXML(id, xml);
}

bool EngineLoaderServices::isListItemShownInTimeline(const std::wstring& fragment) {
    return ::isListItemShownInTimeline(manager_, fragment);
}
