// The family's rows in the engine's class tables.

#include <gtest/gtest.h>

#include "engine/NotificationFactory.h"
#include "notifications/apps/AppsNotificationClasses.h"
#include "notifications/apps/CustomNotification.h"

namespace {

// Registers the family's classes twice, then asks the timeline factory for three sub-types of the
// generic type, the empty one included, and expects a CustomNotification each time.
TEST(AppsNotificationClassesTest, EveryGenericSubTypeIsACustomNotificationAndNothingElseIsTaken) {
    registerAppsNotificationClasses();
    registerAppsNotificationClasses();  // once only: a second call adds no row
    for (const wchar_t* subType : {L"", L"anything", L"notification.project.comment"}) {
        EXPECT_TRUE(std::dynamic_pointer_cast<CustomNotification>(
            timelineNotificationFactory().create(L"com.quillon.qslc.generic.v1", subType)))
            << testing::PrintToString(std::wstring(subType));
    }
    // Types are matched by case, so the upper-case spelling finds no class; the updates factory
    // has none even for the exact spelling.
    EXPECT_FALSE(timelineNotificationFactory().create(L"COM.QUILLON.QSLC.GENERIC.V1", L""));
    EXPECT_FALSE(updatesNotificationFactory().create(L"com.quillon.qslc.generic.v1", L""));
}

}  // namespace
