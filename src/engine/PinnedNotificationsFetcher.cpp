/*
 * Loads pinned notifications one page per pass: runRequestPass sends a request when none is open,
 * and the reply handler collects the page, moves the paging point back, sends the group to the UI
 * and clears the pending flag for the next pass. A reply does not itself trigger another request.
 * lock_ guards the paging point, the count limit, the group and the counters, and is released
 * before logging and before sends to the service or the UI. m_bAllPinnedLoaded marks the end of
 * the load.
 */
#include "engine/PinnedNotificationsFetcher.h"

#include <optional>
#include <vector>

#include "engine/LoadTimeNotifications.h"
#include "engine/LoaderMessages.h"
#include "engine/TimelinePageWalk.h"
#include "utils/LogSink.h"

namespace {

using namespace loader_messages;
using orra::LogLevel;

template <typename... Args>
void logInside(const wchar_t* text, const Args&... args) {
    orra::logPanel(LogLevel::Debug, kLoaderComponent,
                   std::wstring(L"Inside processIncomingPinnedNotificationsDataOnLoad. ") + text, args...);
}

constexpr TimelinePageWalk kWalk{L"Inside processIncomingPinnedNotificationsDataOnLoad. ",
                                 TimelinePageWalk::HeldIn::PinnedSection, 1};

}  // namespace

PinnedNotificationsFetcher::PinnedNotificationsFetcher(NotificationLoaderServices& services,
                                                       const NotificationLoaderSettings& settings)
    : services_(services), settings_(settings) {}

bool PinnedNotificationsFetcher::reset() {
    m_bRequestPending = false;
    m_bAllPinnedLoaded = false;
    std::lock_guard guard(lock_);
    // A point kept from an earlier load would skip everything pinned since.
    m_nextTimestampMs = 0;
    m_countLimit = 10;
    m_loadedByTimestamp.clear();
    unansweredPasses_ = 0;
    pagesRequested_ = 0;
    failedRepliesInRow_ = 0;
    return true;
}

int64_t PinnedNotificationsFetcher::nextTimestampMs() const {
    std::lock_guard guard(lock_);
    return m_nextTimestampMs;
}

// Moves just the paging point: the next request starts from the current time, while the group and
// the counters stay as they are.
void PinnedNotificationsFetcher::clearPagingPoint() {
    std::lock_guard guard(lock_);
    m_nextTimestampMs = 0;
}

// One step of the load. It does nothing while a request is open, unless the reply has been missing
// for too many passes. Repeated requests count against the page bound like new ones.
void PinnedNotificationsFetcher::runRequestPass(const std::wstring& context) {
    enum class Pass { Ask, AskAgain, PageBoundReached } pass = Pass::Ask;
    {
        std::lock_guard guard(lock_);
        // The counter moves only while a request is pending. With pinnedUnansweredPasses at 3, two
        // passes return here and the third asks again.
        if (m_bRequestPending && ++unansweredPasses_ < settings_.pinnedUnansweredPasses)
            return;
        if (m_bRequestPending)
            pass = Pass::AskAgain;
        unansweredPasses_ = 0;
        // With maxPagesPerLoad at 5, five passes send a request and the sixth ends the load.
        if (++pagesRequested_ > settings_.maxPagesPerLoad) {
            pass = Pass::PageBoundReached;
        } else {
            m_countLimit = 10;
            m_loadedByTimestamp.clear();
        }
    }
    if (pass == Pass::PageBoundReached) {
        orra::logPanel(LogLevel::Warn, kLoaderComponent, L"PinnedNotificationsFetcher : %d pages asked for, ending the load",
                       settings_.maxPagesPerLoad);
        m_bAllPinnedLoaded = true;
        return;
    }
    if (pass == Pass::AskAgain) {
        orra::logPanel(LogLevel::Warn, kLoaderComponent, L"PinnedNotificationsFetcher : no reply after %d passes, asking again",
                       settings_.pinnedUnansweredPasses);
    }
    // Set before sending, because a reply may come in before the send returns and clear it; set
    // afterwards, the flag would hide that reply. If no request could be built, the flag stays set
    // and a later pass tries again once the unanswered passes are used up.
    m_bRequestPending = true;
    (void)sendPinnedNotificationsDataRequest(context);
}

