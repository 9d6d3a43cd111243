/*
 * Checks the two text operations of the engine: escaping, which turns five characters into
 * entities, and sanitising, which cuts HTML down to an allow-list of elements and attributes. Both
 * change their string in place, so two small helpers wrap them as functions from value to value,
 * and tables of input and expected text are run through either one. The hostile corpus drives a
 * parameterised suite, once against its expected results and once for well-formedness and
 * stability. Texts are mostly compared as UTF-8, which keeps failure messages readable.
 */
#include "engine/XmlEscaping.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include <pugixml.hpp>

#include "support/HostileMarkupCorpus.h"
#include "support/LogCapture.h"
#include "utils/StringUtils.h"

namespace {

using testing_support::HostileMarkupCase;
using testing_support::kHostileMarkupCorpus;

// Taking the text by value gives the in-place call a copy to work on. The success check sits here,
// so each use of this helper also tests the return value.
std::wstring escaped(std::wstring text) {
    EXPECT_TRUE(escapeXMLEntities(text));
    return text;
}

// The return value is dropped here; the tests that depend on it call stripScriptFromHTML directly.
std::wstring sanitised(std::wstring content) {
    (void)stripScriptFromHTML(content);
    return content;
}

struct TextCase {
    std::wstring text;
    std::wstring expected;
};

// The operation is a plain function pointer, so either helper above fits. The input text is
// printed on failure because the table rows carry no names of their own.
void expectEach(std::wstring (*operation)(std::wstring), std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases) {
        EXPECT_EQ(StringUtils::toUTF8(operation(c.text)), StringUtils::toUTF8(c.expected))
            << StringUtils::toUTF8(c.text);
    }
}

TEST(EscapeXMLEntitiesTest, ReplacesTheFiveSpecialCharactersAndNothingElse) {
    expectEach(escaped, {
        {L"", L""},
        {L"Tom's <folder> & \"more\"", L"Tom&apos;s &lt;folder&gt; &amp; &quot;more&quot;"},
        {L"plain text, 100% safe", L"plain text, 100% safe"},
        {L"caf\u00e9 \U0001F600 \u4e2d", L"caf\u00e9 \U0001F600 \u4e2d"},
        {L"a&amp;b", L"a&amp;amp;b"},  // no detection of escaped text: a second pass escapes again
    });
    // Every unit is copied, a NUL too.
    const std::wstring withNul(L"nul\0inside", 10);
    // The length 10 counts the three letters, the NUL and the six letters after it. Without it the
    // constructor would stop at the NUL and the test would cover only three units.
    EXPECT_EQ(escaped(withNul), withNul);
}

// Escaping by runs and appending the escapes must give what replacing unit by unit gives.
TEST(EscapeXMLEntitiesTest, RunsAndAppendsGiveTheUnitByUnitEscapes) {
    // The reference model looks at each input unit once, so the ampersand of an entity it has just
    // written is not escaped again: a&b<c becomes a&amp;b&lt;c.
    const auto unitByUnit = [](const std::wstring& text) {
        std::wstring out;
        for (const wchar_t unit : text) {
            switch (unit) {
                case L'&': out += L"&amp;"; break;
                case L'"': out += L"&quot;"; break;
                case L'\'': out += L"&apos;"; break;
                case L'<': out += L"&lt;"; break;
                case L'>': out += L"&gt;"; break;
                default: out += unit; break;
            }
        }
        return out;
    };
    // The texts place special characters at the start, at the end, side by side and nowhere, since
    // the borders of a run are where copying by runs can lose or repeat a unit. The two runs of
    // 200 units add long stretches around a single escape.
    const std::wstring texts[] = {L"", L"&", L"plain", L"<<>>", L"a&b<c>d\"e'f", L"&&&&x", L"x&&&&",
                                  L"=?;:/ 09", std::wstring(L"\0<\0", 3), L"\u00e9<\U0001F600>",
                                  std::wstring(200, L'a') + L"'" + std::wstring(200, L'b')};
    for (const std::wstring& text : texts) {
        EXPECT_EQ(escaped(text), unitByUnit(text)) << StringUtils::toUTF8(text);
        // Starting from a filled string shows that appending keeps what is already there and puts
        // the escaped text behind it.
        std::wstring appended = L"head";
        appendXMLEscaped(appended, text);
        EXPECT_EQ(appended, L"head" + unitByUnit(text)) << StringUtils::toUTF8(text);
    }
}

class HostileMarkupTest : public testing::TestWithParam<HostileMarkupCase> {};

TEST_P(HostileMarkupTest, KeepsOnlyTheAllowList) {
    const HostileMarkupCase& c = GetParam();
    EXPECT_EQ(StringUtils::toUTF8(sanitised(c.markup)), StringUtils::toUTF8(c.sanitised));
}

