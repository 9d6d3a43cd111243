// The bytes of an app update's reported fragment and of the "UpdateNotification" the UI receives for it:
// the ones the DOM writes when it re-creates the state and adds the report's children, and the DOM's own
// reading of that message, whether the report is written as text or, for texts the DOM would rewrite,
// through the DOM; and the message as logged, or the same message when the host keeps no log.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "notifications/apps/AppsNotificationUpdatesAvailable.h"
#include "notifications/apps/FamilyTestFixture.h"
#include "notifications/apps/TimelineFragment.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

// The update with its cached fragment in view.
class VisibleUpdate : public AppsNotificationUpdatesAvailable {
  public:
    [[nodiscard]] const std::wstring& cachedFragment() const { return notificationXML; }
};

// A report of the Apps panel for "ctx-1" with the object's fields written as XML.
std::wstring reportWith(const std::wstring& objectFields) {
    return L"<propertyChange><propertyID>productsAppListChanged</propertyID><data><productsInfo><actionDetails>"
           L"<UpdateProducts/></actionDetails><objects><object><context>ctx-1</context>" +
           objectFields + L"</object></objects></productsInfo></data></propertyChange>";
}

// The generated fragment changed by the DOM: its state re-created as the root's last child, children added
// to its payload.
std::wstring domFragment(const std::wstring& generated, const std::wstring& state, const FragmentChildren& added) {
    XMLParser parser;
    XMLElement root;
    EXPECT_TRUE(parser.initWithXMLString(generated) && parser.getRootNode(root));
    const XMLElement payload = parser.getNodeForXQuery(L"/Notification/payload");
    EXPECT_TRUE(parser.deleteNode(parser.getNodeForXQuery(L"//state")));
    EXPECT_TRUE(parser.addChildToNode(L"state", state, root));
    for (const auto& [name, text] : added) EXPECT_TRUE(parser.addChildToNode(name, text, payload));
    std::wstring fragment;
    EXPECT_TRUE(parser.getXMLString(fragment));
    return fragment;
}

std::wstring updateMessageOf(const std::wstring& fragment) {
    return L"<htmlContent><messageName>UpdateNotification</messageName><htmlData><Notifications>" + fragment +
           L"</Notifications></htmlData></htmlContent>";
}

// What the UI receives for the fragment when its message is read by the DOM: the htmlData element,
// serialised, parsed and serialised again.
std::wstring domMessagePayload(const std::wstring& fragment) {
    XMLParser content;
    std::wstring data;
    EXPECT_TRUE(content.initWithXMLString(updateMessageOf(fragment)));
    EXPECT_TRUE(content.getXMLStringOfNode(content.getNodeForXQuery(L"//htmlContent/htmlData"), data));
    XMLParser again;
    std::wstring payload;
    EXPECT_TRUE(again.initWithXMLString(data) && again.getXMLString(payload));
    return payload;
}

FragmentChildren percentShown(const std::wstring& percent, const std::wstring& cancelEnabled = L"true") {
    return {{L"isCanceledEnabled", cancelEnabled},
            {L"progressPercentage", percent},
            {L"progressText", localizedText(LocalizedStringId::ProgPercent, {percent})}};
}

class AppUpdateReportBytesTest : public testing_support::FamilyTestFixture {};

// The host's log unset for a while, as with a host that gives none; then the fixture's again.
class WithoutHostLog {
  public:
    WithoutHostLog() { orra::setHostLog(nullptr); }
    ~WithoutHostLog() { orra::setHostLog(kept_); }
    WithoutHostLog(const WithoutHostLog&) = delete;
    WithoutHostLog& operator=(const WithoutHostLog&) = delete;

  private:
    orra::HostLogFunction kept_ = orra::hostLog();
};

TEST_F(AppUpdateReportBytesTest, EveryReportedFragmentAndMessageIsWhatTheDomWrites) {
    struct Case {
        const char* what;
        std::wstring objectFields;
        FragmentChildren added;
    };
    const Case cases[] = {
        {"a number", L"<mode>progress</mode><progress>40</progress>", percentShown(L"40")},
        {"markup characters",
         L"<mode>progress</mode><progress>a&amp;b&lt;c&gt;\"'</progress><isCanceledEnabled>no</isCanceledEnabled>",
         percentShown(L"a&b<c>\"'", L"no")},
        {"a carriage return, read back as a line feed", L"<mode>progress</mode><progress>4&#13;0</progress>",
         percentShown(L"4\r0")},
        {"a blank text, dropped when read back", L"<mode>progress</mode><progress>&#32;</progress>",
         percentShown(L" ")},
        {"a control character the DOM writes as a reference", L"<mode>progress</mode><progress>&#1;</progress>",
         percentShown(L"\x01")},
        {"a character beyond the basic plane", L"<mode>progress</mode><progress>\U0001D11E</progress>",
         percentShown(L"\U0001D11E")},
        {"a progress word",
         L"<mode>progress</mode><progressText>Waiting</progressText>",
         {{L"isCanceledEnabled", L"true"},
          {L"progressText", localizedText(LocalizedStringId::Waiting)},
          {L"progressPercentage", L"-1"}}},
        {"a failure", L"<mode>error</mode>", {{L"errorText", localizedText(LocalizedStringId::UpdateFailed)}}},
        {"a cancel", L"<mode>update</mode>", {}},
    };
    const std::wstring extra =
        L"<updateType>AppUpdate</updateType><updatesInfo><infoList><info>Faster &amp; &lt;b&gt;safer&lt;/b&gt;"
        L"</info><info/><info>\"q\" 'a'</info></infoList></updatesInfo>";
    for (const bool logging : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (logging ? "" : ", no host log"));
            const auto update = parsed<VisibleUpdate>(
                envelope(L"APPS_NOTIFICATIONS", L"UPDATES_AVAILABLE_NOTIFICATIONS",
                         L"<payload><product><productName>A&amp;B &lt;i&gt;x&lt;/i&gt; \"q\"</productName>"
                         L"<updateContext>ctx-1</updateContext>" +
                             extra + L"</product></payload>",
                         L"ctx-1"));
            ASSERT_NE(update, nullptr);
            const std::wstring generated = update->cachedFragment();
            mark();
            {
                std::optional<WithoutHostLog> unlogged;
                if (!logging) unlogged.emplace();
                ASSERT_TRUE(update->handleAppsPanelMessage(reportWith(c.objectFields)));
            }

            const std::wstring expected = domFragment(generated, L"NEW", c.added);
            if (logging) EXPECT_TRUE(logged(L"sending data to render on UI...." + updateMessageOf(expected), 20));
            EXPECT_EQ(update->cachedFragment(), expected);
            const std::vector<emulator::SentMessage> sent = testing_support::sentAfter(host, sendsAtMark);
            const auto message = std::find_if(sent.begin(), sent.end(), [](const emulator::SentMessage& one) {
                return one.name == L"UpdateNotification";
            });
            ASSERT_NE(message, sent.end());
            EXPECT_EQ(message->payload, domMessagePayload(expected));
        }
    }
}

}  // namespace
