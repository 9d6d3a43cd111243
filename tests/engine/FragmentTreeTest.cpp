// A fragment written as text must be the DOM's own bytes for the same tree, whatever its texts hold.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/FragmentTree.h"
#include "engine/RenderedFragment.h"
#include "engine/SerialisedXml.h"
#include "utils/XMLParser.h"

namespace {

// The tree built with the DOM, element by element, and serialised.
void buildThroughDom(XMLParser& parser, const FragmentElement& element, const XMLNode& parent) {
    XMLElement added;
    ASSERT_TRUE(parser.addChildToNode(std::wstring(element.name), std::wstring(element.text), parent, added));
    for (const FragmentElement& child : element.children) buildThroughDom(parser, child, added);
}

std::wstring domBytes(const FragmentElement& root) {
    XMLParser parser;
    XMLElement holder;
    EXPECT_TRUE(parser.initWithXMLString(L"<holder/>") && parser.getRootNode(holder));
    buildThroughDom(parser, root, holder);
    std::wstring xml;
    EXPECT_TRUE(parser.getNodeXMLString(holder, xml));
    return xml;
}

const wchar_t kSurrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
const wchar_t kBeyondUnicode[] = {L'a', static_cast<wchar_t>(0x110000), 0};

// Texts as payloads bring them: plain, escapes, quotes, blanks, line ends, non-ASCII, and characters the
// DOM rewrites (control characters, a lone surrogate, a value beyond Unicode, a NUL).
const std::vector<std::wstring> kTexts = {
    L"",
    L"plain",
    L"&lt;b&gt;Ada&lt;/b&gt; & <i>x</i> > y",
    L"\"quoted\" 'single'",
    L"  ",
    L"line\n\ttab\r\nend\r",
    L"\u00e9\u4e2d\U0001F600",
    L"bell\x07",
    L"\x1f",
    kSurrogate,
    kBeyondUnicode,
    std::wstring(L"a\0b", 3),
    // Lengths about the sizes short texts are copied in, and long texts, plain and escaped.
    L"ab",
    L"abc",
    L"abcde",
    L"abcdefgh",
    L"abcdefghi",
    L"abcdefghijklmnop",
    L"abcdefghijklmnopq",
    std::wstring(300, L'x'),
    std::wstring(40, L'<') + std::wstring(40, L'\u00e9') + std::wstring(40, L'&'),
    std::wstring(17, L' '),
};

TEST(FragmentTreeTest, TextIsTheDomsBytesForEveryText) {
    for (const std::wstring& text : kTexts) {
        SCOPED_TRACE(testing::PrintToString(text));
        const FragmentElement comment[] = {{L"comment", text}};
        const FragmentElement children[] = {
            {L"id", L"a"},
            {L"msgHTML", text},
            {L"empty", L""},
            {L"payload", L"", comment},
            {L"mixed", text, comment},
        };
        for (const FragmentElement& root :
             {FragmentElement{L"Notification", L"", children}, FragmentElement{L"Notification", text},
              FragmentElement{L"Notification", text, children}}) {
            std::wstring fragment;
            ASSERT_TRUE(serialiseFragment(root, fragment));
            EXPECT_EQ(fragment, domBytes(root));

            // The index handed on is the one reading the fragment finds, and is withheld only where the
            // fragment does not read back (or the DOM built it).
            std::optional<FragmentIndex> index;
            std::wstring indexed;
            ASSERT_TRUE(serialiseFragment(root, indexed, index));
            EXPECT_EQ(indexed, fragment);
            const std::optional<FragmentIndex> read = indexSerialisedFragment(fragment);
            std::wstring scratch;
            if (index || appendSerialisedText(scratch, text)) {
                EXPECT_EQ(index, read);
            }
        }
    }
}

// Names of every length about the copy sizes, non-ASCII names, and more elements than the writer marks
// escapes for, each with a text that needs them.
TEST(FragmentTreeTest, TextIsTheDomsBytesForManyElementsAndNames) {
    const std::vector<std::wstring> names = {L"a",         L"ab",         L"abc",  L"abcde",  L"abcdefghi",
                                             L"abcdefghijklmnopq", L"\u00e9l\u00e9ment", L"x-y.z", L"n_1"};
    std::vector<std::wstring> texts;
    std::vector<FragmentElement> children;
    for (size_t i = 0; i < 90; ++i) texts.push_back(i % 3 == 0 ? L"a<b>&" + std::to_wstring(i) : std::to_wstring(i));
    for (size_t i = 0; i < texts.size(); ++i) children.push_back({names[i % names.size()], texts[i]});
    const FragmentElement nested[] = {{L"payload", L"&", children}, {L"last", L"<"}};
    for (const FragmentElement& root : {FragmentElement{L"Notification", L"", children},
                                        FragmentElement{L"Notification", L"a&b", nested}}) {
        std::wstring fragment;
        std::optional<FragmentIndex> index;
        ASSERT_TRUE(serialiseFragment(root, fragment, index));
        EXPECT_EQ(fragment, domBytes(root));
        EXPECT_EQ(index, indexSerialisedFragment(fragment));
    }
}

}  // namespace
