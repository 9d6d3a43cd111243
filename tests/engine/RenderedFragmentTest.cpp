// Patching a rendered fragment as text must give the DOM's bytes, and must hand back (to the DOM) every
// fragment the DOM would not write back unchanged.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/RenderedFragment.h"

namespace {

struct FragmentCase {
    const wchar_t* fragment;
    bool patchedAsText;  // in the DOM's serialised form
};

const FragmentCase kFragments[] = {
    {L"<Notification><id>a</id><state>NEW</state><timeString>now</timeString><msgHTML>x</msgHTML></Notification>",
     true},
    {L"<Notification/>", true},
    {L"<Notification><isPinned>true</isPinned></Notification>", true},
    {L"<Notification><timeString/><state/><isPinned>false</isPinned></Notification>", true},
    // Escapes, nesting, a same-named grandchild, mixed text, quotes and non-ASCII text.
    {L"<Notification><msgHTML>&lt;b&gt;Ada&lt;/b&gt; &amp; \"Bo\" 's \u00e9\U0001F600</msgHTML>"
     L"<payload><state>deep</state><comment>c</comment></payload>lead<state>READ</state>tail</Notification>",
     true},
    {L"<Notification><timeString>1</timeString><timeString>2</timeString><state>NEW</state></Notification>", true},
    {L"<a:Notification><a:state>x</a:state><state>y</state></a:Notification>", true},
    {L"<Notification><msgHTML>line\n\ttab</msgHTML></Notification>", true},
    // Forms the DOM rewrites: each must go to the DOM.
    {L"<Notification>\n  <state>NEW</state>\n</Notification>", false},
    {L"<Notification><state> </state></Notification>", false},
    {L"<Notification><state></state></Notification>", false},
    {L"<Notification id=\"1\"><state>NEW</state></Notification>", false},
    {L"<Notification ><state>NEW</state></Notification>", false},
    {L"<Notification><state >NEW</state ></Notification>", false},
    {L"<?xml version=\"1.0\"?><Notification><state>NEW</state></Notification>", false},
    {L"<Notification><!-- c --><state>NEW</state></Notification>", false},
    {L"<Notification><![CDATA[<x>]]><state>NEW</state></Notification>", false},
    {L"<Notification><msgHTML>a&#65;&quot;</msgHTML></Notification>", false},
    {L"<Notification><msgHTML>a>b</msgHTML></Notification>", false},
    {L"<Notification><msgHTML>a\r\nb</msgHTML></Notification>", false},
    {L"<Notification/><Other/>", false},
    {L"<Notification></Notification>", false},
    {L" <Notification/>", false},
    {L"<Notification/> ", false},
    // No XML at all: neither way patches it.
    {L"<Notification><state>NEW</Notification>", false},
    {L"<Notification><state>NEW</stat></Notification>", false},
    {L"plain text", false},
    {L"", false},
};

const std::vector<std::vector<FragmentPatch>> kPatchSets = {
    {{L"timeString", L"5 minutes ago", true}, {L"state", L"READ", true}, {L"isPinned", L"false", false}},
    {{L"isPinned", L"true", false}},
    {{L"timeString", L"", true}, {L"state", L"", true}, {L"isPinned", L"", false}},
    {{L"timeString", L"<b>&\"'\u00e9\t\r\n</b>", true}, {L"state", L"NEW", false}},
};

TEST(RenderedFragmentTest, PatchingAsTextGivesTheDomsBytesOrLeavesItToTheDom) {
    for (const FragmentCase& item : kFragments) {
        for (const std::vector<FragmentPatch>& patches : kPatchSets) {
            SCOPED_TRACE(testing::Message() << "fragment " << testing::PrintToString(std::wstring(item.fragment))
                                            << ", first patch " << testing::PrintToString(std::wstring(patches[0].text)));
            std::wstring throughDom;
            const bool domPatched = patchFragmentThroughDom(item.fragment, patches, throughDom);
            const std::optional<std::wstring> asText = patchSerialisedFragment(item.fragment, patches);
            EXPECT_EQ(asText.has_value(), item.patchedAsText);
            if (asText) {
                ASSERT_TRUE(domPatched);
                EXPECT_EQ(*asText, throughDom);
            }
        }
    }
}

// A known index patches to the same bytes as reading the fragment, and the index a patch hands on is the
// one reading its result finds, or none where reading would refuse it.
TEST(RenderedFragmentTest, PatchingByAKnownIndexGivesTheBytesOfReading) {
    for (const FragmentCase& item : kFragments) {
        const std::optional<FragmentIndex> index = indexSerialisedFragment(item.fragment);
        ASSERT_EQ(index.has_value(), item.patchedAsText) << testing::PrintToString(std::wstring(item.fragment));
        if (!index) continue;
        for (const std::vector<FragmentPatch>& first : kPatchSets) {
            SCOPED_TRACE(testing::Message() << "fragment " << testing::PrintToString(std::wstring(item.fragment))
                                            << ", first patch " << testing::PrintToString(std::wstring(first[0].text)));
            std::optional<FragmentIndex> patchedIndex;
            std::wstring patched = L"left over from an earlier fragment";
            ASSERT_TRUE(patchIndexedFragment(item.fragment, *index, first, patched, patchedIndex));
            EXPECT_EQ(patched, patchSerialisedFragment(item.fragment, first));
            EXPECT_EQ(patchedIndex, indexSerialisedFragment(patched));
            if (!patchedIndex) continue;
            for (const std::vector<FragmentPatch>& second : kPatchSets) {
                std::optional<FragmentIndex> again;
                std::wstring repatched;
                ASSERT_TRUE(patchIndexedFragment(patched, *patchedIndex, second, repatched, again));
                EXPECT_EQ(repatched, patchSerialisedFragment(patched, second));
            }
        }
    }
}

// Patching in place writes the bytes and hands on the index of patching into a separate buffer, patch after
// patch, and leaves the fragment as it was where an added text cannot be written as text.
TEST(RenderedFragmentTest, PatchingInPlaceGivesTheBytesOfPatchingApart) {
    for (const FragmentCase& item : kFragments) {
        const std::optional<FragmentIndex> index = indexSerialisedFragment(item.fragment);
        if (!index) continue;
        for (const std::vector<FragmentPatch>& first : kPatchSets) {
            SCOPED_TRACE(testing::Message() << "fragment " << testing::PrintToString(std::wstring(item.fragment))
                                            << ", first patch " << testing::PrintToString(std::wstring(first[0].text)));
            std::wstring apart;
            std::optional<FragmentIndex> apartIndex;
            ASSERT_TRUE(patchIndexedFragment(item.fragment, *index, first, apart, apartIndex));
            std::wstring inPlace(item.fragment);
            std::wstring scratch = L"left over from an earlier fragment";
            std::optional<FragmentIndex> inPlaceIndex;
            ASSERT_TRUE(patchIndexedFragmentInPlace(inPlace, *index, first, scratch, inPlaceIndex));
            EXPECT_EQ(inPlace, apart);
            EXPECT_EQ(inPlaceIndex, apartIndex);
            if (!inPlaceIndex) continue;
            for (const std::vector<FragmentPatch>& second : kPatchSets) {
                std::wstring again = inPlace;
                std::optional<FragmentIndex> againIndex;
                ASSERT_TRUE(patchIndexedFragmentInPlace(again, *inPlaceIndex, second, scratch, againIndex));
                EXPECT_EQ(again, patchSerialisedFragment(inPlace, second));
                EXPECT_EQ(againIndex, indexSerialisedFragment(again));
            }
        }
    }
    std::wstring fragment = L"<Notification><state>NEW</state><timeString>now</timeString></Notification>";
    const std::wstring before = fragment;
    const std::optional<FragmentIndex> index = indexSerialisedFragment(fragment);
    ASSERT_TRUE(index);
    const FragmentPatch unwritable[] = {{L"timeString", L"a\x01", true}};
    std::wstring scratch;
    std::optional<FragmentIndex> patchedIndex;
    EXPECT_FALSE(patchIndexedFragmentInPlace(fragment, *index, unwritable, scratch, patchedIndex));
    EXPECT_EQ(fragment, before);
}

TEST(RenderedFragmentTest, TextsTheDomWouldRewriteAreLeftToTheDom) {
    const std::wstring fragment = L"<Notification><state>NEW</state></Notification>";
    for (const wchar_t* text : {L"a\x01" L"b", L"a\x1f", L"\x7f ok"}) {
        const FragmentPatch patches[] = {{L"state", text, true}};
        std::wstring throughDom;
        ASSERT_TRUE(patchFragmentThroughDom(fragment, patches, throughDom));
        const std::optional<std::wstring> asText = patchSerialisedFragment(fragment, patches);
        if (asText) {
            EXPECT_EQ(*asText, throughDom);
        }
    }
    const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    const wchar_t withNul[] = {L'a', 0, L'b'};
    for (const std::wstring& text : {std::wstring(surrogate), std::wstring(withNul, 3)}) {
        const FragmentPatch patches[] = {{L"state", text, true}};
        EXPECT_FALSE(patchSerialisedFragment(fragment, patches).has_value());
    }
}

}  // namespace
