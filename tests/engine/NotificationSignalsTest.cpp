/*
 * Feeds signal XML to the timeline and updates request functions and checks what they send through
 * the fake services, which record each request. The requests are read back by XPath, and once as
 * raw text where escaping matters. Together the tests cover which signal elements each function
 * picks, how ids are collected, and which signals lead to no request.
 */
#include "engine/NotificationSignals.h"

#include <gtest/gtest.h>

#include "FakeLoaderServices.h"
#include "utils/StringUtils.h"

namespace {

using namespace loader_testing;

// The ids argument is inserted as raw markup, so callers can pass nested or empty elements and
// must escape the text themselves.
std::wstring signalElement(const std::wstring& type, const std::wstring& subType, const std::wstring& ids) {
    return L"<notification-signal type=\"" + type + L"\" sub-type=\"" + subType + L"\">" + ids +
           L"</notification-signal>";
}

// The invitation is skipped as no timeline pair, the id nested in ids is found, the empty one is
// dropped and the repeated one is kept, which gives first, third, first.
TEST(NotificationSignalsTest, TimelineSignalAsksForTheIdsOfItsTimelineElementsInOrder) {
    FakeLoaderServices services;
    requestTimelineNotificationsByID(
        L"<notifications-signal>" +
            signalElement(L"com.quillon.qslc.generic.v1", L"x", L"<notification-id>first</notification-id>") +
            signalElement(L"com.quillon.nimbulo.v1", L"sharing.invite", L"<notification-id>invite</notification-id>") +
            signalElement(L"com.quillon.qslc.generic.v1", L"x",
                          L"<ids><notification-id>third</notification-id><notification-id/></ids>"
                          L"<notification-id>first</notification-id>") +
            L"</notifications-signal>",
        services);
    // Ids from several signal elements share one request. The assertion also ends the test before
    // lastRequest() is read with nothing sent.
    ASSERT_EQ(services.requests().size(), 1u);
    const std::wstring request = services.lastRequest();
    EXPECT_EQ(textOf(request, L"/NEMessage/@action"), L"GetDataByID");
    EXPECT_EQ(textOf(request, L"/NEMessage/request-context"), L"qslc.lobby.BL.Notifications.Timeline.Data");
    EXPECT_EQ(textOf(request, L"/NEMessage/requestor-namespace"), L"qslc.lobby.BL.Notifications.Timeline.Data");
    EXPECT_EQ(textsOf(request, L"/NEMessage/notification-ids/notification-id"),
              (std::vector<std::wstring>{L"first", L"third", L"first"}));
}

TEST(NotificationSignalsTest, UpdatesSignalAsksForInvitationsAndIdsAreEscapedOnce) {
    FakeLoaderServices services;
    requestUpdatesNotificationsByID(
        L"<notifications-signal>" +
            signalElement(L"com.quillon.nimbulo.v1", L"sharing.invite", L"<notification-id>a&amp;b</notification-id>") +
            L"</notifications-signal>",
        services);
    ASSERT_EQ(services.requests().size(), 1u);
    EXPECT_EQ(textOf(services.lastRequest(), L"/NEMessage/request-context"), L"qslc.lobby.BL.Notifications.Updates.Data");
    // Parsing the signal turns a&amp;b into a&b, and writing the request escapes it again.
    // Escaping twice would make this read a&amp;b.
    EXPECT_EQ(textsOf(services.lastRequest(), L"//notification-id"), std::vector<std::wstring>{L"a&b"});
    // The raw text is checked as well, since the parsed value alone does not show how the id was
    // written.
    EXPECT_NE(services.lastRequest().find(L"<notification-id>a&amp;b</notification-id>"), std::wstring::npos);
}

TEST(NotificationSignalsTest, SignalsWithNothingToAskForSendNothing) {
    // In turn: malformed XML, a signal without elements, an updates pair given to the timeline
    // function, and a timeline pair whose only id is empty.
    const std::vector<std::wstring> signals{
        L"<not xml",
        L"<notifications-signal/>",
        L"<notifications-signal>" + signalElement(L"APPS_NOTIFICATIONS", L"UPDATES_AVAILABLE_NOTIFICATIONS",
                                                  L"<notification-id>u</notification-id>") +
            L"</notifications-signal>",
        L"<notifications-signal>" + signalElement(L"com.quillon.qslc.generic.v1", L"x", L"<notification-id/>") +
            L"</notifications-signal>",
    };
    for (const std::wstring& signal : signals) {
        // A new fake for each signal keeps a request caused by one from failing the next.
        FakeLoaderServices services;
        requestTimelineNotificationsByID(signal, services);
        EXPECT_TRUE(services.requests().empty()) << StringUtils::toUTF8(signal);
    }
}

}  // namespace
