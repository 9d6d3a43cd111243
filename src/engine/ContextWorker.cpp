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
             NotificationWorker::AppUpdateTrays{context.pendingAppUpdateTrays, context.appUpdatesTotal,
                                                [&context] { context.consumeAppsPanelCounts(); }},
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

void GlobalContext::setAppsPanelCounts(int32_t updates, int32_t newApps) {
    {
        std::lock_guard guard(appsPanelCountsLock_);
        appUpdatesCount = updates;
        newAppsCount = newApps;
        appUpdatesTotal = updates + newApps;
        for (std::set<std::wstring>& lowered : loweredForIgnored_)
            lowered.clear();
    }
    workerEvent.set();
}

void GlobalContext::setAppsPanelCount(AppsPanelCount which, int32_t count) {
    {
        std::lock_guard guard(appsPanelCountsLock_);
        (which == AppsPanelCount::Updates ? appUpdatesCount : newAppsCount) = count;
        appUpdatesTotal = appUpdatesCount + newAppsCount;
        loweredForIgnored_[static_cast<size_t>(which)].clear();
    }
    workerEvent.set();
}

void GlobalContext::lowerAppsPanelCountForIgnored(AppsPanelCount which, const std::wstring& updateContext) {
    std::lock_guard guard(appsPanelCountsLock_);
    if (!loweredForIgnored_[static_cast<size_t>(which)].insert(updateContext).second)
        return;
    std::atomic<int32_t>& count = which == AppsPanelCount::Updates ? appUpdatesCount : newAppsCount;
    if (count > 0)
        --count;
    if (appUpdatesTotal > 0)
        --appUpdatesTotal;
}

void GlobalContext::consumeAppsPanelCounts() {
    std::lock_guard guard(appsPanelCountsLock_);
    appUpdatesCount = 0;
    newAppsCount = 0;
    appUpdatesTotal = 0;
}
