// The notification service's answers to the loaders' requests and its signals, as property changes, and
// the UI's request for older timeline notifications: each goes to the loader that owns it.

#include "engine/GlobalContext.h"
#include "engine/NotificationsManager.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "utils/LogSink.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyAppBLMessageProcessor";

// Looked up on each call, so the handlers keep no pointer of their own to the loaders.
NotificationLoaders& loaders() {
    return GlobalContext::getInstance().notificationsManager.loaders();
}

// The loader's verdict on the payload becomes the reply the sender sees.
HandlerResult replyFor(bool taken) {
    return HandlerResult::ofStatic(taken ? L"Success" : L"Failure");
}

// The format needs one %s, which receives the payload.
void logReceived(const wchar_t* format, const std::wstring& payload) {
    orra::logPanel(orra::LogLevel::Debug, kComponent, format, payload);
}

}  // namespace

// The four GroupLoaded handlers work alike: log, pass the payload unparsed to the one loader that
// asked for it, and answer with that loader's result. Sending an answer to another loader would
// leave the one that asked without its data.
HandlerResult LobbyAppBLMessageProcessor::timelineGroupLoaded(const std::wstring& payload) {
    logReceived(L"Received notification for history of timeline notifications....%s", payload);
    return replyFor(loaders().onLoadFetcher().processIncomingTimelineNotificationsDataOnLoad(payload));
}

HandlerResult LobbyAppBLMessageProcessor::pinnedGroupLoaded(const std::wstring& payload) {
    logReceived(L"Received pinned notification :%s", payload);
    return replyFor(loaders().pinnedFetcher().processIncomingPinnedNotificationsDataOnLoad(payload));
}

// Belongs to the same loader that getHistoricalNotifications starts, so a request for older items
// and its answer meet in historyFetcher.
HandlerResult LobbyAppBLMessageProcessor::historyGroupLoaded(const std::wstring& payload) {
    logReceived(L"Received notification for scrolled history....%s", payload);
    return replyFor(loaders().historyFetcher().processIncomingHistoricalTimelineNotificationsDataOnLoad(payload));
}

HandlerResult LobbyAppBLMessageProcessor::updatesRequestsGroupLoaded(const std::wstring& payload) {
    logReceived(L"Received notification for history of updates and requests notifications....%s", payload);
    return replyFor(loaders().updatesRequestsLoader().processIncomingHistoricalUpdateNotification(payload));
}

// A signal carries no loaded group; it makes the loaders request the notifications by id. The
// reply is Success regardless, because the request gives no result here.
HandlerResult LobbyAppBLMessageProcessor::timelineSignalled(const std::wstring& payload) {
    logReceived(L"Received notification for available timeline notifications....%s", payload);
    loaders().requestTimelineNotificationsByID(payload);
    return replyFor(true);
}

// Counterpart of timelineSignalled for updates and requests, with the same unconditional Success.
HandlerResult LobbyAppBLMessageProcessor::updatesRequestsSignalled(const std::wstring& payload) {
    logReceived(L"Received notification for available updates and requests notifications....%s", payload);
    loaders().requestUpdatesNotificationsByID(payload);
    return replyFor(true);
}

// The UI's payload is not used. The reply tells only what loadHistoryOnce returned; the
// notifications themselves arrive later through historyGroupLoaded.
HandlerResult LobbyAppBLMessageProcessor::getHistoricalNotifications(const std::wstring& /*payload*/) {
    orra::logPanel(orra::LogLevel::Debug, kComponent,
                   L"LobbyAppBLMessageProcessor::getHistoricalNotifications : UI message to BL to fetch historical "
                   L"notifications");
    return replyFor(loaders().historyFetcher().loadHistoryOnce());
}
