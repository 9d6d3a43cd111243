/*
 * Checks that a DomElementView reads an element exactly as the DomNode handle for it does. One
 * recursive helper walks a tree through both at once and compares names, texts and serialised XML,
 * while the other tests cover search by name, nodes that give no view, and elements moved between
 * documents. A view is made from a handle and is null, hence false, when there is no element
 * behind it. The handles and the XPath queries of DomDocument serve as the reference throughout.
 */
#include "platform/DomElementView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DomDocument.h"

namespace {

using platform::DomDocument;
using platform::DomElementView;
using platform::DomError;
using platform::DomNode;
using platform::DomNodeType;

// The element children of `node`, as full handles.
std::vector<DomNode> childElements(const DomNode& node) {
    // The sibling chain also holds texts, comments, CDATA sections and instructions; these are
    // left out because views step from element to element.
    std::vector<DomNode> elements;
    for (DomNode child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.type() == DomNodeType::Element) elements.push_back(child);
    }
    return elements;
}

// Every element of the tree under `node` read through a view and through its handle alike.
void expectViewsReadAsHandles(const DomNode& node, const DomElementView& view) {
    // A fatal assertion leaves only this call, so the levels above go on with their remaining
    // children.
    ASSERT_TRUE(view);
    EXPECT_EQ(view.name(), node.name());
    // The buffer outlives the comparison, so a result that points into it would still be valid
    // there.
    std::string scratch;
    EXPECT_EQ(view.text(scratch), node.text()) << node.name();
    std::string viewXml;
    std::string nodeXml;
    ASSERT_EQ(view.xml(viewXml), DomError::None);
    ASSERT_EQ(node.xml(nodeXml), DomError::None);
    EXPECT_EQ(viewXml, nodeXml);
    // View and handles advance in step. If the view runs out early, the next recursive call fails
    // on its null view; if it has elements left over, the check after the loop fails.
    DomElementView child = view.firstChild();
    for (const DomNode& element : childElements(node)) {
        expectViewsReadAsHandles(element, child);
        child = child.nextSibling();
    }
    EXPECT_FALSE(child) << "the view lists no more elements than the node has";
}

TEST(DomElementViewTest, ReadsNamesTextsAndSerialisationsAsTheHandlesDo) {
    // The samples put texts, CDATA, comments, instructions and entities around the elements, where
    // stepping to a neighbour or joining text could go astray.
    const char* documents[] = {
        "<a/>",
        "<a>text</a>",
        "<a><![CDATA[<raw> & ]]></a>",
        "<a>one<b>two</b><!-- note -->three<![CDATA[four]]><c><d>five</d></c></a>",
        "<a x=\"1&amp;2\"><b/>  <c>&lt;&amp;&gt;</c><?pi data?><b>again</b></a>",
        "<fontsInfo><font><id>7</id><status>activated</status><properties><i18n><locales><locale>"
        "<ianaTag>fr</ianaTag></locale></locales></i18n></properties></font></fontsInfo>",
    };
    for (const char* xml : documents) {
        DomDocument document;
        ASSERT_TRUE(document.loadXML(xml)) << xml;
        SCOPED_TRACE(xml);
        expectViewsReadAsHandles(document.documentElement(), DomElementView(document.documentElement()));
    }
}

TEST(DomElementViewTest, FindsWhatTheDescendantQueryFindsFirst) {
    DomDocument document;
    ASSERT_TRUE(document.loadXML(
        "<root><x><item>deep</item></x><item>shallow</item><y><item>last</item></y><other/></root>"));
    const DomElementView root(document.documentElement());
    std::string scratch;
    // Item occurs three times, and the first in document order is the nested one, deep, not the
    // shallower one after it. Root checks that the search includes its starting element, and
    // missing that both sides come back empty.
    for (const char* name : {"item", "root", "other", "y", "missing", "x"}) {
        DomNode selected;
        ASSERT_EQ(document.selectSingleNode(std::string("//") + name, selected), DomError::None);
        const DomElementView found = root.findNamed(name);
        // Whether anything was found is compared first, as a null result has no XML to compare.
        ASSERT_EQ(static_cast<bool>(found), static_cast<bool>(selected)) << name;
        if (!found) continue;
        std::string foundXml;
        std::string selectedXml;
        ASSERT_EQ(found.xml(foundXml), DomError::None);
        ASSERT_EQ(selected.xml(selectedXml), DomError::None);
        EXPECT_EQ(foundXml, selectedXml) << name;
    }
    // The first child is x, and y is a later sibling of it, so it is outside the search.
    EXPECT_FALSE(root.firstChild().findNamed("y")) << "the search stays under its element";
    EXPECT_FALSE(DomElementView().findNamed("item"));
}

TEST(DomElementViewTest, OnlyAnElementHasAView) {
    DomDocument document;
    ASSERT_TRUE(document.loadXML("<a id=\"1\">text<b/></a>"));
    const DomNode root = document.documentElement();
    EXPECT_FALSE(DomElementView(document.documentNode()));
    EXPECT_FALSE(DomElementView(root.firstChild())) << "a text";
    EXPECT_FALSE(DomElementView(root.attributes().item(0)));
    EXPECT_FALSE(DomElementView(DomNode()));
    std::string xml;
    // A null view reports an error from xml() instead of giving an empty success.
    EXPECT_EQ(DomElementView().xml(xml), DomError::NullPointer);
    EXPECT_EQ(DomElementView(root).firstChild().name(), "b") << "the text before it is passed over";
}

TEST(DomElementViewTest, AHandleThatFollowedItsElementIntoAnotherDocumentGivesItsView) {
    DomDocument source;
    DomDocument target;
    ASSERT_TRUE(source.loadXML("<from><moved>here</moved></from>"));
    ASSERT_TRUE(target.loadXML("<to/>"));
    const DomNode moved = source.documentElement().firstChild();
    // Appending takes the node out of its old document, and the handle stays with it. The view is
    // made only after the move, so it has to find the element in its new tree.
    ASSERT_EQ(target.documentElement().appendChild(moved), DomError::None);
    const DomElementView view(moved);
    ASSERT_TRUE(view);
    std::string scratch;
    EXPECT_EQ(view.text(scratch), "here");
    EXPECT_TRUE(DomElementView(target.documentElement()).findNamed("moved"));
    EXPECT_FALSE(DomElementView(source.documentElement()).findNamed("moved"));
}

}  // namespace
