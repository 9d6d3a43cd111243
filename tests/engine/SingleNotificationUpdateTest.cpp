// One notification sent again to the panel after an action changed it.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/NotificationsManager.h"
#include "support/TestNotificationFamily.h"
#include "utils/XMLParser.h"

namespace {

using testing_support::Envelope;

class SingleNotificationUpdateTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        testing_support::registerTestNotificationFamily();
        std::lock_guard guard(testing_support::standInPanel().lock);
        testing_support::standInPanel().htmlContents.clear();
    }
    // The ASSERT returns only from this helper: a failed parse marks the test as failed, but the
    // test body runs on.
    static void file(const Envelope& envelope) {
        std::wstring text = envelope.text();
        ASSERT_TRUE(context().notificationsManager.parseNotification(text, 0));
    }
    // Returns a copy made under the panel's lock, so a test can walk the list without holding the
    // lock.
    [[nodiscard]] static std::vector<std::wstring> sentToUI() {
        std::lock_guard guard(testing_support::standInPanel().lock);
        return testing_support::standInPanel().htmlContents;
    }
};

TEST_F(SingleNotificationUpdateTest, ATimelineItemAndAnInvitationAreEachSentAloneAndAnUnknownIdNot) {
    file({.id = L"timeline"});
    file({.id = L"invite", .type = L"com.quillon.nimbulo.v1", .subType = L"sharing.invite"});
    EXPECT_TRUE(context().sendNotificationForIDToUI(L"timeline"));
    EXPECT_TRUE(context().sendNotificationForIDToUI(L"invite"));
    // An unknown id is answered true as well, so the return value can't tell it apart; the count
    // of two messages below is what shows that nothing was sent for it.
    EXPECT_TRUE(context().sendNotificationForIDToUI(L"nobody"));
    const auto sent = sentToUI();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& [content, id] : {std::pair{sent[0], L"timeline"}, std::pair{sent[1], L"invite"}}) {
        XMLParser parser;
        ASSERT_TRUE(parser.initWithXMLString(content));
        std::wstring name;
        std::wstring renderedId;
        int32_t count = 0;
        EXPECT_TRUE(parser.stringValueForXQuery(L"/htmlContent/messageName", name));
        EXPECT_EQ(name, L"UpdateNotification");
        (void)parser.getNodeListForXQuery(L"/htmlContent/htmlData/Notifications/*", &count);
        // Both notifications are filed by now, so a count of one shows that the message carries
        // just the requested one.
        EXPECT_EQ(count, 1);
        EXPECT_TRUE(parser.stringValueForXQuery(L"/htmlContent/htmlData/Notifications/Notification/id", renderedId));
        EXPECT_EQ(renderedId, id);
    }
    (void)context().stopWorkerThread(true);
}

}  // namespace
