// What the panel registers at sign-in: the command center's message types and the two observer groups.

#include <gtest/gtest.h>

#include "processor/ObserverRegistration.h"
#include "support/XmlFields.h"
#include "utils/XMLParser.h"

namespace {

using testing_support::parseRoot;

// Parses the XML that the panel registers at sign-in and pins its order, names and totals. The
// command center gets one document of message types, while the observers come as one request for
// each namespace, read back through XMLParser queries. The checks go by position, so adding or
// moving an entry means changing the indices and totals here as well.
TEST(SignInRegistrationTest, TheCommandCenterLearnsTheNineNamesAndThePinnedGroupLast) {
    const auto root = parseRoot(commandCenterMessageTypes());
    EXPECT_EQ(root.name, "msgTypes");
    ASSERT_EQ(root.children.size(), 10u);
    EXPECT_EQ(root.children.front().second, "qslc.lobby.BL.Notifications.Group.Load.Timeline");
    // Indices start at 0: the nine names fill 0 to 8, and the pinned group takes 9 as the tenth
    // child.
    EXPECT_EQ(root.children[7].second, "qslc.serverTimestamp");
    EXPECT_EQ(root.children[8].second, "qslc.lobby.BL.Notifications.ShowUpdatesAndRequestsView");
    EXPECT_EQ(root.children.back().second, "qslc.lobby.BL.Notifications.Group.Load.Pinned");
    for (const auto& [name, text] : root.children)
        EXPECT_EQ(name, "msgType");
}

TEST(SignInRegistrationTest, ObserversAreGroupedByTheirNamespaceAndTheGenericOneHasNoSubType) {
    const std::vector<std::wstring> requests = observerRegistrations();
    ASSERT_EQ(requests.size(), 2u);
    const struct {
        const wchar_t* observerNamespace;
        int32_t observers;
    } expected[] = {{L"qslc.lobby.BL.Notifications.Timeline", 26},
                    {L"qslc.lobby.BL.Notifications.UpdatesRequests", 10}};
    // Requests are matched with the table by position, the timeline first, so the order of the
    // returned vector is part of what is checked.
    for (size_t index = 0; index < requests.size(); ++index) {
        XMLParser parser;
        ASSERT_TRUE(parser.initWithXMLString(requests[index]));
        std::wstring action;
        std::wstring observerNamespace;
        EXPECT_TRUE(parser.stringValueForXQuery(L"/NEMessage/@action", action));
        EXPECT_EQ(action, L"RegisterObservers");
        EXPECT_TRUE(parser.stringValueForXQuery(L"/NEMessage/observer-namespace", observerNamespace));
        EXPECT_EQ(observerNamespace, expected[index].observerNamespace);
        // The node list itself is dropped; the query is made for the count it writes through the
        // pointer.
        int32_t count = 0;
        (void)parser.getNodeListForXQuery(L"/NEMessage/Observers/Observer", &count);
        EXPECT_EQ(count, expected[index].observers);
        int32_t typed = 0;
        (void)parser.getNodeListForXQuery(L"/NEMessage/Observers/Observer/type", &typed);
        EXPECT_EQ(typed, count) << "every observer names its type";
    }
    XMLParser timeline;
    ASSERT_TRUE(timeline.initWithXMLString(requests[0]));
    std::wstring genericType;
    // XPath positions start at 1, so this is the twenty-third observer of the timeline, the one
    // entry expected to have no sub-type.
    EXPECT_TRUE(timeline.stringValueForXQuery(L"/NEMessage/Observers/Observer[23]/type", genericType));
    EXPECT_EQ(genericType, L"com.quillon.qslc.generic.v1");
    EXPECT_FALSE(timeline.nodeExistsXQuery(L"/NEMessage/Observers/Observer[23]/sub-type"));
    int32_t subTyped = 0;
    (void)timeline.getNodeListForXQuery(L"/NEMessage/Observers/Observer/sub-type", &subTyped);
    // 26 timeline observers less the generic one leave 25 sub-types.
    EXPECT_EQ(subTyped, 25);
}

}  // namespace
