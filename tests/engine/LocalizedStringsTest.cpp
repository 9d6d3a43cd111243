// The localized texts: the table, the batch and single requests, the fall-back to defaults, and the
// placeholder helpers.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "emulator/BuiltInExtensions.h"
#include "engine/LocalizedStrings.h"
#include "engine/PanelServices.h"
#include "support/XmlFields.h"

namespace {

// Answers every LocalizeData request with `answer` and counts the requests by size.
class ScriptedExtension : public PanelServices {
  public:
    // Takes the reply as a function, so each test decides what the extension says to a request
    // payload: an echo, a fixed text or something unreadable.
    explicit ScriptedExtension(std::function<std::wstring(const std::wstring&)> answerFunction)
        : answer(std::move(answerFunction)) {}
    // The localizer is handed its dictionary path by the caller, so the identity, folder and
    // callbacks below can stay empty. What these tests observe is the traffic through
    // sendToApplet.
    [[nodiscard]] AppletAddress identity() const override { return {}; }
    [[nodiscard]] std::wstring appletFolder() const override { return {}; }
    [[nodiscard]] const CallbackBlock* callbacks() const override { return nullptr; }
    std::wstring sendToApplet(const std::wstring& targetID, const std::wstring&, const std::wstring& name,
                              const std::wstring& payload, Delivery) override {
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and
        // this one must return the reply.
        EXPECT_EQ(targetID, L"LocManager_CoreExt");
        EXPECT_EQ(name, L"LocalizeData");
        // Recorded before the answer is computed, so a request counts even when the reply is empty
        // or unreadable.
        requests.push_back(payload);
        return answer(payload);
    }
    bool sendHTMLContentToUI(const std::wstring&) override { return false; }
    void sendShowHeaderBarToUI(int32_t, const std::wstring&) override {}
    [[nodiscard]] int64_t currentServerTimeMs() const override { return 0; }

    // Counts the recorded requests whose localizeData element holds exactly one entry. A batch of
    // 176 adds nothing to the sum, so after an echoed load the result is 54 although 55 requests
    // were recorded.
    [[nodiscard]] size_t singleRequests() const {
        size_t singles = 0;
        for (const std::wstring& request : requests) {
            singles += testing_support::parseChild(request, "localizeData").children.size() == 1 ? 1 : 0;
        }
        return singles;
    }

