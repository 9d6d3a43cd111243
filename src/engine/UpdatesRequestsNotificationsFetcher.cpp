#include "engine/UpdatesRequestsNotificationsFetcher.h"

#include <array>
#include <mutex>

#include "engine/LoaderMessages.h"
#include "engine/NotificationListMessage.h"
#include "utils/LogSink.h"

namespace {

using namespace loader_messages;
using orra::LogLevel;

struct InvitationKind {
    const wchar_t* type;
    const wchar_t* subType;
};
constexpr std::array<InvitationKind, 8> kInvitationKinds{{
    {L"com.quillon.portfoly.v1", L"invitation.feedback.circle"},
    {L"com.quillon.portfoly.v1", L"invitation.coown.project"},
    {L"com.quillon.portfoly.v1", L"invitation.coown.collection"},
    {L"com.quillon.nimbulo.v1", L"sharing.invite"},
    {L"com.quillon.slep.v1", L"sharing.invite"},
    {L"com.quillon.designlibrary.v1", L"sharing.invite"},
    {L"com.quillon.slep.designlibrary.v1", L"sharing.invite"},
    {L"com.quillon.yonder.production.v1", L"sharing.invite"},
}};

bool isKindKey(const std::wstring& key) {
    for (const InvitationKind& kind : kInvitationKinds) {
        if (key == std::wstring(kind.type) + kind.subType)
            return true;
    }
    return false;
}

template <typename... Args>
void logInside(LogLevel level, const wchar_t* text, const Args&... args) {
    orra::logPanel(level, kLoaderComponent,
                   std::wstring(L"Inside processIncomingHistoricalUpdateNotification. ") + text, args...);
}

}  // namespace

UpdatesRequestsNotificationsFetcher::UpdatesRequestsNotificationsFetcher(NotificationLoaderServices& services,
                                                                         const NotificationLoaderSettings& settings)
    : services_(services), settings_(settings) {}

bool UpdatesRequestsNotificationsFetcher::reset() {
    std::lock_guard guard(lock_);
    kinds_.clear();
    return true;
}

bool UpdatesRequestsNotificationsFetcher::requestAllUpdatesRequests() {
    for (const InvitationKind& kind : kInvitationKinds)
        (void)sendUpdatesRequestsDataRequest(kind.type, kind.subType);
    return true;
}

bool UpdatesRequestsNotificationsFetcher::sendUpdatesRequestsDataRequest(const std::wstring& type,
                                                                         const std::wstring& subType) {
    const std::wstring key = type + subType;
    int64_t timestamp = 0;
    {
        std::lock_guard guard(lock_);
        KindState& kind = kinds_[key];
        if (kind.moreToLoad == false)
            return false;
        const int64_t now = services_.nowMs();
        // A request unanswered for a whole cycle is given up and asked again.
        if (kind.askedAtMs && now - *kind.askedAtMs < settings_.updatesRequestsPeriod.count())
            return false;
        timestamp = kind.oldestTimestampMs.value_or(now);
        kind.askedAtMs = now;
    }
    const std::wstring timestampText = std::to_wstring(timestamp);
    const std::wstring request = buildGetDataByTime({{L"timestamp", timestampText},
                                                     {L"type", type},
                                                     {L"sub-type", subType},
                                                     {L"request-context", key},
                                                     {L"requestor-namespace", kUpdatesRequestsLoadContext}});
    orra::logPanel(LogLevel::Trace, L"URGetDataByTime", L"type:%s, subtype:%s, timestamp:%s", type, subType,
                   timestampText);
    services_.sendToNotificationService(request);
    return true;
}

std::wstring UpdatesRequestsNotificationsFetcher::filingKind(const std::optional<std::wstring>& requestContext) {
    if (requestContext && isKindKey(*requestContext))
        return *requestContext;
    std::wstring outstanding;
    for (const auto& [key, kind] : kinds_) {
        if (!kind.askedAtMs)
            continue;
        if (!outstanding.empty())
            return L"";
        outstanding = key;
    }
    return outstanding;
}

