// The fragment written as text is byte for byte the one the DOM builds and serialises, for every kind of
// text a field may hold, also those only the DOM writes right.

#include <gtest/gtest.h>

#include <string>

#include "notifications/apps/FamilyTestFixture.h"
#include "notifications/apps/TimelineFragment.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

// A notification whose every field, message and time text aside, is the text under test.
class TextNotification : public NotificationBase {
  public:
    explicit TextNotification(const std::wstring& text, const std::wstring& clock) {
        id = type = subType = state = sourceContext = text;
        timestamp = clock;
        message = text;
    }
    bool generateMessageStrings() override {
        msgHTML = message;
        return true;
    }

    std::wstring message;
};

class TimelineFragmentTest : public testing_support::FamilyTestFixture {};

TEST_F(TimelineFragmentTest, TheWrittenFragmentIsTheOneTheDomSerialises) {
    const std::wstring texts[] = {
        L"",
        L"plain",
        L"A&B <i>x</i> \"q\" 'a' {1} &amp; ]]>",
        L"<span class=\"prodName\">Pixa</span>",
        L"tab\tnew line\ncarriage\rreturn",
        L"   ",
        L"日本語 ☺ \U0001F600",
        std::wstring(L"control\x01") + L"char",
        std::wstring(L"nul") + L'\0' + L"inside",
        std::wstring(L"lone ") + static_cast<wchar_t>(0xD800) + L"surrogate",
        std::wstring(L"beyond ") + static_cast<wchar_t>(0x110000) + L"Unicode",
    };
    const std::wstring clock = std::to_wstring(processor().currentServerTimeMs() - 1800000);
    for (const std::wstring& text : texts) {
        const FragmentChildren icon{{L"serviceIcon", text}};
        for (const FragmentChildren& payloadChildren :
             {FragmentChildren{}, FragmentChildren{{L"note", text}}}) {
            TextNotification written(text, clock);
            std::wstring fragment;
            ASSERT_TRUE(
                renderTimelineFragment(written, L"TextNotification", icon, payloadChildren, fragment));

            TextNotification built(text, clock);
            XMLParser parser;
            XMLElement payload;
            std::wstring serialised;
            ASSERT_TRUE(
                buildTimelineFragment(built, L"TextNotification", icon, payloadChildren, parser, payload));
            ASSERT_TRUE(parser.getXMLString(serialised));
            EXPECT_EQ(fragment, serialised) << StringUtils::toUTF8(text);
        }
    }
}

}  // namespace
