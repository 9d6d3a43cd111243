/*
 * Checks queries whose integer positions count from zero, although XPath itself counts from one.
 * The first part compares the translated query text, the second runs queries on a document, where
 * the translation and a cache of queries work together. Queries that cannot give nodes have to
 * come back as an error code.
 */
#include "platform/DomQuery.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/DomDocument.h"

namespace {

struct TranslationCase {
    const char* query;
    const char* translated;
};

class QueryTranslationTest : public testing::TestWithParam<TranslationCase> {};

// Only a predicate that is a bare integer is raised by one, so [9] becomes [10] and [ 4 ] becomes
// [5], losing its spaces.
TEST_P(QueryTranslationTest, IntegerPositionsCountFromZero) {
    EXPECT_EQ(platform::translateQueryPositions(GetParam().query), GetParam().translated);
}

// Quoted text, function calls, comparisons, fractions, negative numbers and an unclosed bracket
// pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Queries, QueryTranslationTest,
    testing::Values(
        TranslationCase{"//productsInfo/objects/object[0]", "//productsInfo/objects/object[1]"},
        TranslationCase{"//notifications/notification[9]/id", "//notifications/notification[10]/id"},
        TranslationCase{"//a[99]", "//a[100]"}, TranslationCase{"//a[ 4 ]", "//a[5]"},
        TranslationCase{"//a[0][1]", "//a[1][2]"}, TranslationCase{"(//a)[0]", "(//a)[1]"},
        TranslationCase{"//a[b[0]]", "//a[b[1]]"}, TranslationCase{"//a[@name='x[0]']", "//a[@name='x[0]']"},
        TranslationCase{"//a[@name=\"[1]\"][0]", "//a[@name=\"[1]\"][1]"},
        TranslationCase{"//a[last()]", "//a[last()]"},
        TranslationCase{"//a[position()=0]", "//a[position()=0]"}, TranslationCase{"//a[1.5]", "//a[1.5]"},
        TranslationCase{"//a[-1]", "//a[-1]"}, TranslationCase{"//a[", "//a["},
        TranslationCase{"/notification-error/error/@code", "/notification-error/error/@code"}));

TEST(DomQueryTest, ManyDistinctQueriesStayCorrectPastTheCache) {
    platform::DomDocument document;
    std::string xml = "<list>";
    // Each item's text is its own zero-based position, so a query answered with another one's
    // result shows at once.
    for (int i = 0; i < 200; ++i) xml += "<item>" + std::to_string(i) + "</item>";
    xml += "</list>";
    ASSERT_TRUE(document.loadXML(xml));
    // The second round repeats all 200 queries after as many different ones have been through.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 200; ++i) {
            platform::DomNode node;
            ASSERT_EQ(document.selectSingleNode("//list/item[" + std::to_string(i) + "]", node),
                      platform::DomError::None);
            ASSERT_EQ(node.text(), std::to_string(i));
        }
    }
}

TEST(DomQueryTest, MalformedQueryIsARefusalNotAnException) {
    platform::DomDocument document;
    ASSERT_TRUE(document.loadXML("<a/>"));
    platform::DomNode node;
    EXPECT_EQ(document.selectSingleNode("//a[", node), platform::DomError::Failed);
    platform::DomNodeList list;
    // This is valid XPath, but it gives a number instead of nodes.
    EXPECT_EQ(document.selectNodes("count(//a)", list), platform::DomError::Failed);
    EXPECT_FALSE(list);
}

}  // namespace