bool UpdatesRequestsNotificationsFetcher::processIncomingHistoricalUpdateNotification(const std::wstring& text) {
    if (services_.isShuttingDown()) {
        logInside(LogLevel::Debug, L"Session already quitting. Ignoring these requests data.");
        return true;
    }
    const Reply reply = readReply(text);
    if (reply.kind == Reply::Kind::Unparsable) {
        logInside(LogLevel::Debug, L"Unable to parse xml : %s", text);
        return false;
    }
    if (reply.kind == Reply::Kind::Error) {
        if (!reply.requestContext || !reply.errorCode || !isKindKey(*reply.requestContext))
            return false;
        std::lock_guard guard(lock_);
        KindState& kind = kinds_[*reply.requestContext];
        kind.askedAtMs.reset();
        if (*reply.errorCode == L"1") {
            kind.moreToLoad = false;
            return true;
        }
        if (++kind.failures > settings_.maxFailedReplies)
            kind.moreToLoad = false;
        return false;
    }

    std::wstring kindKey;
    {
        std::lock_guard guard(lock_);
        kindKey = filingKind(reply.requestContext);
        if (!kindKey.empty())
            kinds_[kindKey].askedAtMs.reset();
    }
    if (reply.items.empty()) {
        logInside(LogLevel::Debug, L"No notifications : %s", text);
        return false;
    }

    std::optional<int64_t> pageMinimum;
    std::multimap<int64_t, std::wstring> page;  // two with one timestamp are both listed
    for (size_t position = 0; position < reply.items.size(); ++position) {
        const PageItem& item = reply.items[position];
        const std::wstring query = L"//notifications/notification[" + std::to_wstring(position) + L"]/";
        if (item.id.empty()) {
            logInside(LogLevel::Error, L"No notification-id exist in base query : %s", query);
            continue;
        }
        if (item.type.empty()) {
            logInside(LogLevel::Error, L"No notification-type exist in base query : %s", query);
            continue;
        }
        if (item.subType.empty()) {
            logInside(LogLevel::Error, L"No notification-sub-type exist in base query : %s", query);
            continue;
        }
        if (!services_.isUpdatesPair(item.type, item.subType)) {
            logInside(LogLevel::Debug, L"Not an Update and Request type notifications. Ignoring. ID : %s", item.id);
            continue;
        }
        if (!item.timestamp) {
            logInside(LogLevel::Error, L"No notification-timestamp exist. ID : %s", item.id);
            continue;
        }
        if (!pageMinimum || *item.timestamp < *pageMinimum)
            pageMinimum = item.timestamp;
        if (services_.holdsNotification(item.id)) {
            logInside(LogLevel::Debug, L"Notification object already exist. Ignoring request for ID : %s", item.id);
            continue;
        }
        if (item.state == L"EXPIRED") {
            logInside(LogLevel::Debug, L"State of notification arrived is expired. So not sending it to the UI. ID : %s",
                      item.id);
            continue;
        }
        if (!item.envelope.empty() && services_.parseNotification(item.envelope, 0))
            page.emplace(*item.timestamp, item.id);
    }
    sendPageToUI(page);

    // The next request of the kind asks for what is older than the oldest listed item, or, when the page
    // listed nothing, for what is older than anything it held.
    std::optional<int64_t> nextTimestamp;
    if (page.empty()) {
        if (pageMinimum)
            nextTimestamp = *pageMinimum - 1;
    } else {
        nextTimestamp = page.begin()->first;
        if (pageMinimum && *pageMinimum < *nextTimestamp)
            nextTimestamp = pageMinimum;
    }
    if (!kindKey.empty()) {
        std::lock_guard guard(lock_);
        KindState& kind = kinds_[kindKey];
        if (nextTimestamp && (!kind.oldestTimestampMs || *nextTimestamp < *kind.oldestTimestampMs))
            kind.oldestTimestampMs = nextTimestamp;
        kind.failures = 0;
        if (kind.moreToLoad != false)
            kind.moreToLoad = true;
    }
    return true;
}

void UpdatesRequestsNotificationsFetcher::sendPageToUI(const std::multimap<int64_t, std::wstring>& page) {
    NotificationListMessage group(L"UpdateNotification");
    for (auto entry = page.rbegin(); entry != page.rend(); ++entry) {
        std::wstring fragment;
        if (services_.liveUpdatesNotificationXml(entry->second, fragment))
            (void)group.append(fragment);
    }
    if (group.isEmpty())
        return;
    const std::wstring message = group.text();
    orra::logPanel(LogLevel::Debug, kLoaderComponent, L"Sending On Load group of notifications to UI : %s", message);
    services_.sendHTMLContentToUI(message);

    services_.sendPendingRequestsHeader();
}

std::optional<int64_t> UpdatesRequestsNotificationsFetcher::oldestTimestampMs(const std::wstring& kindKey) {
    std::lock_guard guard(lock_);
    const auto found = kinds_.find(kindKey);
    return found == kinds_.end() ? std::nullopt : found->second.oldestTimestampMs;
}

bool UpdatesRequestsNotificationsFetcher::isFinished(const std::wstring& kindKey) {
    std::lock_guard guard(lock_);
    const auto found = kinds_.find(kindKey);
    return found != kinds_.end() && found->second.moreToLoad == false;
}