bool PinnedNotificationsFetcher::sendPinnedNotificationsDataRequest(const std::wstring& context) {
    std::wstring request;
    {
        std::lock_guard guard(lock_);
        // The time is stored, not just used, so a repeat after a missing reply asks from the same
        // point.
        if (m_nextTimestampMs == 0)
            m_nextTimestampMs = services_.nowMs();
        request = buildGetDataByTime({{L"timestamp", std::to_wstring(m_nextTimestampMs)},
                                      {L"pinState", L"true"},
                                      {L"notifications-count-limit", std::to_wstring(m_countLimit)},
                                      {L"request-context", context},
                                      {L"requestor-namespace", context}});
    }
    if (request.empty())
        return false;
    orra::logPanel(LogLevel::Debug, kLoaderComponent, L"Sending request for fetching pinned notifications : %s",
                   request);
    services_.sendToNotificationService(request);
    return true;
}

// With maxFailedReplies at 3, the fourth failure in a row ends the load. A readable page or a
// reset starts the count again.
void PinnedNotificationsFetcher::noteFailedReply() {
    int32_t failures = 0;
    {
        std::lock_guard guard(lock_);
        failures = ++failedRepliesInRow_;
    }
    if (failures > settings_.maxFailedReplies) {
        orra::logPanel(LogLevel::Warn, kLoaderComponent,
                       L"PinnedNotificationsFetcher : %d failed replies in a row, ending the load", failures);
        m_bAllPinnedLoaded = true;
    }
}

bool PinnedNotificationsFetcher::processIncomingPinnedNotificationsDataOnLoad(const std::wstring& text) {
    if (services_.isShuttingDown()) {
        logInside(L"Session quitting. So aborting fetching more notifications");
        m_bRequestPending = false;
        return true;
    }
    const Reply reply = readReply(text);
    switch (reply.kind) {
    case Reply::Kind::Unparsable:
        logInside(L"Unable to parse xml : %s", text);
        sendLoadedPinnedToUI();
        noteFailedReply();
        m_bRequestPending = false;
        return true;
    case Reply::Kind::Error:
        if (reply.errorCode == L"1") {
            // The end mark is set before the pending flag is cleared, so there is no moment at
            // which the load looks unfinished with no request open.
            m_bAllPinnedLoaded = true;
            m_bRequestPending = false;
            return true;
        }
        noteFailedReply();
        m_bRequestPending = false;
        return false;
    case Reply::Kind::NoNotifications:
        sendLoadedPinnedToUI();
        m_bRequestPending = false;
        return true;
    case Reply::Kind::Page:
        break;
    }
    {
        std::lock_guard guard(lock_);
        failedRepliesInRow_ = 0;
    }
    // The paging point stays, so the next pass asks from the same timestamp, and that request
    // counts against the page bound.
    if (reply.items.empty()) {
        logInside(L"Didn't get any notification in this call: %s", text);
        sendLoadedPinnedToUI();
        m_bRequestPending = false;
        return true;
    }

    // Gathered in a local list so that lock_ is not held while the walk calls into services_.
    std::vector<std::pair<int64_t, std::wstring>> pinned;
    const std::optional<int64_t> pageMinimum =
        walkTimelinePage(reply, kWalk, services_, [&pinned](const PageItem& item) {
            pinned.emplace_back(*item.timestamp, item.id);
            return true;
        });
    {
        std::lock_guard guard(lock_);
        m_loadedByTimestamp.insert(pinned.begin(), pinned.end());
        if (!m_loadedByTimestamp.empty())
            m_nextTimestampMs = m_loadedByTimestamp.begin()->first;
        if (pageMinimum && *pageMinimum < m_nextTimestampMs)
            m_nextTimestampMs = *pageMinimum;
        // Puts the next request just before the oldest item seen. Kept items at 950 and 900 with a
        // page minimum of 870 give 870 above and 869 here. A page without a usable item still
        // moves the point by 1 ms.
        m_nextTimestampMs -= 1;
    }
    // The send comes before the pending flag is cleared, because the next pass empties the group
    // and could otherwise do so before it was sent.
    sendLoadedPinnedToUI();
    m_bRequestPending = false;
    return true;
}

void PinnedNotificationsFetcher::sendLoadedPinnedToUI() {
    // Works on a copy, so the list is built and sent without the lock. An empty group is sent as
    // well, as a list without entries.
    std::multimap<int64_t, std::wstring> page;
    {
        std::lock_guard guard(lock_);
        page = m_loadedByTimestamp;
    }
    NotificationListMessage group(L"HistoricalPinnedTimelineNotification");
    appendNewestFirst(page, services_, group);
    const std::wstring message = group.text();
    orra::logPanel(LogLevel::Debug, kLoaderComponent, L"Sending Pinned Historical notifications to UI : %s", message);
    services_.sendHTMLContentToUI(message);
}
