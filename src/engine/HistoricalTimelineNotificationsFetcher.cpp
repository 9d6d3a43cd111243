#include "engine/HistoricalTimelineNotificationsFetcher.h"

#include <optional>

#include "engine/LoadTimeNotifications.h"
#include "engine/LoaderMessages.h"
#include "engine/TimelinePageWalk.h"
#include "utils/LogSink.h"

namespace {

using namespace loader_messages;
using orra::LogLevel;

constexpr size_t kRequiredCount = 10;
constexpr TimelinePageWalk kWalk{L"Inside processIncomingHistoricalTimelineNotificationsDataOnLoad. ",
                                 TimelinePageWalk::HeldIn::TimelineSection, 0};

template <typename... Args>
void logInside(const wchar_t* text, const Args&... args) {
    orra::logPanel(LogLevel::Debug, kLoaderComponent,
                   std::wstring(L"Inside processIncomingHistoricalTimelineNotificationsDataOnLoad. ") + text, args...);
}

}  // namespace

HistoricalTimelineNotificationsFetcher::HistoricalTimelineNotificationsFetcher(
    NotificationLoaderServices& services, const NotificationLoaderSettings& settings,
    OnLoadTimelineNotificationsFetcher& onLoadFetcher)
    : services_(services), settings_(settings), onLoadFetcher_(onLoadFetcher) {}

bool HistoricalTimelineNotificationsFetcher::reset() {
    loadInProgress_ = false;
    loadStartMs_ = services_.nowMs();
    oldestTimestampMs_ = onLoadFetcher_.oldestTimestampMs();
    countLimit_ = 10;
    notificationsByTime_.clear();
    collectedIds_.clear();
    previousPageXml_.clear();
    pagesRequested_ = 0;
    failedRepliesInRow_ = 0;
    return true;
}

bool HistoricalTimelineNotificationsFetcher::loadHistoryOnce() {
    if (loadInProgress_) {
        if (services_.nowMs() - loadStartMs_ <= settings_.historyWindow.count())
            return false;
        orra::logPanel(LogLevel::Warn, kLoaderComponent,
                       L"HistoricalTimelineNotificationsFetcher : the last load got no answer in time, starting again");
    }
    reset();
    loadInProgress_ = true;
    return sendHistoricalNotificationsRequest(kHistoryLoadContext);
}

bool HistoricalTimelineNotificationsFetcher::sendHistoricalNotificationsRequest(const std::wstring& requestorNamespace) {
    ++pagesRequested_;
    const std::wstring request = buildGetDataByTime({{L"timestamp", std::to_wstring(oldestTimestampMs_)},
                                                     {L"notifications-count-limit", std::to_wstring(countLimit_)},
                                                     {L"request-context", requestorNamespace},
                                                     {L"requestor-namespace", requestorNamespace}});
    orra::logPanel(LogLevel::Debug, kLoaderComponent, L"Sending request for historical notifications : %s", request);
    services_.sendToNotificationService(request);
    return true;
}

void HistoricalTimelineNotificationsFetcher::retryOrEnd() {
    if (++failedRepliesInRow_ <= settings_.maxFailedReplies && pagesRequested_ < settings_.maxPagesPerLoad) {
        (void)sendHistoricalNotificationsRequest(kHistoryLoadContext);
        return;
    }
    endLoad();
}

void HistoricalTimelineNotificationsFetcher::endLoad() {
    previousPageXml_.clear();
    sendHistoricalNotificationsToUI();
}

bool HistoricalTimelineNotificationsFetcher::processIncomingHistoricalTimelineNotificationsDataOnLoad(
    const std::wstring& text) {
    if (services_.isShuttingDown()) {
        logInside(L"Session quitting. So aborting fetching more notifications");
        previousPageXml_.clear();
        return true;
    }
    if (!loadInProgress_) {
        logInside(L"No load under way. Ignoring : %s", text);
        return true;
    }
    const Reply reply = readReply(text);
    switch (reply.kind) {
    case Reply::Kind::Unparsable:
        logInside(L"Unable to parse xml : %s", text);
        previousPageXml_.clear();
        retryOrEnd();
        return true;
    case Reply::Kind::Error:
        if (reply.errorCode == L"1")
            endLoad();
        else
            retryOrEnd();
        return true;
    case Reply::Kind::NoNotifications:
        endLoad();
        return true;
    case Reply::Kind::Page:
        break;
    }
    failedRepliesInRow_ = 0;
    if (reply.items.empty()) {
        logInside(L"No notifications exist : %s", text);
        endLoad();
        return true;
    }

    const std::optional<int64_t> pageMinimum =
        walkTimelinePage(reply, kWalk, services_, [this](const PageItem& item) {
            collectedIds_[item.id] = true;
            notificationsByTime_.emplace(*item.timestamp, item.id);
            if (collectedIds_.size() < kRequiredCount)
                return true;
            logInside(L"Already got the required batch of notifications. Ignoring the others....");
            return false;
        });

    const int64_t elapsed = services_.nowMs() - loadStartMs_;
    const bool goOn = elapsed >= 0 && elapsed <= settings_.historyWindow.count() &&
                      collectedIds_.size() < kRequiredCount && pagesRequested_ < settings_.maxPagesPerLoad;
    if (!notificationsByTime_.empty())
        oldestTimestampMs_ = notificationsByTime_.begin()->first;
    if (pageMinimum && *pageMinimum < oldestTimestampMs_)
        oldestTimestampMs_ = *pageMinimum;
    const auto itemCount = static_cast<int64_t>(reply.items.size());
    if (goOn) {
        if (reply.pageXml == previousPageXml_) {
            if (itemCount < countLimit_)
                oldestTimestampMs_ -= 2;
        } else {
            previousPageXml_ = reply.pageXml;
        }
    }
    onLoadFetcher_.setOldestTimestampMs(oldestTimestampMs_);
    if (!goOn) {
        endLoad();
        return true;
    }
    if (itemCount >= countLimit_)
        countLimit_ += 10;
    (void)sendHistoricalNotificationsRequest(kHistoryLoadContext);
    return true;
}

void HistoricalTimelineNotificationsFetcher::sendHistoricalNotificationsToUI() {
    NotificationListMessage group(L"HistoricalTimelineNotification");
    appendNewestFirst(notificationsByTime_, services_, group);
    const std::wstring message = group.text();
    orra::logPanel(LogLevel::Debug, kLoaderComponent, L"Sending Historical notifications to UI : %s", message);
    services_.sendHTMLContentToUI(message);
    loadInProgress_ = false;
}
