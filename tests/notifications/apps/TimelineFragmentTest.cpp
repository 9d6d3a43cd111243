// The fragment written as text is byte for byte the one the DOM builds and serialises, for every kind of
// text a field may hold, also those only the DOM writes right.

#include <gtest/gtest.h>

#include <string>

#include "engine/RenderedFragment.h"

#include "notifications/apps/FamilyTestFixture.h"
#include "notifications/apps/TimelineFragment.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

// A notification whose every field, message and time text aside, is the text under test.
class TextNotification : public NotificationBase {
  public:
    // One text fills five base fields and the message, so a single loop over the texts exercises
    // each of these places at once. The clock stays apart: it is a server time in milliseconds
    // written as decimal digits, which none of the odd texts could stand in for.
    explicit TextNotification(const std::wstring& text, const std::wstring& clock) {
        id = type = subType = state = sourceContext = text;
        timestamp = clock;
        message = text;
    }
    bool generateMessageStrings() override {
        msgHTML = message;
        return true;
    }
    bool generateNotificationXML() override {
        // Writes into notificationXML, the fragment the base class holds and later renders patch.
        // The message travels a second time as the serviceIcon child, so the text under test also
        // passes through the list of children.
        return renderTimelineFragment(*this, L"TextNotification", {{L"serviceIcon", message}}, {}, notificationXML);
    }
    const std::wstring& fragment() const { return notificationXML; }
    // Swaps the held fragment without touching the fields, so the next render has to patch text
    // that the writer did not produce.
    void rewriteFragment(const std::wstring& fragment) { notificationXML = fragment; }

    std::wstring message;
};

class TimelineFragmentTest : public testing_support::FamilyTestFixture {};

TEST_F(TimelineFragmentTest, TheWrittenFragmentIsTheOneTheDomSerialises) {
    // Some entries are joined from pieces on purpose. The hex escape is cut off before "char",
    // since \x01 would otherwise swallow the c as another digit. The NUL is added as a character
    // because a literal converted to a string ends at its first NUL. 0xD800 and 0x110000 are cast
    // because neither is a valid Unicode character that an escape could name.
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
    // 1800000 ms puts the notification 30 minutes in the past. The value is taken once so that
    // both ways of building the fragment start from the same timestamp.
    const std::wstring clock = std::to_wstring(processor().currentServerTimeMs() - 1800000);
    for (const std::wstring& text : texts) {
        const FragmentChildren icon{{L"serviceIcon", text}};
        // Each text is tried with no payload children and then with one child holding the text, as
        // both shapes must match the DOM's output.
        for (const FragmentChildren& payloadChildren :
             {FragmentChildren{}, FragmentChildren{{L"note", text}}}) {
            TextNotification written(text, clock);
            std::wstring fragment;
            ASSERT_TRUE(
                renderTimelineFragment(written, L"TextNotification", icon, payloadChildren, fragment));

            // A second notification with the same input keeps the DOM's path independent of
            // anything the text writer left in the first one.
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

// Each render patches the fragment the notification holds to the DOM's bytes: the one its writer wrote, the
// one the last render left, and one the family put in its place since.
TEST_F(TimelineFragmentTest, EveryRenderPatchesTheFragmentHeld) {
    const std::wstring texts[] = {L"plain", L"A&B <i>x</i>", L"   ", L"carriage\rreturn", L"INPROGRESS",
                                  std::wstring(L"control\x01")};
    const std::wstring clock = std::to_wstring(processor().currentServerTimeMs() - 1800000);
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(StringUtils::toUTF8(text));
        TextNotification notification(text, clock);
        ASSERT_TRUE(notification.generateNotificationXML());
        // Render 0 patches what the writer wrote and render 1 what render 0 left, so patching an
        // already patched fragment must still agree with the DOM.
        for (int render = 0; render < 3; ++render) {
            // The replacement has a timeString but no state and no isPinned, so this render also
            // meets patches whose elements are absent from the fragment.
            if (render == 2)
                notification.rewriteFragment(L"<Notification><timeString>" + text + L"</timeString><id>" + text +
                                             L"</id></Notification>");
            // A copy taken before rendering, because getNotificationXML replaces the held fragment
            // with its result. A reference would show the patched text and the expected value
            // would be built from the wrong input.
            const std::wstring held = notification.fragment();
            // INPROGRESS is shown as NEW, while the other texts pass through as they are.
            const std::wstring shownState = text == L"INPROGRESS" ? L"NEW" : text;
            const FragmentPatch patches[] = {
                {L"timeString", notification.getTimeString(), true},
                {L"state", shownState, true},
                {L"isPinned", L"false", false},
            };
            std::wstring expected;
            ASSERT_TRUE(patchFragmentThroughDom(held, patches, expected));
            std::wstring rendered;
            ASSERT_TRUE(notification.getNotificationXML(text, rendered));
            EXPECT_EQ(rendered, expected) << "render " << render;
            EXPECT_EQ(notification.fragment(), rendered);
        }
    }
}

}  // namespace
