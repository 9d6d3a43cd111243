/*
 * Judges a server time against the local clock and turns a badge count into changes of badge and
 * icon, keeping no state of its own.
 */
#include "processor/ServerClock.h"

std::optional<int64_t> acceptedServerTimestamp(int64_t serverTimestampMs, int64_t localNowMs) {
    if (serverTimestampMs <= 0)
        return std::nullopt;
    // The limit itself is accepted: an offset of 86400000 ms passes, one of 86400001 ms does not.
    const int64_t offset = serverTimestampMs - localNowMs;
    if (offset > kLargestServerClockOffsetMs || offset < -kLargestServerClockOffsetMs)
        return std::nullopt;
    return serverTimestampMs;
}

BadgeChange badgeChangeForCount(int32_t count, const BadgeState& state) {
    BadgeChange change;
    change.showBadge = count >= 1;
    if (count < 1) {
        change.trayIconBadged = false;
        if (state.serverNotificationShown)
            change.icon = NotificationIconChange::Normal;
        return change;
    }
    // With a last count of 3 and no kept state, 3 changes nothing and 4 badges the icon.
    change.trayIconBadged = state.trayIconBadged;
    // Without kept notification state only a rising count badges the icon again.
    if (state.keepNotificationStateForBadging || count > state.lastCount) {
        change.trayIconBadged = true;
        if (state.serverNotificationShown)
            change.icon = NotificationIconChange::Badge;
    }
    return change;
}
