// The font-sync notification on the test program's processor with the emulator as the container: the
// sentence of every combination of added, removed and conflicting fonts, the names in the product's
// language, and what its clicks send.

#include <gtest/gtest.h>
#include <stdlib.h>

#include "notifications/apps/FamilyTestFixture.h"
#include "notifications/apps/FontsNotificationGlyphlink.h"
#include "support/XmlFields.h"
#include "utils/XMLParser.h"

namespace {

using testing_support::EventParams;
using testing_support::kHostileName;
using testing_support::Lines;

// One font of a payload; the names go through the DOM, so they arrive escaped.
struct Font {
    // The test payloads use activated, deactivated, conflict and pending; pending stands for a
    // status the family does not count.
    std::wstring status;
    std::wstring fullName;
    // The default lets a case give only a status and a full name. A case that wants no family name
    // must pass an empty string, which leaves the element out.
    std::wstring familyName = L"Family";
    std::vector<std::array<std::wstring, 3>> locales = {};  // ianaTag, fullName, familyName
    // When false, the font gets no id element and uses up no id number.
    bool withId = true;
};

// Builds the fontsInfo document with the nesting and element order that the logged-text
// expectations below spell out, so moving an element here breaks those strings.
std::wstring fontsPayload(const std::vector<Font>& fonts) {
    XMLParser parser;
    XMLElement root;
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(parser.initWithXMLString(L"<fontsInfo/>") && parser.getRootNode(root));
    int index = 0;
    for (const Font& font : fonts) {
        XMLElement element;
        XMLElement properties;
        XMLElement locales;
        (void)parser.addChildToNode(L"font", L"", root, element);
        // The index advances only for fonts that get an id, so ids stay consecutive: with the
        // second of three fonts lacking one, the first is font-0 and the third is font-1.
        if (font.withId) (void)parser.addChildToNode(L"id", L"font-" + std::to_wstring(index++), element);
        (void)parser.addChildToNode(L"status", font.status, element);
        (void)parser.addChildToNode(L"properties", L"", element, properties);
        // An empty name leaves the element out instead of writing it empty, which is how the cases
        // model a missing name. The family name goes before the full name.
        if (!font.familyName.empty()) (void)parser.addChildToNode(L"familyName", font.familyName, properties);
        if (!font.fullName.empty()) (void)parser.addChildToNode(L"fullName", font.fullName, properties);
        // Both i18n and locales are written even when the font has no translations, hence the
        // empty locales element in the expected log lines.
        XMLElement i18n;
        (void)parser.addChildToNode(L"i18n", L"", properties, i18n);
        (void)parser.addChildToNode(L"locales", L"", i18n, locales);
        for (const auto& [tag, fullName, familyName] : font.locales) {
            XMLElement locale;
            (void)parser.addChildToNode(L"locale", L"", locales, locale);
            (void)parser.addChildToNode(L"ianaTag", tag, locale);
            // Leaving out either name makes an incomplete pair for that language.
            if (!fullName.empty()) (void)parser.addChildToNode(L"fullName", fullName, locale);
            if (!familyName.empty()) (void)parser.addChildToNode(L"familyName", familyName, locale);
        }
    }
    std::wstring xml;
    EXPECT_TRUE(parser.getXMLString(xml));
    return xml;
}

// Fixes the language for each test and wraps font lists into envelopes, so a test states only its
// fonts and the expected outcome.
class FontsNotificationTest : public testing_support::FamilyTestFixture {
  protected:
    // Environment changes last for the whole process, so the language is set again before each
    // test; otherwise the LANG of an earlier test would carry over.
    void SetUp() override {
        FamilyTestFixture::SetUp();
        // The product's language comes from the environment, no stored preference being set.
        setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
        // Under POSIX rules LC_ALL and LC_MESSAGES take precedence over LANG, so either one
        // inherited from the shell would defeat useLanguage.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        useLanguage("en_US.UTF-8");
    }
    static void useLanguage(const char* lang) { setenv("LANG", lang, 1); }

