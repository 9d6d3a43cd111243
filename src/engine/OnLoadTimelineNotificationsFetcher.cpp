/*
 * Runs the first timeline load as a loop of request and reply: start sends one request, and each
 * reply then leads to an older page, a retry or the end of the load. m_nextTimestampMs and
 * m_countLimit carry the position from page to page, m_loadedIds remembers the ids taken so far,
 * and m_loadedByTimestamp holds the group about to be sent. Follow-up requests go through
 * askForNextPage, which enforces the page bound. Raising loadGeneration_ cancels a request still
 * waiting in the scheduler.
 */
#include "engine/OnLoadTimelineNotificationsFetcher.h"

#include <algorithm>

#include "engine/LoadTimeNotifications.h"
#include "engine/LoaderMessages.h"
#include "utils/LogSink.h"

namespace {

using namespace loader_messages;
using orra::LogLevel;

// Compared with m_loadedIds, which spans the pages of a load: 6 kept from the first page and 4
// from the second reach it.
constexpr size_t kRequiredCount = 10;
constexpr wchar_t kProcessPrefix[] =
    L"OnLoadTimelineNotificationsFetcher::processIncomingTimelineNotificationsDataOnLoad : ";

template <typename... Args>
void log(LogLevel level, const std::wstring& format, const Args&... args) {
    orra::logPanel(level, kLoaderComponent, format, args...);
}

// text becomes part of the format string, so reply data belongs in args, where a percent sign in
// it is not taken for a placeholder.
template <typename... Args>
void logProcess(LogLevel level, const wchar_t* text, const Args&... args) {
    log(level, std::wstring(kProcessPrefix) + text, args...);
}

void logSending(const std::wstring& request) {
    log(LogLevel::Debug,
        L"OnLoadTimelineNotificationsFetcher::sendOnLoadTimelineNotificationsDataRequest : Sending request for on "
        L"load timeline notifications data : %s",
        request);
}

}  // namespace

// The three references are kept, so their objects must outlive the fetcher. The count limit is
// still 0 here; start or reset has to run before the first request to raise it to 10.
OnLoadTimelineNotificationsFetcher::OnLoadTimelineNotificationsFetcher(NotificationLoaderServices& services,
                                                                       const NotificationLoaderSettings& settings,
                                                                       TaskScheduler& scheduler)
    : services_(services), settings_(settings), scheduler_(scheduler) {
    m_loadStartTimeMs = services_.nowMs();
    m_nextTimestampMs = m_loadStartTimeMs;
}

bool OnLoadTimelineNotificationsFetcher::start() {
    reset();
    // The first request does not pass through askForNextPage, so it is counted here. With
    // maxPagesPerLoad at 5, four follow-ups go out and the fifth call of askForNextPage ends the
    // load.
    pagesRequested_ = 1;
    return sendOnLoadTimelineNotificationsDataRequest(kTimelineLoadContext);
}

bool OnLoadTimelineNotificationsFetcher::reset() {
    ++loadGeneration_;
    m_bNotificationsExistReported = false;
    m_loadStartTimeMs = services_.nowMs();
    m_countLimit = 10;
    // A point kept from an earlier load would skip everything newer than it.
    m_nextTimestampMs = m_loadStartTimeMs;
    m_loadedByTimestamp.clear();
    m_loadedIds.clear();
    m_lastPageXml.clear();
    pagesRequested_ = 0;
    pausesInRow_ = 0;
    failedRepliesInRow_ = 0;
    return true;
}

std::wstring OnLoadTimelineNotificationsFetcher::buildRequest(const std::wstring& context) const {
    return buildGetDataByTime({{L"timestamp", std::to_wstring(m_nextTimestampMs)},
                               {L"notifications-count-limit", std::to_wstring(m_countLimit)},
                               {L"request-context", context},
                               {L"requestor-namespace", context}});
}

