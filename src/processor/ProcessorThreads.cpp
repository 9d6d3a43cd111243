// The processor's time-string thread, the common stop of every shutdown and reset, and the network alert.

#include "engine/GlobalContext.h"
#include "engine/NotificationsManager.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "utils/LogSink.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyAppBLMessageProcessor";
constexpr wchar_t kSuccess[] = L"Success";

}  // namespace

void LobbyAppBLMessageProcessor::ThreadProcUpdateTimeStamp() {
    // Built under the manager's lock, sent after it.
    const std::optional<std::wstring> message =
        GlobalContext::getInstance().notificationsManager.buildTimestampUpdateMessage();
    if (!message)
        return;
    orra::logPanel(LogLevel::Trace, kComponent,
                   L"LobbyAppBLMessageProcessor::ThreadProcUpdateTimeStamp : Sending message to UI to update "
                   L"timestamp : %s",
                   *message);
    (void)sendHTMLContentToUI(*message);
}

bool LobbyAppBLMessageProcessor::resetThreadHandles() {
    GlobalContext& context = GlobalContext::getInstance();
    context.sessionQuitting = true;
    context.m_bStopLoadingInitialNotifications = true;
    // The flags are set before any loop wakes, so every loop that wakes sees the stop.
    context.notificationsManager.urRequestsEvent.set();
    context.workerEvent.set();
    timeStampEvent.set();
    context.notificationsManager.pinnedRequestEvent.set();
    (void)timeStampThread.join();
    return true;
}

HandlerResult LobbyAppBLMessageProcessor::ShuttingDown(const std::wstring& /*payload*/) {
    orra::logPanel(LogLevel::Debug, kComponent, L"ShuttingDown message received");
    (void)resetThreadHandles();
    (void)GlobalContext::getInstance().stopWorkerThread(true);
    return HandlerResult::ofStatic(kSuccess);
}

HandlerResult LobbyAppBLMessageProcessor::HEX_NETWORK_ERROR(const std::wstring& /*payload*/) {
    AlertData alert;
    alert.visibilityState = 3;
    alert.showIcon = true;
    alert.iconType = 0;
    alert.isModal = true;
    alert.onActionMessage = L"HEX_NETWORK_ERROR_RETRY";
    if (GlobalContext& context = GlobalContext::getInstance(); context.containerClient)
        (void)context.containerClient->showAlert(alert);
    return HandlerResult::ofStatic(kSuccess);
}

HandlerResult LobbyAppBLMessageProcessor::HEX_NETWORK_ERROR_RETRY(const std::wstring& /*payload*/) {
    m_bLoadDone = false;
    reset(false);
    CreateView();
    return HandlerResult::ofStatic(kSuccess);
}
