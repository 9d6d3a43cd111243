#include "engine/ContextWorker.h"

#include "engine/GlobalContext.h"
#include "engine/ManagerLiveStore.h"
#include "engine/PanelServices.h"

void ContextWorkerOutput::sendHTMLContentToUI(const std::wstring& htmlContent) {
    if (PanelServices* services = context_.services())
        (void)services->sendHTMLContentToUI(htmlContent);
}

void ContextWorkerOutput::sendShowHeaderBarToUI(int32_t headerKind, const std::wstring& headerText) {
    if (PanelServices* services = context_.services())
        services->sendShowHeaderBarToUI(headerKind, headerText);
}

void ContextWorkerOutput::sendUpdateDock(const Dock& dock) {
    if (context_.containerClient)
        (void)context_.containerClient->sendUpdateDock(dock);
}

void ContextWorkerOutput::showTrayNotification(TrayNotificationData& notification) {
    (void)context_.showTrayNotification(notification);
}

void ContextWorkerOutput::removeTrayNotification(const std::wstring& payload) {
    if (context_.trayClient)
        (void)context_.trayClient->removeTrayNotification(payload);
}

ContextWorker::ContextWorker(GlobalContext& context, std::unique_ptr<LiveNotificationStore> liveStore)
    : store(std::move(liveStore)),
      output(context),
      worker(*store, output, context.workerEvent,
             NotificationWorker::AppUpdateTrays{context.pendingAppUpdateTrays, context.appUpdatesTotal},
             context.localizedStrings.get(LocalizedStringId::APP_UPDATES_AVAILABLE_MULTIPLE)) {}

std::unique_ptr<LiveNotificationStore> makeContextLiveStore(GlobalContext& context) {
    return std::make_unique<ManagerLiveStore>(context.notificationsManager, [&context](const std::wstring& type) {
        return context.trayPrefs && context.trayPrefs->isFeatureEnabled(type);
    });
}

bool GlobalContext::startWorkerThread() {
    std::lock_guard guard(workerLock_);
    if (!worker_)
        worker_ = std::make_unique<ContextWorker>(*this, makeContextLiveStore(*this));
    return worker_->worker.start([this](std::wstring& text) { return messageQueue.popMessage(text); },
                                 [this] { return messageQueue.getCount(); }, [this] { return isRunning(); });
}

void GlobalContext::stopWorker() {
    std::lock_guard guard(workerLock_);
    if (worker_)
        worker_->worker.stop();
}
