#pragma once

// The notification service's clock and badge count, as the "qslc.serverTimestamp" property change reports
// them: which server time to keep, and what a new badge count does to the panel's badge and the container's
// notification icon. Stateless decisions; the processor keeps the values.

#include <cstdint>
#include <optional>

// A server time further than this from the local clock is taken for a fault, not a clock.
inline constexpr int64_t kLargestServerClockOffsetMs = 24LL * 60 * 60 * 1000;

// The server time to keep: none for 0 (no time given), a negative time, or one more than a day away from
// the local clock.
[[nodiscard]] std::optional<int64_t> acceptedServerTimestamp(int64_t serverTimestampMs, int64_t localNowMs);

enum class NotificationIconChange { None, Badge, Normal };

struct BadgeChange {
    bool showBadge = false;       // the panel's badge
    bool trayIconBadged = false;  // the container's icon is in its badge form afterwards
    NotificationIconChange icon = NotificationIconChange::None;
};

struct BadgeState {
    int32_t lastCount = 0;
    bool trayIconBadged = false;
    bool keepNotificationStateForBadging = false;
    bool serverNotificationShown = false;  // only then is the container's icon changed
};

[[nodiscard]] BadgeChange badgeChangeForCount(int32_t count, const BadgeState& state);
