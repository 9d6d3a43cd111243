// The places of an Apps panel message found by one walk are exactly what the DOM's path queries find, on
// messages shaped oddly: nested, repeated, missing, look-alike names, mixed content, removed objects.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "processor/AppsPanelReportPlaces.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

// These queries give the reference answers. The leading // lets a path begin at any depth, so the
// walk has to match at any depth too, while the single slashes ask for direct children.
constexpr wchar_t kPropertyID[] = L"//propertyChange/propertyID";
constexpr wchar_t kObjects[] = L"//productsInfo/objects/object";
constexpr wchar_t kUpdateProducts[] = L"//productsInfo/actionDetails/UpdateProducts";

std::optional<std::wstring> queried(XMLParser& parser, const std::wstring& query) {
    std::wstring value;
    if (!parser.stringValueForXQuery(query, value)) return std::nullopt;
    return value;
}

// A missing node gives nullopt and an empty element gives an empty string. The two stay apart, so
// for an empty propertyID the query has to report a found, empty value as well.
std::optional<std::wstring> walked(const XMLNode& node) {
    if (!node) return std::nullopt;
    return StringUtils::fromUTF8(node.text());
}

// The map getMapFromNode gives, less the entries of children that are not elements.
XMLStringMap elementEntries(XMLStringMap map) {
    // The DOM calls text nodes #text and comments #comment, and no element name can begin with #,
    // so no field is lost here.
    std::erase_if(map, [](const auto& entry) { return entry.first.starts_with(L"#"); });
    return map;
}

// Runs the walk and the queries over one parser and compares them place by place. The trace adds
// the message to a failure, which is needed because the calling loop sends many messages through
// here.
void expectSamePlaces(XMLParser& parser, const std::wstring& message) {
    SCOPED_TRACE(message);
    const AppsPanelReportPlaces places = findAppsPanelReportPlaces(parser);
    EXPECT_EQ(walked(places.propertyID), queried(parser, kPropertyID));
    EXPECT_EQ(places.updatesProducts, parser.nodeExistsXQuery(kUpdateProducts));
    int32_t count = 0;
    const XMLNodeList objects = parser.getNodeListForXQuery(kObjects, &count);
    // Asserted, not just expected: the loop below indexes places.objects up to the query's count
    // and would run past the end if the walk had found fewer.
    ASSERT_EQ(places.objects.size(), static_cast<size_t>(count));
    for (int32_t index = 0; index < count; ++index) {
        const XMLElement object = parser.getNodeAtIndexFromNodeList(objects, index);
        // Compared index by index, so the walk has to give the objects in the query's order as
        // well as the same number of them.
        EXPECT_TRUE(places.objects[static_cast<size_t>(index)] == object) << "object " << index;
        const XMLStringMap mapped = elementEntries(parser.getMapFromNode(object));
        const ChildElementTexts texts(places.objects[static_cast<size_t>(index)]);
        EXPECT_EQ(texts.toMap(), mapped) << "object " << index;
        // Looks up each field the map holds, then a name that no message uses, so both the found
        // and the missing answer are covered. Names go in as UTF-8 and texts come back wide, which
        // the non-ASCII element name puts to use.
        for (const auto& [name, text] : mapped) EXPECT_EQ(texts.find(StringUtils::toUTF8(name)), text);
        EXPECT_EQ(texts.find("absent"), std::nullopt);
    }
}