bool OnLoadTimelineNotificationsFetcher::sendOnLoadTimelineNotificationsDataRequest(const std::wstring& context) {
    if (m_nextTimestampMs == 0)
        m_nextTimestampMs = services_.nowMs();
    const std::wstring request = buildRequest(context);
    if (request.empty())
        return false;
    logSending(request);
    services_.sendToNotificationService(request);
    return true;
}

// Builds the request from the current m_nextTimestampMs and m_countLimit, so callers settle both
// beforehand. Left unchanged, they repeat the last request, which is how a failed one is retried.
void OnLoadTimelineNotificationsFetcher::askForNextPage(Pace pace) {
    if (++pagesRequested_ > settings_.maxPagesPerLoad) {
        log(LogLevel::Warn, L"OnLoadTimelineNotificationsFetcher : %d pages asked for, ending the load",
            settings_.maxPagesPerLoad);
        endLoadWithWhatItHas();
        return;
    }
    if (pace == Pace::Now) {
        pausesInRow_ = 0;
        (void)sendOnLoadTimelineNotificationsDataRequest(kTimelineLoadContext);
        return;
    }
    // The host's thread never waits: the next request goes out later from the scheduler's thread, unless the
    // load was reset or stopped in between. Each pause in a row is twice as long as the one before.
    const auto delay = std::min(settings_.emptyPageRetry * (int64_t{1} << std::min(pausesInRow_, 20)),
                                settings_.emptyPageRetryCap);
    // Raised after the delay is worked out, so the first pause has factor 1, then 2, 4 and so on.
    // A base of 500 ms with a cap of 3000 ms gives 500, 1000, 2000, 3000. The exponent stops at
    // 20, which keeps the shift within 64 bits however long the run gets.
    ++pausesInRow_;
    const uint64_t generation = loadGeneration_.load();
    // The capture calls buildRequest at once, on the caller's thread, because the paging fields
    // have no lock and must not be read inside the task. A paging point set during the pause does
    // not change this request.
    scheduler_.runLater(delay, [this, generation, request = buildRequest(kTimelineLoadContext)] {
        if (generation != loadGeneration_.load() || services_.isShuttingDown() || services_.stopLoading())
            return;
        logSending(request);
        services_.sendToNotificationService(request);
    });
}

// With maxFailedReplies at 3, three failures in a row are each followed by a new request and the
// fourth ends the load. Retries count against the page bound too.
void OnLoadTimelineNotificationsFetcher::retryOrEnd() {
    if (++failedRepliesInRow_ <= settings_.maxFailedReplies) {
        askForNextPage(Pace::Now);
        return;
    }
    log(LogLevel::Warn, L"OnLoadTimelineNotificationsFetcher : %d failed replies in a row, ending the load",
        failedRepliesInRow_ - 1);
    endLoadWithWhatItHas();
}

// Closes the load on both sides: the new generation drops a scheduled request, and the stop flag
// turns away a reply that still comes in.
void OnLoadTimelineNotificationsFetcher::endLoadWithWhatItHas() {
    ++loadGeneration_;
    m_lastPageXml.clear();
    services_.setStopLoading();
    if (m_loadedByTimestamp.empty())
        sendNoMoreToUI();
    else
        sendLoadedGroupToUI();
}

void OnLoadTimelineNotificationsFetcher::sendNoMoreToUI() {
    services_.sendHTMLContentToUI(emptyHtmlContent(L"NoMoreTimelineNotification"));
}

