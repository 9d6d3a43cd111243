#pragma once

// The context's notification worker wired to what it serves: the context's queue, wake-up event, held
// app-update trays and Apps total, the notifications store, and the host through the panel's services and
// the context's container and tray clients.

#include <memory>

#include "engine/NotificationWorker.h"

class GlobalContext;

// The host side of the worker: the panel's UI, the container's dock and the tray extension.
class ContextWorkerOutput : public LiveNotificationOutput {
  public:
    explicit ContextWorkerOutput(GlobalContext& context) : context_(context) {}

    void sendHTMLContentToUI(const std::wstring& htmlContent) override;
    void sendShowHeaderBarToUI(int32_t headerKind, const std::wstring& headerText) override;
    void sendUpdateDock(const Dock& dock) override;
    void showTrayNotification(TrayNotificationData& notification) override;
    void removeTrayNotification(const std::wstring& payload) override;

  private:
    GlobalContext& context_;
};

// The worker with its store and output, as the context owns it.
struct ContextWorker {
    std::unique_ptr<LiveNotificationStore> store;
    ContextWorkerOutput output;
    NotificationWorker worker;

    ContextWorker(GlobalContext& context, std::unique_ptr<LiveNotificationStore> liveStore);
};

// The store the context's worker files into.
[[nodiscard]] std::unique_ptr<LiveNotificationStore> makeContextLiveStore(GlobalContext& context);