TEST_P(HostileMarkupTest, ResultIsWellFormedAndStable) {
    // The result can stand inside an element, and sanitising it again changes nothing (after the first
    // pass over text, which writes apostrophes as entities the markup pass does not need).
    const std::wstring once = sanitised(GetParam().markup);
    const std::string utf8 = StringUtils::toUTF8(once);
    pugi::xml_document fragment;
    // With parse_fragment the parser accepts top-level text and a result without any element, both
    // of which are valid outcomes of sanitising but not a complete document.
    EXPECT_TRUE(fragment.load_buffer(utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_fragment));
    const std::wstring twice = sanitised(once);
    EXPECT_EQ(StringUtils::toUTF8(sanitised(twice)), StringUtils::toUTF8(twice));
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileMarkupTest, testing::ValuesIn(kHostileMarkupCorpus),
                         [](const testing::TestParamInfo<HostileMarkupCase>& info) {
                             // Test names may hold only letters, digits and underscores, so other
                             // characters are left out. Corpus names must still differ afterwards:
                             // a-b and ab would both become ab, and googletest refuses duplicates.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a plain char can hold.
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

TEST(StripScriptFromHTMLTest, AttributesOutsideTheirRulesAreDropped) {
    // A refused attribute goes alone, while its element and valid neighbours stay: the anchor with
    // a blank in its id loses the id and keeps its class. The scheme is matched without regard to
    // case, but attribute names are not, so CLASS is dropped. Of two href attributes the first one
    // wins.
    expectEach(sanitised, {
        {L"<a href=\"HTTPS://example.com/\">x</a>", L"<a href=\"HTTPS://example.com/\">x</a>"},
        {L"<a href=\" http://example.com/ \">x</a>", L"<a href=\"http://example.com/\">x</a>"},
        {L"<a href=\"//example.com/\">x</a>", L"<a>x</a>"},
        {L"<a href=\"ftp://example.com/\">x</a>", L"<a>x</a>"},
        {L"<span href=\"https://example.com/\" id=\"abc\">x</span>", L"<span>x</span>"},
        {L"<a id=\"bad id\" class=\"ok\">x</a>", L"<a class=\"ok\">x</a>"},
        {L"<a id=\"\">x</a>", L"<a>x</a>"},
        {L"<p class=\"a;b\">x</p>", L"<p>x</p>"},
        {L"<p class=\"  \">x</p>", L"<p>x</p>"},
        {L"<div class=\"one two-2 three_3\">x</div>", L"<div class=\"one two-2 three_3\">x</div>"},
        {L"<b CLASS=\"x\" Id=\"y\">x</b>", L"<b>x</b>"},
        {L"<a href=\"https://a.example/\" href=\"https://b.example/\">x</a>", L"<a href=\"https://a.example/\">x</a>"},
    });
}

TEST(StripScriptFromHTMLTest, StructureAndTextSurvive) {
    // An element outside the allow-list loses its tags and keeps its children, as the u case
    // shows. Markup with an unmatched end tag takes the other path: the whole input is escaped and
    // comes back as text.
    expectEach(sanitised, {
        {L"", L""},
        {L"just words", L"just words"},
        // Text without markup comes back as the parser and the serialiser leave it.
        {L"  ", L"  "},
        {L"plain \"q\" 's'\tend\n", L"plain \"q\" 's'\tend\n"},
        {L"\u00e9\U0001F600 \u4e2d\uFFFD", L"\u00e9\U0001F600 \u4e2d\uFFFD"},
        {L"a\rb", L"a\nb"},
        {L"a\r\nb", L"a\nb"},
        {L"a > b", L"a &gt; b"},
        {L"bell\x07", L"bell&#07;"},
        {L"<b>a</b> <i>b</i>", L"<b>a</b> <i>b</i>"},  // the blank between elements stays
        {L"<strong>s</strong><em>e</em><i></i>", L"<strong>s</strong><em>e</em><i></i>"},
        {L"<u>under<b>bold</b></u>", L"under<b>bold</b>"},
        {L"<br>inside</br>", L"<br/>inside"},
        {L"<p>a &lt;b&gt; &amp; &#233;</p>", L"<p>a &lt;b&gt; &amp; \u00e9</p>"},
        {L"<?xml version=\"1.0\"?><p>x</p>", L"<p>x</p>"},
        {L"<!-- note --><p>x</p>", L"<p>x</p>"},
        {L"<p>x</p></div>", L"&lt;p&gt;x&lt;/p&gt;&lt;/div&gt;"},
    });
}

TEST(StripScriptFromHTMLTest, DeepNestingIsHandledWithoutRecursion) {
    // The input has 200000 levels, 2600001 characters in all. A walk that used one call frame per
    // level would risk exhausting the stack here. Bare spans are allowed, so the result must equal
    // the input.
    std::wstring markup;
    for (int i = 0; i < 200000; ++i) markup += L"<span>";
    markup += L"x";
    for (int i = 0; i < 200000; ++i) markup += L"</span>";
    std::wstring content = markup;
    EXPECT_TRUE(stripScriptFromHTML(content));
    EXPECT_EQ(content, markup);
}

TEST(StripScriptFromHTMLTest, ContentThatDoesNotParseIsLoggedAndKeptAsText) {
    testing_support::LogCapture log;
    std::wstring content = L"<b>unclosed";
    // Markup that does not parse still yields true, because the escaped text counts as a result.
    EXPECT_TRUE(stripScriptFromHTML(content));
    EXPECT_EQ(content, L"&lt;b&gt;unclosed");
    EXPECT_TRUE(log.contains(
        L"Received htmlString is not a xml , therfore should be handled as a string : <b>unclosed"));
}

}  // namespace
