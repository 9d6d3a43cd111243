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
            if (index || appendSerialisedText(scratch, text)) EXPECT_EQ(index, read);
        }
    }
}

}  // namespace