    // The payload document is placed in the envelope as text, so a font name is escaped once in
    // the payload and again in the envelope.
    [[nodiscard]] std::wstring fontsEnvelope(const std::vector<Font>& fonts) const {
        return envelope(L"FONTS_NOTIFICATIONS", L"GLYPH_LINK", fontsPayload(fonts));
    }
    // Null when the family refuses the list, so tests check the pointer before using it.
    [[nodiscard]] std::shared_ptr<FontsNotificationGlyphlink> fonts(const std::vector<Font>& list) const {
        return parsed<FontsNotificationGlyphlink>(fontsEnvelope(list));
    }
};

TEST_F(FontsNotificationTest, EachCombinationOfStatusesHasItsSentenceToastAndListing) {
    // The panel sentence carries links and escaped names, while the tray text is plain. In these
    // cases listed is true exactly when at least one font was added.
    struct Case {
        std::vector<Font> fonts;
        std::wstring msgHTML;
        std::wstring trayText;
        bool listed;
    };
    const Font alpha{L"activated", L"Alpha"};
    const Font beta{L"deactivated", L"Beta"};
    const Font conflict{L"conflict", L"Gamma"};
    // One font is named, several are counted, and equal names are not merged: three times Alpha
    // gives 3 fonts. Link ids follow the position in the sentence, not the status, so removed
    // fonts get id 1 after added ones but id 0 when alone. Conflicts alone leave the panel
    // sentence empty, and two of them still give the singular tray text. The last case shows that
    // {1} inside a name is not taken for a placeholder.
    const Case cases[] = {
        {{alpha}, L"The font <a id=\"0\">Alpha</a> was added", L"The font Alpha was added", true},
        {{alpha, alpha, alpha}, L"<a id=\"0\">3 fonts</a> were added", L"3 fonts were added", true},
        {{alpha, beta},
         L"The font <a id=\"0\">Alpha</a> was added and the font <a id=\"1\">Beta</a> was removed",
         L"The font Alpha was added and the font Beta was removed",
         true},
        {{beta, alpha, alpha, beta, beta},
         L"<a id=\"0\">2 fonts</a> were added and <a id=\"1\">3 fonts</a> were removed",
         L"2 fonts were added and 3 fonts were removed",
         true},
        {{beta}, L"The font <a id=\"0\">Beta</a> was removed", L"The font Beta was removed", false},
        {{beta, beta}, L"<a id=\"0\">2 fonts</a> were removed", L"2 fonts were removed", false},
        {{conflict, conflict}, L"", L"A font could not be added due to a conflict", false},
        {{conflict, alpha, {L"pending", L"P"}},
         L"The font <a id=\"0\">Alpha</a> was added",
         L"The font Alpha was added",
         true},
        {{{L"activated", kHostileName}},
         L"The font <a id=\"0\">A&amp;B &lt;i&gt;x&lt;/i&gt; &quot;q&quot; &apos;a&apos; {1}</a> was added",
         std::wstring(L"The font ") + kHostileName + L" was added",
         true},
    };
    for (const Case& c : cases) {
        const auto notification = fonts(c.fonts);
        // Fatal, since the lines below dereference the pointer; a refused case therefore ends the
        // whole table.
        ASSERT_NE(notification, nullptr) << c.trayText;
        EXPECT_EQ(testing_support::textOf(rendered(*notification), L"/Notification/msgHTML"), c.msgHTML);
        EXPECT_EQ(notification->getTrayMessage(), c.trayText);
        EXPECT_EQ(notification->getTrayTitle(), L"") << "this family sets no title";
        EXPECT_EQ(notification->isShownInTimeline(), c.listed) << c.trayText;
        // The envelope carries the state NEW; changing it to READ is enough to turn isNew false.
        EXPECT_TRUE(notification->isNew()) << c.trayText;
        notification->setState(L"READ");
        EXPECT_FALSE(notification->isNew());
    }
}

// Covers three refusals: an empty list, a list with only an uncounted status, and a payload whose
// root is not fontsInfo.
TEST_F(FontsNotificationTest, NoFontAddedRemovedOrInConflictRefusesTheNotification) {
    EXPECT_EQ(fonts({}), nullptr);
    EXPECT_EQ(fonts({{L"pending", L"P"}}), nullptr);
    // The search covers all log lines of this test's host, so either refusal above can satisfy it.
    // The level is 10 here, not the default 50.
    EXPECT_TRUE(logged(
        L"FontsNotificationGlyphlink : Ignoring Notification as this notification status is not supported",
        10));
    const std::wstring withoutList = envelope(L"FONTS_NOTIFICATIONS", L"GLYPH_LINK", L"<fonts/>");
    EXPECT_EQ(parsed<FontsNotificationGlyphlink>(withoutList), nullptr);
    EXPECT_TRUE(logged(L"failed to get fontsInfo node list.. <fonts/>"));
}

TEST_F(FontsNotificationTest, FontsWithoutIdOrAnyNameAreSkippedAndTheOthersCount) {
    // Four fonts go in and two count: Alpha, and the last one by its family name. The second lacks
    // an id and the third has neither name.
    const auto notification = fonts({{L"activated", L"Alpha"},
                                     {L"activated", L"NoId", L"Family", {}, false},
                                     {L"activated", L"", L""},
                                     {L"activated", L"", L"Only Family"}});
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(notification->getTrayMessage(), L"2 fonts were added");
    EXPECT_TRUE(
        logged(L"failed to get notification fonts id.. "
               L"<font><status>activated</status><properties><familyName>Family"
               L"</familyName><fullName>NoId</fullName><i18n><locales/></i18n></properties></font>"));
    // The id is font-1 although this is the third font, because the one without an id took no
    // number.
    EXPECT_TRUE(
        logged(L"failed to get fonts property familyname from notification.. <font><id>font-1</id><status>"
               L"activated</status><properties><i18n><locales/></i18n></properties></font>"));
    const auto familyOnly = fonts({{L"activated", L"", L"Only Family"}});
    ASSERT_NE(familyOnly, nullptr);
    EXPECT_EQ(familyOnly->getTrayMessage(), L"The font Only Family was added") << "named by its family";
}

// The default names stay Alpha and Family throughout, so seeing Alpha means that no locale was
// accepted.
TEST_F(FontsNotificationTest, NamesComeInTheProductsLanguageWhereThePayloadHasThem) {
    struct Case {
        const char* lang;
        std::vector<std::array<std::wstring, 3>> locales;
        std::wstring shown;
    };
    // Tags match regardless of case and of hyphen or underscore. A region match beats a language
    // match in either order, and of two equal tags the later wins. A tag that merely starts with
    // fr, such as fr followed by an accented e, does not match. For zh_TW, zh-Hant beats plain zh,
    // plain zh is accepted alone, and zh-Hans is not used.
    const Case cases[] = {
        {"fr_FR.UTF-8", {{L"fr", L"Alpha FR", L"Famille"}}, L"Alpha FR"},
        {"fr_FR.UTF-8", {{L"fr-FR", L"Alpha fr-FR", L"Famille"}}, L"Alpha fr-FR"},
        {"fr_FR.UTF-8", {{L"FR_fr", L"Alpha FR_fr", L"Famille"}}, L"Alpha FR_fr"},
        {"fr_FR.UTF-8",
         {{L"fr_FR", L"Alpha region", L"F"}, {L"fr", L"Alpha language", L"F"}},
         L"Alpha region"},
        {"fr_FR.UTF-8",
         {{L"fr", L"Alpha language", L"F"}, {L"fr-FR", L"Alpha region", L"F"}},
         L"Alpha region"},
        {"fr_FR.UTF-8", {{L"fr", L"First", L"F"}, {L"fr", L"Second", L"F"}}, L"Second"},
        {"fr_FR.UTF-8", {{L"de", L"Alpha DE", L"Familie"}}, L"Alpha"},
        {"fr_FR.UTF-8", {{L"fr\u00e9", L"Alpha accent", L"F"}, {L"FR\u00c9", L"Alpha capital", L"F"}}, L"Alpha"},
        {"fr_FR.UTF-8",
         {{L"fr", L"Alpha FR", L""}},
         L"Alpha"},  // an incomplete pair gives way to the defaults
        {"zh_TW.UTF-8", {{L"zh", L"Alpha zh", L"F"}, {L"zh-Hant", L"Alpha Hant", L"F"}}, L"Alpha Hant"},
        {"zh_TW.UTF-8", {{L"zh-Hans", L"Alpha Hans", L"F"}}, L"Alpha"},
        {"zh_TW.UTF-8", {{L"zh", L"Alpha zh", L"F"}}, L"Alpha zh"},
        {"zh_CN.UTF-8",
         {{L"zh-Hant", L"Alpha Hant", L"F"}, {L"zh-Hans", L"Alpha Hans", L"F"}},
         L"Alpha Hans"},
    };
    for (const Case& c : cases) {
        // Set before the notification is built, so the language is in place whenever the name gets
        // chosen.
        useLanguage(c.lang);
        const auto notification = fonts({{L"activated", L"Alpha", L"Family", c.locales}});
        ASSERT_NE(notification, nullptr) << c.lang;
        EXPECT_EQ(notification->getTrayMessage(), L"The font " + c.shown + L" was added") << c.lang;
    }
}

TEST_F(FontsNotificationTest, PanelClicksShowTheFontsTabOnlyWhenFontsWereAddedOrInConflict) {
    struct Case {
        std::vector<Font> fonts;
        bool clickable;
    };
    const Case cases[] = {
        {{{L"activated", L"A"}}, true}, {{{L"conflict", L"C"}}, true}, {{{L"deactivated", L"D"}}, false}};
    for (const Case& c : cases) {
        const auto notification = fonts(c.fonts);
        ASSERT_NE(notification, nullptr);
        // Marked for each case, so the messages and events of the previous click are not counted
        // again.
        mark();
        // Item index 9 matches no link id in these sentences, so the outcome rests on the
        // statuses. The click returns true even when it sends nothing.
        EXPECT_TRUE(notification->takeActionOnItem(itemClick(L"9")));
        if (!c.clickable) {
            EXPECT_TRUE(actionMessages().empty());
            EXPECT_TRUE(eventsSinceMark().empty());
            continue;
        }
        // Comparing the whole list also proves that nothing else was sent to the UI or the
        // container.
        EXPECT_EQ(actionMessages(), (Lines{tabSwitch(L"FontsPanel_UI")}));
        const auto events = eventsSinceMark();
        ASSERT_EQ(events.size(), 1u) << "the switch itself posts no quick-start event";
        EXPECT_EQ(events[0].code, L"QSLC_LOBBY_FEED_READ");
        EXPECT_EQ(events[0].params, (EventParams{{L"QSLC_NotificationType", L"TimeLineEntry"},
                                                 {L"QSLC_newsFeed_type", L"FontGlyphlinkUpdates"}}));
    }
}

TEST_F(FontsNotificationTest, TrayClicksShowTheFontsTabWhateverTheStatuses) {
    // A removed font is the status for which a panel click sends nothing, so the tab switch below
    // shows that the tray click does not depend on it.
    const auto notification = fonts({{L"deactivated", L"D"}});
    ASSERT_NE(notification, nullptr);
    EXPECT_TRUE(notification->takeActionOnOSTrayItem(L""));
    EXPECT_EQ(actionMessages(), (Lines{tabSwitch(L"FontsPanel_UI")}));
    // Unlike the panel click, the tray click sends no analytics event.
    EXPECT_TRUE(eventsSinceMark().empty());
    // The processor and the context are singletons that outlive this test; SetUp puts uiQuit back
    // to false and tabSwitchCode back to 0 for the next one.
    processor().uiQuit = true;
    EXPECT_TRUE(notification->takeActionOnOSTrayItem(L""));
    EXPECT_EQ(GlobalContext::getInstance().tabSwitchCode, 4);
}

// Parses three envelopes into one object: the first two are accepted, the last is refused.
TEST_F(FontsNotificationTest, ASecondDeliveryReplacesTheFonts) {
    const auto notification = fonts({{L"activated", L"A"}, {L"activated", L"B"}});
    ASSERT_NE(notification, nullptr);
    const auto again = NotificationEnvelope::fromText(fontsEnvelope({{L"deactivated", L"C"}}));
    ASSERT_TRUE(notification->parseNotification(*again));
    // Had the first two fonts been kept, the text would also mention 2 fonts added.
    EXPECT_EQ(notification->getTrayMessage(), L"The font C was removed");
    EXPECT_FALSE(notification->isShownInTimeline());
    // Taken after the accepted second delivery, so the comparison below shows that the refused one
    // leaves that content in place.
    const std::wstring before = rendered(*notification);
    const auto refused = NotificationEnvelope::fromText(fontsEnvelope({{L"pending", L"P"}}));
    EXPECT_FALSE(notification->parseNotification(*refused));
    EXPECT_EQ(rendered(*notification), before) << "a refused delivery changes nothing";
    EXPECT_TRUE(notification->isNew());
}

}  // namespace
