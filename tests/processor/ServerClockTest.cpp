// The server clock that the panel keeps, and what each badge count does.

#include <gtest/gtest.h>

#include "processor/ServerClock.h"

namespace {

// Feeds fixed values to the two decisions behind the server clock: whether a timestamp is kept,
// and what a badge count does to the icon, the badge and the tray flag. The local time and the
// previous state are passed in, so nothing here depends on when a test runs. A caller that handles
// several counts copies the outcome back into the state before the next one.
TEST(ServerClockTest, OnlyAPlausibleServerTimeIsKept) {
    constexpr int64_t now = 1'700'000'000'000;
    constexpr int64_t twoHours = 2LL * 60 * 60 * 1000;
    EXPECT_EQ(acceptedServerTimestamp(now + twoHours, now), now + twoHours);
    EXPECT_EQ(acceptedServerTimestamp(now - twoHours, now), now - twoHours);
    EXPECT_EQ(acceptedServerTimestamp(now + kLargestServerClockOffsetMs, now), now + kLargestServerClockOffsetMs);
    EXPECT_EQ(acceptedServerTimestamp(0, now), std::nullopt);
    EXPECT_EQ(acceptedServerTimestamp(-5, now), std::nullopt);
    // The limit itself is still accepted above; one millisecond beyond it is refused in either
    // direction.
    EXPECT_EQ(acceptedServerTimestamp(now + kLargestServerClockOffsetMs + 1, now), std::nullopt);
    EXPECT_EQ(acceptedServerTimestamp(now - kLargestServerClockOffsetMs - 1, now), std::nullopt);
}

TEST(ServerClockTest, ARisingCountBadgesTheIconOnceWithoutKeptState) {
    BadgeState state;
    state.serverNotificationShown = true;
    std::vector<NotificationIconChange> icons;
    std::vector<bool> badges;
    // The first 3 badges the icon, the repeated 3 and the fall to 2 leave it alone although the
    // badge stays shown, and 0 returns it to normal.
    for (int32_t count : {3, 3, 2, 0}) {
        const BadgeChange change = badgeChangeForCount(count, state);
        icons.push_back(change.icon);
        badges.push_back(change.showBadge);
        // The state is carried forward by hand. Without this the second 3 would be judged against
        // the starting state, just as the first was.
        state.lastCount = count;
        state.trayIconBadged = change.trayIconBadged;
    }
    using Icon = NotificationIconChange;
    EXPECT_EQ(icons, (std::vector<Icon>{Icon::Badge, Icon::None, Icon::None, Icon::Normal}));
    EXPECT_EQ(badges, (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(state.trayIconBadged);
}

TEST(ServerClockTest, KeptStateBadgesTheIconForEveryCount) {
    BadgeState state;
    state.serverNotificationShown = true;
    state.keepNotificationStateForBadging = true;
    // Going from 5 to 2 is a fall, which leaves the icon alone when the keep flag is off; here it
    // must badge it.
    state.lastCount = 5;
    const BadgeChange change = badgeChangeForCount(2, state);
    EXPECT_EQ(change.icon, NotificationIconChange::Badge);
    EXPECT_TRUE(change.trayIconBadged);
}

TEST(ServerClockTest, BeforeTheFirstServerNotificationTheIconIsNeverChanged) {
    BadgeState state;
    const BadgeChange up = badgeChangeForCount(4, state);
    EXPECT_EQ(up.icon, NotificationIconChange::None);
    EXPECT_TRUE(up.trayIconBadged) << "the flag still follows the count";
    EXPECT_TRUE(up.showBadge);
    // The flag is set so that the count of 0 has something to clear.
    state.trayIconBadged = true;
    const BadgeChange down = badgeChangeForCount(0, state);
    EXPECT_EQ(down.icon, NotificationIconChange::None);
    EXPECT_FALSE(down.trayIconBadged);
}

}  // namespace
