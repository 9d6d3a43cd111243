// Live notification data and the notification service's clock and badge count, as property changes.

#include <chrono>

#include "engine/GlobalContext.h"
#include "processor/LobbyAppBLMessageProcessor.h"
#include "processor/ServerClock.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyAppBLMessageProcessor";
constexpr wchar_t kSuccess[] = L"Success";
constexpr wchar_t kFailure[] = L"Failure";

// The local clock as the server-time pair keeps it: whole seconds, in milliseconds.
int64_t localClockMs() {
    using namespace std::chrono;
    // Cutting to seconds before multiplying drops the fraction: 12.9 seconds gives 12000, not
    // 12900.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() * 1000;
}

// An envelope with at least one notification goes to the worker's queue; anything else is refused.
HandlerResult queueNotificationData(const std::wstring& payload) {
    // The parser only checks the envelope's shape; the queue receives the original text. Success
    // therefore means that the envelope was accepted, not that its notifications have been
    // processed.
    XMLParser parser;
    if (!parser.initWithXMLString(payload) || !parser.nodeExistsXQuery(L"/notifications/notification"))
        return HandlerResult::ofStatic(kFailure);
    (void)GlobalContext::getInstance().messageQueue.enqueueMessage(payload);
    return HandlerResult::ofStatic(kSuccess);
}

}  // namespace

// Timeline and updates data share one queue and one check; the two handlers differ only in what
// they log.
HandlerResult LobbyAppBLMessageProcessor::timelineDataChanged(const std::wstring& payload) {
    orra::logPanel(LogLevel::Debug, kComponent, L"Received notification for timeline notification data....%s",
                   payload);
    return queueNotificationData(payload);
}

HandlerResult LobbyAppBLMessageProcessor::updatesDataChanged(const std::wstring& payload) {
    orra::logPanel(LogLevel::Debug, kComponent,
                   L"Received notification for updates and requests notification data....%s", payload);
    return queueNotificationData(payload);
}

// Takes two independent values from one message, the server time and the badge count. A timestamp
// that is not accepted leaves the stored one as it was, and the badge is still updated.
HandlerResult LobbyAppBLMessageProcessor::serverTimestampChanged(const std::wstring& payload) {
    orra::logPanel(LogLevel::Debug, kComponent, L"Received servertimestamp....%s", payload);
    XMLParser parser;
    if (!parser.initWithXMLString(payload))
        return HandlerResult::ofStatic(kFailure);
    std::wstring timestamp;
    (void)parser.stringValueForXQuery(L"//server-timestamp", timestamp);
    // The local clock is passed along so that the timestamp can be judged against it; an empty
    // result means that it was refused.
    if (const auto accepted = acceptedServerTimestamp(StringUtils::convertStringToInt64(timestamp), localClockMs()))
        setServerTimestamp(*accepted);

    std::wstring countText;
    (void)parser.stringValueForXQuery(L"//badge-count", countText);
    const int64_t count = StringUtils::convertStringToInt64(countText);
    // Clamped before narrowing, since the text may hold any 64-bit value: -3 becomes 0, 7 stays 7
    // and 5000000000 becomes INT32_MAX.
    const int32_t badgeCount = count < 0 ? 0 : count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
    GlobalContext& context = GlobalContext::getInstance();
    // Decided from the previous count and flags, so this must run before trayIconBadged and
    // lastBadgeCount are overwritten below.
    const BadgeChange change =
        badgeChangeForCount(badgeCount, {context.lastBadgeCount, trayIconBadged,
                                         context.keepNotificationStateForSLBadging, serverNotificationShown});
    setBadgeState(change.showBadge, false);
    trayIconBadged = change.trayIconBadged;
    // Without a container client the icon request is skipped, but the flag and the count are still
    // recorded.
    if (change.icon != NotificationIconChange::None && context.containerClient) {
        // None was excluded above, so 5 covers each remaining change other than Badge.
        const int32_t iconType = change.icon == NotificationIconChange::Badge ? 2 : 5;
        (void)context.containerClient->changeNotificationIcon({iconType, false, 0});
    }
    context.lastBadgeCount = badgeCount;
    return HandlerResult::ofStatic(kSuccess);
}