    // Called once per request with the whole payload. A lambda that captures by reference must not
    // outlive the locals it captured, which holds here because each extension is a local declared
    // after them.
    std::function<std::wstring(const std::wstring&)> answer;
    // The payloads in the order they were sent, so the front one is the first request of a load.
    std::vector<std::wstring> requests;
};

// A path that is passed through as text. The request test below expects it back unchanged in the
// path element.
std::wstring dictionary() {
    return L"/opt/lobby/resource/Dictionary";
}

// Walks the lookup order once and checks two things at the same time: that no position is repeated
// and how the positions split. 230 positions less the 176 in the batch leave 54, the number of
// single requests the echo test expects.
TEST(LocalizedStringTableTest, LookupOrderNamesEveryPositionOnceAndTheBatchHoldsTheRest) {
    std::set<LocalizedStringId> seen;
    size_t inBatch = 0;
    std::set<std::wstring> distinctBatchEntries;
    for (const LocalizedStringId id : localizedStringLookupOrder()) {
        // The set's insert reports false in second for an id it already holds, which is how a
        // repeated position shows up.
        EXPECT_TRUE(seen.insert(id).second) << "position " << static_cast<int>(id) << " twice";
        if (isInLocalizationBatch(id)) {
            ++inBatch;
            // Collects the entry texts and not the ids, so two positions that share one text count
            // once. That is why 176 batch positions give 175 distinct texts.
            distinctBatchEntries.insert(localizationEntryText(id));
        }
    }
    // Together with the check for repeats inside the loop this proves completeness: as many
    // different ids as there are positions means that none is left out.
    EXPECT_EQ(seen.size(), kLocalizedStringCount);
    EXPECT_EQ(inBatch, 176u);
    EXPECT_EQ(distinctBatchEntries.size(), 175u) << "\"WhatNew\" stands twice";
}

// An entry reads $$$/group/key=default. For Tray_ProductUpdatedVersion the group is Tray, the key
// ProductUpdatedVersion, and the text after the equals sign is the default. Parenthesized has no
// group or key, so its entry is the bare default text.
TEST(LocalizedStringTableTest, EntriesCarryTheirGroupKeyAndDefault) {
    EXPECT_EQ(localizationEntryText(LocalizedStringId::APP_UPDATES_AVAILABLE_MULTIPLE),
              L"$$$/LobbyPanel/APP_UPDATES_AVAILABLE_MULTIPLE=You have {0} App updates available");
    EXPECT_EQ(localizationEntryText(LocalizedStringId::Tray_ProductUpdatedVersion),
              L"$$$/Tray/ProductUpdatedVersion={0} {1} has been updated");
    EXPECT_EQ(localizationEntryText(LocalizedStringId::Parenthesized), L"({0})");
    // Pins two numeric positions, one in the middle and the last one. An id inserted or removed
    // before them shifts the numbers and fails here.
    EXPECT_EQ(static_cast<int>(LocalizedStringId::Parenthesized), 104);
    EXPECT_EQ(static_cast<int>(LocalizedStringId::Tray_Folder_COLLAB_ERROR), 229);
    // Two positions with the same entry text. This pair is the reason the batch has one text fewer
    // than it has positions.
    EXPECT_EQ(localizationEntryText(LocalizedStringId::WhatNew), localizationEntryText(LocalizedStringId::WhatNewProduct));
}

// With every text echoed back, the batch settles its own 176 positions and one request follows for
// each position left out of it: 1 + 54 = 55 requests, 176 + 54 = 230 positions.
TEST(LocalizedStringsTest, AnEchoingExtensionGetsOneBatchThenTheFiftyFourLeftOut) {
    ScriptedExtension extension(emulator::echoLocalizeData);
    LocalizedStrings texts;
    ASSERT_TRUE(texts.load(dictionary(), extension));
    // Fatal, because the next line reads the front request and an empty list has none.
    ASSERT_EQ(extension.requests.size(), 55u);
    EXPECT_EQ(testing_support::parseChild(extension.requests.front(), "localizeData").children.size(), 176u);
    EXPECT_EQ(extension.singleRequests(), 54u);
    EXPECT_EQ(texts.get(LocalizedStringId::APP_UPDATES_AVAILABLE_MULTIPLE), L"You have {0} App updates available");
    // Converts each number from 0 up to the count into an id, which works because the ids are
    // numbered without gaps. An echo returns the default part of the entry, so each text must
    // equal its own default.
    for (size_t position = 0; position < kLocalizedStringCount; ++position) {
        const auto id = static_cast<LocalizedStringId>(position);
        EXPECT_EQ(texts.get(id), localizedStringEntry(id).defaultText) << "position " << position;
    }
}

// When the batch reply yields no texts, its positions are asked for one by one as well, so all 230
// are requested singly. load still reports success and the defaults stay in place.
TEST(LocalizedStringsTest, ASilentOrBrokenExtensionCostsOneRequestPerPositionAndKeepsTheDefaults) {
    // Three ways to give no translation: no text at all, text that is not XML, and a well-formed
    // reply without a data node.
    for (const std::wstring reply : {L"", L"not xml <", L"<localizedData/>"}) {
        ScriptedExtension extension([&](const std::wstring&) { return reply; });
        LocalizedStrings texts;
        ASSERT_TRUE(texts.load(dictionary(), extension));
        // The batch itself is not part of this number, since singleRequests skips requests with
        // more than one entry.
        EXPECT_EQ(extension.singleRequests(), 230u) << "reply " << testing::PrintToString(reply);
        EXPECT_EQ(texts.get(LocalizedStringId::LOC_TIME_DAYS), L"{0} days ago");
    }
}

// A default text may contain markup such as a line break element. Unescaped it would become child
// elements of the request and the entry would lose part of its text, so it has to travel as
// &lt;br/&gt; and be turned back when the reply is read.
TEST(LocalizedStringsTest, EntriesWithMarkupTravelEscapedAndComeBackAsText) {
    ScriptedExtension extension(emulator::echoLocalizeData);
    LocalizedStrings texts;
    ASSERT_TRUE(texts.load(dictionary(), extension));
    EXPECT_NE(extension.requests.front().find(L"Get Started With&lt;br/&gt;Skyloft"), std::wstring::npos);
    EXPECT_NE(extension.requests.front().find(L"Complete these quick steps&lt;br/&gt;to get started"),
              std::wstring::npos);
    EXPECT_EQ(texts.get(LocalizedStringId::GetStartedSLConnection), L"Get Started With<br/>Skyloft");
}

// An empty translation counts as no translation. The days entry comes back as "vor {0} Tagen" and
// is taken, while the hours entry comes back empty and keeps "{0} hrs ago".
TEST(LocalizedStringsTest, ATranslationReplacesTheDefaultAndAnEmptyOneFallsBackToIt) {
    const std::wstring days = localizationEntryText(LocalizedStringId::LOC_TIME_DAYS);
    const std::wstring hours = localizationEntryText(LocalizedStringId::LOC_TIME_HOURS);
    // Gives the same two nodes whatever was asked, so the test looks only at the two entries named
    // in the reply. The toLocalize attribute must repeat the full entry text, default included,
    // for a node to match.
    ScriptedExtension extension([&](const std::wstring&) {
        return L"<localizedData><data toLocalize=\"" + days + L"\">vor {0} Tagen</data><data toLocalize=\"" + hours +
               L"\"></data></localizedData>";
    });
    LocalizedStrings texts;
    ASSERT_TRUE(texts.load(dictionary(), extension));
    EXPECT_EQ(texts.get(LocalizedStringId::LOC_TIME_DAYS), L"vor {0} Tagen");
    EXPECT_EQ(texts.get(LocalizedStringId::LOC_TIME_HOURS), L"{0} hrs ago");
}

// The reply holds two nodes and the wanted one stands second, so taking the first without
// comparing toLocalize would give "wrong". For an entry that no node names, the first node's text
// is the answer.
TEST(LocalizedStringsTest, ASingleReplyIsReadFromTheNodeOfTheEntryAskedFor) {
    ScriptedExtension extension([](const std::wstring&) {
        return std::wstring(L"<localizedData><data toLocalize=\"other\">wrong</data>"
                            L"<data toLocalize=\"$$$/Tray/Skyloft=Skyloft\">right</data></localizedData>");
    });
    LocalizedStrings texts;
    EXPECT_EQ(texts.localize(L"$$$/Tray/Skyloft=Skyloft", dictionary(), extension), L"right");
    EXPECT_EQ(texts.localize(L"$$$/Tray/Unknown=x", dictionary(), extension), L"wrong")
        << "without a matching node the first one answers";
}

// Checks the names, the texts and the order of the request's elements. localizeData has no text of
// its own, hence the empty string: its entries are child elements, which the second half of the
// test reads separately.
TEST(LocalizedStringsTest, RequestCarriesTheAppletAndTheDictionaryPath) {
    const auto request = testing_support::parseRoot(buildLocalizeRequest(dictionary(), {L"$$$/Tray/Skyloft=Skyloft"}));
    EXPECT_EQ(request.name, "localize");
    EXPECT_EQ(request.children, (testing_support::XmlPairs{{"appletID", "LobbyPanel_BL"},
                                                           {"appletVersion", "1.0"},
                                                           {"path", "/opt/lobby/resource/Dictionary"},
                                                           {"localizeData", ""}}));
    EXPECT_EQ(testing_support::parseChild(buildLocalizeRequest(dictionary(), {L"$$$/Tray/Skyloft=Skyloft"}),
                                          "localizeData")
                  .children,
              (testing_support::XmlPairs{{"data", "$$$/Tray/Skyloft=Skyloft"}}));
}

// One replacement: found is the expected return value and result the text after the edit in place.
struct ReplaceCase {
    std::wstring text;
    std::wstring pattern;
    std::wstring replacement;
    bool found;
    std::wstring result;
};

TEST(PlaceholderTest, ReplaceFirstOccurrenceChangesOnlyTheFirst) {
    // An empty pattern counts as found but leaves the text alone. A missing pattern reports false
    // and changes nothing, and an empty replacement removes the pattern, so x{0}y becomes xy.
    const ReplaceCase cases[] = {
        {L"{0} and {0}", L"{0}", L"A", true, L"A and {0}"},
        {L"text", L"", L"A", true, L"text"},
        {L"{0} {1}", L"{2}", L"A", false, L"{0} {1}"},
        {L"x{0}y", L"{0}", L"", true, L"xy"},
        {L"", L"{0}", L"A", false, L""},
    };
    for (const ReplaceCase& item : cases) {
        // A copy, because the function edits its first argument and the table rows are const.
        std::wstring text = item.text;
        EXPECT_EQ(replaceFirstOccurrence(text, item.pattern, item.replacement), item.found) << item.text.size();
        EXPECT_EQ(text, item.result);
    }
}

// One fill: arguments[n] belongs to the placeholder {n}.
struct FormatCase {
    std::wstring text;
    std::vector<std::wstring> arguments;
    std::wstring result;
};

TEST(PlaceholderTest, FormatPlaceholdersFillsEachOnceInOnePass) {
    // Inserted text is not scanned again, so the {1} inside the argument A{1} survives. Each
    // argument is used once: {1}{0}{1} with a and b gives ba{1}. A placeholder is one digit
    // between braces, so {10}, {} and {0 stay as they are, and so does {1} when there is just one
    // argument. In {{0}}{ the inner {0} is filled and the outer braces remain, giving {x}{.
    const FormatCase cases[] = {
        {L"{0} {1} has been updated", {L"A{1}", L"2.0"}, L"A{1} 2.0 has been updated"},
        {L"Please close {1} to install {0}", {L"Add-on", L"App"}, L"Please close App to install Add-on"},
        {L"{0} and {0}", {L"x"}, L"x and {0}"},
        {L"{0} {1}", {L"only"}, L"only {1}"},
        {L"{}{ {10} {0", {L"a"}, L"{}{ {10} {0"},
        {L"{0}", {L"{0}"}, L"{0}"},
        {L"{{0}}{", {L"x"}, L"{x}{"},
        {L"{9}{1}{a}", {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"}, L"91{a}"},
        {L"end {0}", {L""}, L"end "},
        {L"{1}{0}{1}", {L"a", L"b"}, L"ba{1}"},
    };
    for (const FormatCase& item : cases) {
        EXPECT_EQ(formatPlaceholders(item.text, item.arguments), item.result);
    }
}

// The time texts fill their count as a one-argument fill: it must be the first-occurrence replacement
// they were written with, whatever the translated text looks like.
TEST(PlaceholderTest, AOneArgumentFillIsTheFirstReplacementOfItsPlaceholder) {
    // Covers texts with the placeholder once, twice, nested in braces, absent, cut off and with
    // blanks inside the braces. In the last one just the final {0} is a real placeholder.
    const std::wstring texts[] = {L"{0} days ago", L"{0}{0}", L"{{0}}", L"no number", L"{1} {0}", L"", L"{0",
                                  L"{0}x{1}", L"\u00e9{0}\u4e2d", L"{ 0}{0 }{0}"};
    for (const std::wstring& text : texts) {
        // The argument {0} looks like the placeholder itself. A fill that scanned its own output
        // would replace it again and differ from the plain replacement.
        for (const std::wstring argument : {L"12", L"", L"{0}"}) {
            std::wstring replaced = text;
            (void)replaceFirstOccurrence(replaced, L"{0}", argument);
            const std::wstring_view arguments[] = {argument};
            EXPECT_EQ(formatPlaceholders(text, arguments), replaced) << testing::PrintToString(text);
        }
    }
}

}  // namespace
