// Analytics events: what each code adds, and the feed names of the notification kinds.

#include <gtest/gtest.h>

#include "engine/AnalyticsEvents.h"

namespace {

using Params = std::vector<std::pair<std::wstring, std::wstring>>;

// The values are, in order, those expected as OSVersion, OS, OS_Lang and Product_Version. kSystem
// lists OS before OSVersion, so the two orders differ.
const EnvironmentInfo kEnvironment{L"6.1.0", L"Debian GNU/Linux 12", L"fr_FR", L"6.3.1"};
const Params kSystem{{L"OS", L"Debian GNU/Linux 12"}, {L"OSVersion", L"6.1.0"}, {L"OS_Lang", L"fr_FR"}};

// Builds the expected list in the order the test demands: the event's own parameters, then the
// system fields, then those of the code. The vectors are compared element by element, so a change
// of order fails too.
Params withSystem(Params own, const Params& added) {
    own.insert(own.end(), kSystem.begin(), kSystem.end());
    own.insert(own.end(), added.begin(), added.end());
    return own;
}

struct CompletionCase {
    std::wstring code;
    std::wstring subCode;  // after completion, from "given"
    Params added;
};

TEST(AnalyticsEventsTest, EachCodeGetsTheSystemFieldsAndItsOwn) {
    const Params lobby{{L"Product_ID", L"Lobby"}, {L"Product_Version", L"6.3.1"}, {L"Product_Language", L"fr_FR"}};
    // Replacing the sub-code and adding fields are separate effects. QSLC_LOBBY_QS_ADD_FONT_SKIP
    // gets the lobby fields but keeps "given", while QSLC_LOBBY_FEED_READ gets the same fields and
    // NULL_SUB_CODE. An unknown code still receives the system fields.
    const CompletionCase cases[] = {
        {L"QSLC_LOBBY_FEED_READ", L"NULL_SUB_CODE", lobby},
        {L"QSLC_LOBBY_QS_ADD_FONT_SKIP", L"given", lobby},
        {L"QSLC_LEARN_TUT", L"given", {}},
        {L"QSLC_UC_REJECT_REQUEST", L"NULL_SUB_CODE", {{L"Product_ID", L"UC"}}},
        {L"QSLC_UC_UPDATE_ALL", L"NULL_SUB_CODE", {{L"QSLC_newsFeed_type", L"ProductUpdated"}, {L"Product_ID", L"UC"}}},
        {L"QSLC_UC_VISITS", L"given", {{L"Product_ID", L"UC"}}},
        {L"QSLC_NOTIFICATION_RECEIPT", L"given", {}},
        {L"SOMETHING_ELSE", L"given", {}},
    };
    for (const CompletionCase& item : cases) {
        AnalyticsEventData event;
        event.eventCode = item.code;
        event.eventSubCode = L"given";
        // A parameter set beforehand shows that completion appends to the list and does not
        // replace it.
        event.params = {{L"own", L"1"}};
        completeAnalyticsEvent(event, kEnvironment);
        EXPECT_EQ(event.eventSubCode, item.subCode) << testing::PrintToString(item.code);
        EXPECT_EQ(event.params, withSystem({{L"own", L"1"}}, item.added)) << testing::PrintToString(item.code);
    }
}

// The field listed is the expected return value and is independent of the names:
// sharing.collaboration.updaterole is listed, yet both of its names are empty.
struct FeedCase {
    std::wstring type;
    std::wstring subType;
    bool listed;
    std::wstring feedType;
    std::wstring collabType;
};

TEST(AnalyticsEventsTest, FeedTypesFollowTheTable) {
    // The same sub-type can give different results by type: sharing.invite has names under nimbulo
    // and designlibrary but is unlisted under yonder and slep.
    const FeedCase cases[] = {
        {L"com.quillon.portfoly.v1", L"invitation.coown.project", true, L"PortfolyCoOwnProjectInvite",
         L"Portfoly_ReqOrInvite"},
        {L"com.quillon.portfoly.v1", L"notification.user.follower", true, L"PortfolyUserFollower", L""},
        {L"com.quillon.nimbulo.v1", L"sharing.invite", true, L"FolderCollaborationInvite", L"SL_Invites"},
        {L"com.quillon.nimbulo.v1", L"sharing.collaboration.updaterole", true, L"", L""},
        {L"com.quillon.designlibrary.v1", L"sharing.invite", true, L"DesignLibraryInvite", L"DesignLibrary_ReqOrInvite"},
        {L"APPS_NOTIFICATIONS", L"NEWAPP_AVAILABLE_NOTIFICATIONS", true, L"AppsNewAppAvailable", L"App_Updates"},
        {L"FONTS_NOTIFICATIONS", L"anything", true, L"FontGlyphlinkUpdates", L""},
        {L"com.quillon.qslc.generic.v1", L"", true, L"CustomNotifications", L""},
        {L"com.quillon.yonder.production.v1", L"sharing.invite", false, L"", L""},
        {L"com.quillon.slep.v1", L"sharing.invite", false, L"", L""},
    };
    for (const FeedCase& item : cases) {
        // Both outputs start with a value no row expects, so a row passes only if the call
        // overwrites them. For unlisted pairs that means emptying them.
        std::wstring feedType = L"stale";
        std::wstring collabType = L"stale";
        EXPECT_EQ(getAnalyticsFeedType(feedType, collabType, item.type, item.subType), item.listed)
            << testing::PrintToString(item.type + L" " + item.subType);
        EXPECT_EQ(feedType, item.feedType);
        EXPECT_EQ(collabType, item.collabType);
    }
}

}  // namespace