// The shutdown and stop checks come before parsing, so a late reply changes nothing but
// m_lastPageXml. Failed replies leave the paging point alone. For a page with items the order is:
// filter, move the point, send the group, empty it, ask again.
bool OnLoadTimelineNotificationsFetcher::processIncomingTimelineNotificationsDataOnLoad(const std::wstring& text) {
    if (services_.isShuttingDown()) {
        logProcess(LogLevel::Warn, L"Session quitting...");
        m_lastPageXml.clear();
        return true;
    }
    if (services_.stopLoading()) {
        logProcess(LogLevel::Warn, L"m_bStopLoadingInitialNotifications...");
        m_lastPageXml.clear();
        return true;
    }
    const Reply reply = readReply(text);
    switch (reply.kind) {
    case Reply::Kind::Unparsable:
        logProcess(LogLevel::Error, L"Error parsing xml : %s", text);
        m_lastPageXml.clear();
        retryOrEnd();
        return true;
    case Reply::Kind::Error:
        // Taken as the end of the list, so neither a retry nor a further request follows.
        if (reply.errorCode == L"1") {
            sendNoMoreToUI();
            return true;
        }
        retryOrEnd();
        return false;
    case Reply::Kind::NoNotifications:
        m_lastPageXml.clear();
        logProcess(LogLevel::Warn, L"No notifications exist : %s", text);
        sendLoadedGroupToUI();
        return true;
    case Reply::Kind::Page:
        break;
    }
    // Two failures, a readable page and another failure count as one failure in a row, not three.
    failedRepliesInRow_ = 0;

    if (reply.items.empty()) {
        logProcess(LogLevel::Debug, L"We didn't get any notification in this call and therefore make next one : %s",
                   text);
        m_lastPageXml.clear();
        if (!m_loadedByTimestamp.empty())
            sendLoadedGroupToUI();
        m_loadedByTimestamp.clear();
        askForNextPage(Pace::AfterPause);
        return true;
    }

    std::optional<int64_t> pageMinimum;
    for (size_t position = 0; position < reply.items.size(); ++position) {
        const PageItem& item = reply.items[position];
        if (item.id.empty()) {
            logProcess(LogLevel::Error, L"No notification-id exist for base query : %s",
                       L"//notifications/notification[" + std::to_wstring(position) + L"]/");
            continue;
        }
        if (item.type.empty()) {
            logProcess(LogLevel::Error, L"No notification type exist for ID : %s", item.id);
            continue;
        }
        if (item.subType.empty()) {
            logProcess(LogLevel::Error, L"No notification sub-type exist for Id : %s", item.id);
            continue;
        }
        if (!item.timestamp) {
            logProcess(LogLevel::Error, L"No notification timestamp exist for Id : %s", item.id);
            continue;
        }
        // Done ahead of the filters below, so expired, unsuitable and duplicate items still move
        // the paging point. Otherwise a page made up of them would be requested again from the
        // same place.
        if (!pageMinimum || *item.timestamp < *pageMinimum)
            pageMinimum = item.timestamp;
        if (item.state == L"EXPIRED") {
            log(LogLevel::Debug,
                L"Inside processIncomingHistoricalTimelineNotificationsDataOnLoad. State of notification arrived is "
                L"expired. So not sending it to the UI. ID : %s",
                item.id);
            continue;
        }
        if (!services_.isTimelinePair(item.type, item.subType)) {
            logProcess(LogLevel::Debug, L"Not a timeline notification. Ignoring : Id : %s", item.id);
            continue;
        }
        // Pages can overlap, because the next request starts from the oldest timestamp already
        // seen. Without this check an item on the border would be sent twice and counted once.
        if (m_loadedIds.count(item.id)) {
            logProcess(LogLevel::Debug, L"Notification id already exist. Ignoring : Id : %s", item.id);
            continue;
        }
        if (services_.timelineSectionHolds(item.id)) {
            logProcess(LogLevel::Debug, L"Second level check... Notification id already exist. Ignoring : Id : %s",
                       item.id);
            continue;
        }
        if (item.envelope.empty() || !services_.parseNotification(item.envelope, 0))
            continue;
        if (!services_.isShownInTimeline(item.id)) {
            log(LogLevel::Debug,
                L"OnLoadTimelineNotificationsFetcher::processIncomingTimelineNotificationsDataOnLoad notification can "
                L"not be shown on UI Ignoring : Id : %s",
                item.id);
            continue;
        }
        m_loadedIds[item.id] = true;
        m_loadedByTimestamp.emplace(*item.timestamp, item.id);
        // Reported at most once per load; reset clears the flag.
        if (!m_bNotificationsExistReported) {
            m_bNotificationsExistReported = true;
            services_.reportNotificationsExist();
        }
        // Items after this one are not walked and so do not lower pageMinimum.
        if (m_loadedIds.size() >= kRequiredCount) {
            logProcess(LogLevel::Debug, L"Required number of notifications found. Ignoring the rest if any");
            break;
        }
    }

    // The window runs from the reset and includes its end: with 5000 ms, a page handled at exactly
    // 5000 ms may still lead to another request.
    const bool goOn = services_.nowMs() - m_loadStartTimeMs <= settings_.onLoadWindow.count() &&
                      m_loadedIds.size() < kRequiredCount;
    // The multimap's first key is the oldest kept item, and the page minimum can lower the point
    // further. Items kept at 700 and 500 with an expired one at 300 give 300.
    if (!m_loadedByTimestamp.empty())
        m_nextTimestampMs = m_loadedByTimestamp.begin()->first;
    if (pageMinimum && *pageMinimum < m_nextTimestampMs)
        m_nextTimestampMs = *pageMinimum;

    // The paging point is settled before this exit, since oldestTimestampMs hands it on after the
    // load.
    if (!goOn) {
        m_lastPageXml.clear();
        services_.setStopLoading();
        sendLoadedGroupToUI();
        return true;
    }
    const auto itemCount = static_cast<int64_t>(reply.items.size());
    // The same page twice means the point did not get past it. A page below the limit has nothing
    // more to give there, so the point steps back, say from 1000 to 998. A full page keeps its
    // point and relies on the larger limit below.
    if (reply.pageXml == m_lastPageXml) {
        if (itemCount < m_countLimit)
            m_nextTimestampMs -= 2;
    } else {
        m_lastPageXml = reply.pageXml;
    }
    log(LogLevel::Debug, L"OnLoadTimelineNotificationsFetcher::sendOnLoadTimelineNotificationsDataRequest : sizeLoaded : %d",
        m_loadedIds.size());
    // A full page may have cut off items that share its oldest timestamp. Asking for 20 instead of
    // 10 from that point lets the next reply reach beyond them.
    if (itemCount >= m_countLimit)
        m_countLimit += 10;
    sendLoadedGroupToUI();
    // Emptied after the send, so the next group holds new items alone. m_loadedIds stays, as it
    // serves the duplicate check and the count of ten.
    m_loadedByTimestamp.clear();
    // Without a page minimum the point has not moved back to an older item, so asking at once
    // would probably bring the same page; the pause avoids a tight loop.
    askForNextPage(pageMinimum ? Pace::Now : Pace::AfterPause);
    return true;
}

// Leaves the group in place; callers that go on loading empty it themselves. When the list cannot
// be filled, nothing is sent.
void OnLoadTimelineNotificationsFetcher::sendLoadedGroupToUI() {
    std::vector<std::wstring> ids;
    (void)getLoadedNotificationIds(ids);
    NotificationListMessage group(L"HistoricalTimelineNotification");
    if (!getAllLoadTimeNotifications(ids, services_, group)) {
        log(LogLevel::Warn, L"Failed to load initial set of notifications. No notification available");
        return;
    }
    const std::wstring message = group.text();
    log(LogLevel::Debug, L"Sending On Load group of notifications to UI : %s", message);
    services_.sendHTMLContentToUI(message);
}

bool OnLoadTimelineNotificationsFetcher::getLoadedNotificationIds(std::vector<std::wstring>& ids) const {
    for (const auto& [timestamp, id] : m_loadedByTimestamp)
        ids.push_back(id);
    return true;
}
