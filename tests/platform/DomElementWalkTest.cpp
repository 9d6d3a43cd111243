// The element walk of a subtree: every element once, in document order, each with the names of its open
// ancestors; nothing removed, nothing outside the subtree, and handles that are the DOM's own nodes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DomDocument.h"

namespace {

using platform::DomDocument;
using platform::DomNode;
using platform::DomWalkStep;

// Each step's path joined by "/".
std::vector<std::string> walkedPaths(const DomNode& start) {
    std::vector<std::string> paths;
    start.forEachElement([&paths](const DomWalkStep& step) {
        std::string path;
        for (std::string_view name : step.path()) path += (path.empty() ? "" : "/") + std::string(name);
        paths.push_back(path);
    });
    return paths;
}

struct WalkCase {
    const char* xml;
    const char* start;  // a query; empty for the document node
    std::vector<std::string> paths;
};

TEST(DomElementWalkTest, VisitsEachElementOfTheSubtreeInDocumentOrder) {
    const WalkCase cases[] = {
        {"<a/>", "", {"a"}},
        {"<a/>", "/a", {"a"}},
        {"<a><b><c/></b><d/></a>", "/a", {"a", "a/b", "a/b/c", "a/d"}},
        // Text, CDATA, comments and instructions are passed over, wherever they stand.
        {"<a>t<!--c--><b>x<?p i?><c><![CDATA[d]]></c>y</b>z<d/></a>", "/a", {"a", "a/b", "a/b/c", "a/d"}},
        // From an inner element: its siblings, its parent and what follows are not walked.
        {"<a><b><c/></b><d><e/><f/></d><g/></a>", "/a/d", {"d", "d/e", "d/f"}},
        {"<a><b/><c><d/></c></a>", "/a/c/d", {"d"}},
        // A text start has no element in it.
        {"<a>t</a>", "/a/text()", {}},
        // The document's comments and instructions around its root.
        {"<?p i?><!--c--><a><b/></a><!--c-->", "", {"a", "a/b"}},
        // Names as they stand: prefixes, non-ASCII.
        {"<x:a xmlns:x=\"urn:x\"><n\xC3\xA9/></x:a>", "", {"x:a", "x:a/n\xC3\xA9"}},
    };
    for (const WalkCase& test : cases) {
        SCOPED_TRACE(std::string(test.xml) + " from " + test.start);
        DomDocument document;
        ASSERT_TRUE(document.loadXML(test.xml));
        DomNode start = document.documentNode();
        if (*test.start != '\0')
            ASSERT_EQ(document.selectSingleNode(test.start, start), platform::DomError::None);
        ASSERT_TRUE(start);
        EXPECT_EQ(walkedPaths(start), test.paths);
    }
}

TEST(DomElementWalkTest, HandlesAreTheNodesAQuerySelects) {
    DomDocument document;
    ASSERT_TRUE(document.loadXML("<a><b>1</b><c><b>2</b></c></a>"));
    platform::DomNodeList queried;
    ASSERT_EQ(document.selectNodes("//b", queried), platform::DomError::None);
    std::vector<DomNode> walked;
    document.documentElement().forEachElement([&walked](const DomWalkStep& step) {
        if (step.path().back() == "b") walked.push_back(step.node());
    });
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_TRUE(walked[0] == queried.item(0));
    EXPECT_TRUE(walked[1] == queried.item(1));
    EXPECT_EQ(walked[1].text(), "2");
}

TEST(DomElementWalkTest, RemovedNodesAreNotWalked) {
    DomDocument document;
    ASSERT_TRUE(document.loadXML("<a><b><x/></b><c/><d/></a>"));
    DomNode b;
    DomNode d;
    ASSERT_EQ(document.selectSingleNode("/a/b", b), platform::DomError::None);
    ASSERT_EQ(document.selectSingleNode("/a/d", d), platform::DomError::None);
    const DomNode root = document.documentElement();
    ASSERT_EQ(root.removeChild(b), platform::DomError::None);
    ASSERT_EQ(root.removeChild(d), platform::DomError::None);
    EXPECT_EQ(walkedPaths(document.documentNode()), (std::vector<std::string>{"a", "a/c"}));
    EXPECT_EQ(walkedPaths(root), (std::vector<std::string>{"a", "a/c"}));
    // A removed subtree, walked from its own top, is still whole.
    EXPECT_EQ(walkedPaths(b), (std::vector<std::string>{"b", "b/x"}));
}

TEST(DomElementWalkTest, AMovedNodeIsWalkedWhereItLivesNow) {
    DomDocument from;
    DomDocument to;
    ASSERT_TRUE(from.loadXML("<a><b><c/></b></a>"));
    ASSERT_TRUE(to.loadXML("<r/>"));
    DomNode b;
    ASSERT_EQ(from.selectSingleNode("/a/b", b), platform::DomError::None);
    ASSERT_EQ(to.documentElement().appendChild(b), platform::DomError::None);
    EXPECT_EQ(walkedPaths(to.documentNode()), (std::vector<std::string>{"r", "r/b", "r/b/c"}));
    EXPECT_EQ(walkedPaths(from.documentNode()), (std::vector<std::string>{"a"}));
    std::vector<DomNode> walked;
    b.forEachElement([&walked](const DomWalkStep& step) { walked.push_back(step.node()); });
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[1].parent(), b);
}

TEST(DomElementWalkTest, DeepDocumentsAndNullNodes) {
    constexpr int kDepth = 20000;
    std::string xml;
    for (int level = 0; level < kDepth; ++level) xml += "<e>";
    for (int level = 0; level < kDepth; ++level) xml += "</e>";
    DomDocument document;
    ASSERT_TRUE(document.loadXML(xml));
    size_t steps = 0;
    size_t deepest = 0;
    document.documentNode().forEachElement([&](const DomWalkStep& step) {
        ++steps;
        deepest = std::max(deepest, step.path().size());
    });
    EXPECT_EQ(steps, static_cast<size_t>(kDepth));
    EXPECT_EQ(deepest, static_cast<size_t>(kDepth));
    EXPECT_TRUE(walkedPaths(DomNode()).empty());
}

}  // namespace