TEST(AppsPanelReportPlacesTest, FindWhatThePathQueriesFind) {
    // Document order decides several cases. With nested propertyChange elements the inner
    // propertyID starts before the outer one, so the answer is inner, not outer. With an object
    // inside an object the outer one starts first and so comes first, although its own context
    // follows the nested part. Repeated lists have to give one sequence, 1, 2, 3.
    const wchar_t* const messages[] = {
        // The common report.
        L"<propertyChange><propertyID>productsAppListChanged</propertyID><data><productsInfo><actionDetails>"
        L"<UpdateProducts/></actionDetails><objects><object><context>pixa-7.2</context><mode>progress</mode>"
        L"<progress>5</progress></object></objects></productsInfo></data></propertyChange>",
        // Nothing the queries look for; a lone root of each looked-for name.
        L"<other><x/></other>",
        L"<propertyID>p</propertyID>",
        L"<object><context>c</context></object>",
        L"<UpdateProducts/>",
        // The paths anywhere, not only under the usual parents.
        L"<a><b><propertyChange><propertyID>deep</propertyID></propertyChange></b></a>",
        L"<a><productsInfo><objects><object><context>x</context></object></objects></productsInfo>"
        L"<q><productsInfo><actionDetails><UpdateProducts>u</UpdateProducts></actionDetails></productsInfo></q>"
        L"</a>",
        // Document order: a nested propertyChange's propertyID comes before its parent's later one.
        L"<propertyChange><data><propertyChange><propertyID>inner</propertyID></propertyChange></data>"
        L"<propertyID>outer</propertyID></propertyChange>",
        L"<propertyChange><propertyID>first</propertyID><propertyID>second</propertyID></propertyChange>",
        L"<propertyChange><propertyID><b>mi</b>xed</propertyID></propertyChange>",
        L"<propertyChange><propertyID/></propertyChange>",
        // Repeated and nested object lists, in document order across them.
        L"<productsInfo><objects><object><context>1</context></object><object><context>2</context></object>"
        L"</objects><objects><object><context>3</context></object></objects></productsInfo>",
        L"<productsInfo><objects><object><productsInfo><objects><object><context>in</context></object>"
        L"</objects></productsInfo><context>out</context></object></objects></productsInfo>",
        L"<r><productsInfo><objects><object/></objects></productsInfo><productsInfo><objects><object>"
        L"<context>second</context></object></objects></productsInfo></r>",
        // Look-alike names and parents that are not the ones asked for.
        L"<propertychange><propertyID>case</propertyID><propertyIDs>s</propertyIDs></propertychange>",
        L"<r><productsInfo><object><context>no objects</context></object><objectss><object/></objectss>"
        L"<objects><objects><object><context>objects in objects</context></object></objects></objects>"
        L"</productsInfo><x:productsInfo xmlns:x=\"urn:x\"><objects><object/></objects></x:productsInfo></r>",
        L"<productsInfo><actionDetails><UpdateProduct/><updateProducts/></actionDetails>"
        L"<UpdateProducts/><details><UpdateProducts/></details></productsInfo>",
        L"<actionDetails><UpdateProducts/></actionDetails>",
        // An object's fields: repeated, empty, nested, mixed with text, CDATA, comments and instructions.
        L"<productsInfo><objects><object>lead<context></context><context>second</context>"
        L"<mode>progress</mode><mode>again</mode><progress><b>4</b>2</progress><!--c--><?mode pi?>"
        L"<progressText><![CDATA[a<b]]></progressText>tail<e/></object></objects></productsInfo>",
        L"<productsInfo><objects><object><name>&amp;&lt;&#x41;</name><n\xE9>\x00E9\x4E2D</n\xE9></object>"
        L"</objects></productsInfo>",
    };
    for (const wchar_t* message : messages) {
        XMLParser parser;
        // A message that did not parse could leave both sides empty and agreeing, so it ends the
        // test instead of passing unnoticed.
        ASSERT_TRUE(parser.initWithXMLString(message)) << StringUtils::toUTF8(message);
        expectSamePlaces(parser, message);
    }
}

TEST(AppsPanelReportPlacesTest, RemovedObjectsAreNotFound) {
    XMLParser parser;
    ASSERT_TRUE(parser.initWithXMLString(
        L"<propertyChange><propertyID>productsAppListChanged</propertyID><data><productsInfo><objects>"
        L"<object><context>a</context></object><object><context>b</context></object>"
        L"<object><context>c</context></object></objects></productsInfo></data></propertyChange>"));
    const AppsPanelReportPlaces before = findAppsPanelReportPlaces(parser);
    ASSERT_EQ(before.objects.size(), 3u);
    // Removing the first and the last of three leaves the middle one, so a walk that still saw a
    // removed object would give a or c, not b. The third handle is used after the first deletion,
    // so handles from one walk have to outlast changes to their siblings.
    ASSERT_TRUE(parser.deleteNode(before.objects[0]));
    ASSERT_TRUE(parser.deleteNode(before.objects[2]));
    // The walk is run again because the earlier result is a fixed list that still names the
    // removed objects.
    const AppsPanelReportPlaces after = findAppsPanelReportPlaces(parser);
    ASSERT_EQ(after.objects.size(), 1u);
    EXPECT_EQ(ChildElementTexts(after.objects[0]).find("context"), L"b");
    // The text only labels failures here and is not parsed; the parser still holds the reduced
    // document.
    expectSamePlaces(parser, L"two of three objects removed");
}

TEST(AppsPanelReportPlacesTest, AnUninitialisedParserHasNoPlaces) {
    XMLParser parser;
    // With no document loaded there is no root to walk from, and the answer has to be empty
    // places, not a failure.
    const AppsPanelReportPlaces places = findAppsPanelReportPlaces(parser);
    EXPECT_FALSE(places.propertyID);
    EXPECT_TRUE(places.objects.empty());
    EXPECT_FALSE(places.updatesProducts);
}

}  // namespace
