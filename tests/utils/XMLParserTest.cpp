/*
 * Fixes how XMLParser loads, queries, changes and writes documents, and which refusals are logged
 * and at what level. The fixture gives a test an empty parser and a log capture; load() fills the
 * parser, value() reads through a query, and documentXml() writes the tree back so that changes
 * can be compared as text. Handles are live references to nodes, not copies: they outlast the
 * deletion of their node and the replacement of their document, and they follow a node into
 * another document. Positions in queries count from zero throughout.
 */
#include "utils/XMLParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/FileBytes.h"
#include "support/HeapInUse.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "utils/AbstractLogger.h"
#include "utils/StringUtils.h"

namespace {

using testing_support::LogCapture;
using testing_support::ScratchFolder;
using testing_support::writeFileBytes;

// Captured lines carry their level as a number, so the checks compare against these values.
constexpr uint32_t kDebug = 20;
constexpr uint32_t kWarn = 40;
constexpr uint32_t kError = 50;

// Tests start with no document in parser_, and those on the uninitialised state rely on that. The
// others call load() first, which may be repeated to replace the document.
class XMLParserTest : public testing::Test {
  protected:
    void load(const std::wstring& xml) {
        // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
        // with whatever document the parser had.
        ASSERT_TRUE(parser_.initWithXMLString(xml)) << StringUtils::toUTF8(xml);
    }

    std::wstring value(const std::wstring& query) {
        std::wstring text = L"<unset>";
        if (!parser_.stringValueForXQuery(query, text))
            return L"<none>";
        return text;
    }

    std::wstring documentXml() {
        std::wstring xml;
        // ASSERT cannot be used in a function that returns a value, so a failure is recorded here
        // and the empty text goes back to the caller.
        EXPECT_TRUE(parser_.getXMLString(xml));
        return xml;
    }

    // The one line logged with `text`, or a failure.
    testing_support::CapturedLine lineWith(std::wstring_view text) {
        // The first match wins, so a test that expects the same message again clears the capture
        // before the next call.
        for (const auto& line : capture_.lines()) {
            if (line.text.find(text) != std::wstring::npos)
                return line;
        }
        // A missing line fails the test and lists what was logged instead. The empty line returned
        // lets the caller's comparisons run on without a special case.
        ADD_FAILURE() << "no log line with: " << StringUtils::toUTF8(text) << dumpLines();
        return {};
    }

    std::string dumpLines() const {
        std::string all;
        for (const auto& line : capture_.lines()) all += "\n  " + StringUtils::toUTF8(line.text);
        return all;
    }

    // The capture is declared before the parser, so it is built first and destroyed last, and
    // covers the parser's whole life.
    LogCapture capture_;
    XMLParser parser_;
};

// --- documents -----------------------------------------------------------------------------------------

TEST_F(XMLParserTest, ParserWithoutDocumentAnswersFailureEverywhere) {
    // The starting values tell an untouched out parameter from a cleared one. Failed calls leave
    // the strings at "kept", but the count goes from 7 to 0, so a caller that ignores the result
    // loops over nothing.
    std::wstring text = L"kept";
    std::string utf8 = "kept";
    int32_t count = 7;
    XMLElement root;
    EXPECT_FALSE(parser_.nodeExistsXQuery(L"/a"));
    EXPECT_FALSE(parser_.stringValueForXQuery(L"/a", text));
    EXPECT_FALSE(parser_.stringValueForXQueryUTF8(L"/a", utf8));
    EXPECT_FALSE(parser_.getNodeForXQuery(L"/a"));
    EXPECT_FALSE(parser_.getNodeListForXQuery(L"/a", &count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(parser_.getRootNode(root));
    EXPECT_FALSE(parser_.getXMLString(text));
    EXPECT_FALSE(parser_.addAttributeToNode(root, L"a", L"b"));
    EXPECT_EQ(text, L"kept");
    EXPECT_EQ(utf8, "kept");

    EXPECT_EQ(lineWith(L"stringValueForXQuery ... XMLParser not Initialized ...").level, kDebug);
    EXPECT_EQ(lineWith(L"getNodeForXQuery ... XMLParser not Initialized ...").level, kDebug);
    EXPECT_EQ(lineWith(L"getNodeListForXQuery ... XMLParser not Initialized ...").level, kDebug);
    EXPECT_EQ(lineWith(L"getRootNode ... XMLParser not Initialized ...").level, kDebug);
    EXPECT_EQ(lineWith(L"getXMLString ... XMLParser not Initialized ...").level, kDebug);
    // Adding an attribute without a document is logged as an error, while the queries above log
    // the same state at debug level.
    const auto attributeLine = lineWith(L"xmldoc not initialized");
    EXPECT_EQ(attributeLine.level, kError);
    EXPECT_EQ(attributeLine.module, L"OrraUtils");
    EXPECT_EQ(attributeLine.component, L"XMLParser");
}

TEST_F(XMLParserTest, HandlesOfAnotherParserMeetNoDocumentHere) {
    XMLParser other;
    ASSERT_TRUE(other.initWithXMLString(L"<a><b>1</b></a>"));
    // The handle is good and its document is alive; the calls below fail because parser_ itself
    // has no document. The check comes before any use of the handle.
    const XMLElement b = other.getNodeForXQuery(L"//b");
    ASSERT_TRUE(b);
    std::wstring xml;
    EXPECT_TRUE(parser_.getMapFromNode(b).empty());
    EXPECT_FALSE(parser_.getXMLStringOfNode(b, xml));
    EXPECT_FALSE(parser_.deleteNode(b));
    EXPECT_FALSE(parser_.addChildToNode(L"c", L"", b));
    EXPECT_TRUE(capture_.contains(L"deleteNode ... XMLParser not Initialized ..."));
    EXPECT_TRUE(capture_.contains(L"addChildToNode ... XMLParser not Initialized ..."));
}

// The parameter is a complete document text that must be refused.
class RefusedDocumentTest : public XMLParserTest, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(RefusedDocumentTest, IsRefusedSilentlyAndKeepsTheEarlierDocument) {
    // The earlier document has to survive a refusal, so the new text must be parsed completely
    // before it replaces anything. Clearing the capture afterwards limits the count to lines from
    // the refused call.
    load(L"<earlier><v>1</v></earlier>");
    capture_.clear();
    EXPECT_FALSE(parser_.initWithXMLString(GetParam()));
    EXPECT_EQ(capture_.count(), 0u);
    EXPECT_EQ(value(L"/earlier/v"), L"1");
}

// The texts cover blank input, two roots, text or CDATA beside the root, documents with no root at
// all, and tags that are unclosed, mismatched, closed twice or have an unquoted attribute.
INSTANTIATE_TEST_SUITE_P(NativeDomRefusals, RefusedDocumentTest,
                         testing::Values(L"", L"   \n", L"<a/><b/>", L"text<a/>", L"<a/>text", L"<a/>x", L"<a/>&amp;",
                                         L"<![CDATA[x]]><a/>", L"<!-- only a comment -->",
                                         L"<?xml version=\"1.0\"?>", L"<a>", L"<a></b>", L"<a b=1/>",
                                         L"<a/></a>"));

TEST_F(XMLParserTest, AcceptsDeclarationCommentsAndBlanksAroundTheRoot) {
    // Comments and blanks may stand beside the root, while the refusals above show that other text
    // there may not.
    load(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<a>1</a>\n  ");
    EXPECT_EQ(value(L"/a"), L"1");
}

TEST_F(XMLParserTest, SecondInitReplacesTheDocumentAndKeepsOldHandlesUsable) {
    load(L"<first><x>old</x></first>");
    // This handle belongs to the first document and is kept across the second load to show that it
    // still works.
    const XMLElement oldX = parser_.getNodeForXQuery(L"//x");
    load(L"<second><x>new</x></second>");
    EXPECT_EQ(value(L"//x"), L"new");
    EXPECT_EQ(parser_.getMapOfNode(oldX), (XMLStringMap{{L"x", L"old"}}));
    std::wstring xml;
    EXPECT_TRUE(parser_.getXMLStringOfNode(oldX, xml));
    // The old node can still be extended and deleted through a parser that now holds another
    // document. The last check shows that none of this reaches the present one.
    EXPECT_TRUE(parser_.addChildToNode(L"y", L"more", oldX));
    EXPECT_TRUE(parser_.deleteNode(oldX));
    EXPECT_EQ(documentXml().find(L"first"), std::wstring::npos);
}

TEST_F(XMLParserTest, ReinitialisingKeepsMemoryBoundedAndHeldHandlesAlive) {
    std::wstring xml = L"<list>";
    for (int i = 0; i < 200; ++i) xml += L"<item id=\"" + std::to_wstring(i) + L"\">some text</item>";
    xml += L"</list>";
    load(xml);
    // Positions count from zero and so do the ids, so item[7] is the one with id 7.
    const XMLElement held = parser_.getNodeForXQuery(L"//item[7]");
    auto reinitialise = [&](int times) {
        for (int i = 0; i < times; ++i) ASSERT_TRUE(parser_.initWithXMLString(xml));
    };
    // The first hundred rounds let the heap reach its usual level, so the later comparison
    // measures growth and not first-time allocations.
    reinitialise(100);
    const size_t settled = testing_support::heapInUse();
    reinitialise(10'000);
    // Each kept document would hold tens of kilobytes: 10,000 of them are hundreds of megabytes.
    EXPECT_LT(testing_support::heapInUse(), settled + 4 * 1024 * 1024);
    // Replaced documents must be released, yet the one that this handle points into has to stay
    // readable after 10,100 replacements.
    EXPECT_EQ(parser_.getAttrsMapOfNode(held).at(L"id"), L"7");
}

// --- no DTD, no entities, no file system ------------------------------------------------------------

// A file of the given bytes in the test's own folder.
std::filesystem::path writeFile(const ScratchFolder& folder, const std::string& name, const std::string& bytes) {
    const std::filesystem::path file = folder.file(name);
    writeFileBytes(file, bytes);
    return file;
}

TEST_F(XMLParserTest, ExternalEntitiesAreNeverResolved) {
    ScratchFolder folder;
    const std::filesystem::path secret = writeFile(folder, "secret.txt", "TOP-SECRET-CONTENT");
    const std::string uri = "file://" + secret.string();
    // The file is named twice: by a general entity, used in element text and in an attribute, and
    // by a parameter entity, used inside the DTD itself. The two are separate paths in an XML
    // reader.
    const std::string document = "<?xml version=\"1.0\"?>\n<!DOCTYPE note [\n<!ENTITY xxe SYSTEM \"" + uri +
                                 "\">\n<!ENTITY % remote SYSTEM \"" + uri + "\">\n%remote;\n]>\n" +
                                 "<note><body>&xxe;</body><other attr=\"&xxe;\">x</other></note>";
    const std::filesystem::path file = writeFile(folder, "note.xml", document);

    // The same bytes go in once as text and once as a file, with a new parser each time, because
    // both ways of loading have to hold back the content.
    for (bool fromFile : {false, true}) {
        XMLParser parser;
        const bool loaded = fromFile ? parser.initWithXMLPath(StringUtils::fromUTF8(file.string()))
                                     : parser.initWithXMLString(StringUtils::fromUTF8(document));
        if (!loaded)
            continue;  // refusing the document is as safe as not resolving it
        std::wstring text;
        // A failed query is accepted here: what matters is that a value, if there is one, lacks
        // the file's content. The serialised document is searched as well, which covers places the
        // two queries do not reach.
        if (parser.stringValueForXQuery(L"//body", text)) {
            EXPECT_EQ(text.find(L"TOP-SECRET"), std::wstring::npos);
        }
        if (parser.stringValueForXQuery(L"//other/@attr", text)) {
            EXPECT_EQ(text.find(L"TOP-SECRET"), std::wstring::npos);
        }
        ASSERT_TRUE(parser.getXMLString(text));
        EXPECT_EQ(text.find(L"TOP-SECRET"), std::wstring::npos) << StringUtils::toUTF8(text);
    }
}

TEST_F(XMLParserTest, InternalEntitiesAreNotExpanded) {
    // Expanded, b would be ten times a, or 100 letters. The document must load in spite of its
    // DTD, and the text read must stay under ten characters.
    load(
        L"<!DOCTYPE bomb [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        L"<bomb>&b;</bomb>");
    const std::wstring text = value(L"/bomb");
    EXPECT_EQ(text.find(L"aaaa"), std::wstring::npos);
    EXPECT_LT(text.size(), 10u);
}

TEST_F(XMLParserTest, PredefinedEntitiesAndCharacterReferencesAreRead) {
    // These forms need no DTD and are still resolved: the five predefined names, a hexadecimal
    // reference for the euro sign and a decimal one, 65, for A.
    load(L"<a>&lt;&amp;&gt;&quot;&apos;&#x20AC;&#65;</a>");
    EXPECT_EQ(value(L"/a"), L"<&>\"'\u20ACA");
}

// --- files -------------------------------------------------------------------------------------------

TEST_F(XMLParserTest, LoadsAFileWithByteOrderMarkAndCrLf) {
    ScratchFolder folder;
    // The declaration claims UTF-16 but the bytes begin with the UTF-8 mark, and the mark wins.
    // The line break inside the element is CR LF in the file and reads back as a single LF, as XML
    // prescribes.
    const auto file = writeFile(folder, "bom.xml",
                                   "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                                   "<a>line1\r\nline2 \xE2\x82\xAC</a>\r\n");
    ASSERT_TRUE(parser_.initWithXMLPath(StringUtils::fromUTF8(file.string())));
    EXPECT_EQ(value(L"/a"), L"line1\nline2 \u20AC");
}

TEST_F(XMLParserTest, LoadsAUtf16FileByItsByteOrderMark) {
    ScratchFolder folder;
    std::string bytes = "\xFF\xFE";
    // Each ASCII character becomes two bytes, low byte first, to match the FF FE mark. There is no
    // declaration, so the mark is what tells the encoding.
    for (char c : std::string("<a>wide</a>")) bytes += std::string{c, '\0'};
    const auto file = writeFile(folder, "utf16.xml", bytes);
    ASSERT_TRUE(parser_.initWithXMLPath(StringUtils::fromUTF8(file.string())));
    EXPECT_EQ(value(L"/a"), L"wide");
}

TEST_F(XMLParserTest, RefusedFileLogsThePathAndKeepsTheEarlierDocument) {
    ScratchFolder folder;
    const auto twoRoots = writeFile(folder, "two.xml", "<a/><b/>");
    const std::wstring missing = StringUtils::fromUTF8((folder.path() / "missing.xml").string());
    load(L"<earlier>1</earlier>");
    // The paths fail in different ways: a readable file with two roots, a file that does not
    // exist, and a folder. All three must give the same warning with the path in it, whereas a
    // refused string logs nothing.
    for (const std::wstring& path :
         {StringUtils::fromUTF8(twoRoots.string()), missing, StringUtils::fromUTF8(folder.path().string())}) {
        // Clearing in every round makes sure that the line found belongs to this path.
        capture_.clear();
        EXPECT_FALSE(parser_.initWithXMLPath(path));
        const auto line = lineWith(L"Failed to load xml " + path + L". system error:");
        EXPECT_EQ(line.level, kWarn);
        EXPECT_EQ(value(L"/earlier"), L"1");
    }
}

// --- queries -----------------------------------------------------------------------------------------

struct QueryCase {
    const wchar_t* query;
    const wchar_t* expected;  // L"<none>" when nothing is selected
};

// A parameter is a query with the value it must give on the one document that the test below
// loads.
class QueryValueTest : public XMLParserTest, public testing::WithParamInterface<QueryCase> {};

TEST_P(QueryValueTest, SelectsTheFirstMatchAndReadsItsText) {
    load(
        L"<root>"
        L"<productsInfo><objects><object>zero</object><object>one</object></objects></productsInfo>"
        L"<notifications><notification><id>n0</id></notification>"
        L"<notification><id>n1</id></notification></notifications>"
        L"<notification-error><error code=\"404\">gone</error></notification-error>"
        L"<mixed>a<![CDATA[<b>]]><i>c<u>d</u></i>e</mixed>"
        L"<empty/>"
        L"</root>");
    EXPECT_EQ(value(GetParam().query), GetParam().expected);
}

// A position counts from zero among the matches under one parent: object[0] is zero, object[1] is
// one and object[2] selects nothing. Without a position the first match is read. The text of an
// element joins all text below it, CDATA included, so mixed gives a, <b>, c, d and e in a row. A
// leading single slash starts at the document, so /notification misses the deeper elements.
INSTANTIATE_TEST_SUITE_P(Queries, QueryValueTest,
                         testing::Values(QueryCase{L"//productsInfo/objects/object[0]", L"zero"},
                                         QueryCase{L"//productsInfo/objects/object[1]", L"one"},
                                         QueryCase{L"//productsInfo/objects/object[2]", L"<none>"},
                                         QueryCase{L"//productsInfo/objects/object", L"zero"},
                                         QueryCase{L"//notifications/notification[0]/id", L"n0"},
                                         QueryCase{L"//notifications/notification[1]/id", L"n1"},
                                         QueryCase{L"/root/notification-error/error/@code", L"404"},
                                         QueryCase{L"//notification-error/error", L"gone"},
                                         QueryCase{L"/root/mixed", L"a<b>cde"},
                                         QueryCase{L"/root/empty", L""},
                                         QueryCase{L"/root/absent", L"<none>"},
                                         QueryCase{L"/notification", L"<none>"}));

TEST_F(XMLParserTest, QueryThatSelectsNothingLeavesTheOutValue) {
    load(L"<a/>");
    std::wstring text = L"kept";
    EXPECT_FALSE(parser_.stringValueForXQuery(L"/b", text));
    EXPECT_EQ(text, L"kept");
    // Selecting nothing is an ordinary answer and leaves no log line, unlike a malformed query.
    EXPECT_EQ(capture_.count(), 0u);
}

TEST_F(XMLParserTest, AttributeStepExistsButIsNoElement) {
    load(L"<notification-error><error code=\"500\"/></notification-error>");
    EXPECT_TRUE(parser_.nodeExistsXQuery(L"/notification-error/error/@code"));
    // The attribute exists and its value can be read, but this call hands out elements, so a match
    // of another type comes back as null.
    EXPECT_FALSE(parser_.getNodeForXQuery(L"/notification-error/error/@code"));
    EXPECT_TRUE(parser_.getNodeForXQuery(L"/notification-error/error"));
    EXPECT_EQ(value(L"/notification-error/error/@code"), L"500");
}

TEST_F(XMLParserTest, Utf8ValueIsTheTextInUtf8) {
    load(L"<a>Gr\u00FC\u00DFe \U0001F600</a>");
    std::string text;
    ASSERT_TRUE(parser_.stringValueForXQueryUTF8(L"/a", text));
    // The literal is split because e is a hex digit and would be read as part of the escape before
    // it.
    EXPECT_EQ(text,
              "Gr\xC3\xBC\xC3\x9F"
              "e \xF0\x9F\x98\x80");
    EXPECT_FALSE(parser_.stringValueForXQueryUTF8(L"/b", text));
}

TEST_F(XMLParserTest, MalformedQueryIsLoggedAsCaughtError) {
    load(L"<a/>");
    std::wstring text;
    int32_t count = 3;
    // The unclosed bracket makes the query malformed. Callers get a plain false and no exception,
    // and the count is reset from 3 to 0.
    EXPECT_FALSE(parser_.nodeExistsXQuery(L"//a["));
    EXPECT_FALSE(parser_.stringValueForXQuery(L"//a[", text));
    EXPECT_FALSE(parser_.getNodeForXQuery(L"//a["));
    EXPECT_FALSE(parser_.getNodeListForXQuery(L"//a[", &count));
    EXPECT_EQ(count, 0);
    // Reading a value logs the error at debug level, while the two calls that fetch nodes log it
    // as a warning.
    EXPECT_EQ(
        lineWith(L"Caught exception in ... stringValueForXQuery. com error:80004005  system error:").level,
        kDebug);
    EXPECT_EQ(lineWith(L"Caught exception in ... getNodeForXQuery. com error:80004005  system error:").level,
              kWarn);
    EXPECT_EQ(
        lineWith(L"Caught exception in ... getNodeListForXQuery. com error:80004005  system error:").level,
        kWarn);
}

TEST_F(XMLParserTest, NodeListGivesEveryMatchInDocumentOrder) {
    load(L"<a><b>1</b><c><b>2</b></c><b>3</b><d/></a>");
    int32_t count = -1;
    const XMLNodeList list = parser_.getNodeListForXQuery(L"//b", &count);
    ASSERT_TRUE(list);
    ASSERT_EQ(count, 3);
    std::vector<std::wstring> texts;
    // The map of a node is keyed by the node's own name, so looking up b gives the text of the
    // list entry. The order 1, 2, 3 shows that the nested b is listed between its neighbours.
    for (int32_t i = 0; i < count; ++i)
        texts.push_back(parser_.getMapOfNode(parser_.getNodeAtIndexFromNodeList(list, i))[L"b"]);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"1", L"2", L"3"}));
    // An index one past the end or below zero gives a null handle, so the count is not needed to
    // keep an access in bounds.
    EXPECT_FALSE(parser_.getNodeAtIndexFromNodeList(list, 3));
    EXPECT_FALSE(parser_.getNodeAtIndexFromNodeList(list, -1));
}

TEST_F(XMLParserTest, NodeListForNothingIsNullWithCountZero) {
    load(L"<a/>");
    int32_t count = 5;
    // No match gives a null list, not an empty one. Reading from it is allowed and gives null,
    // with a debug line.
    const XMLNodeList list = parser_.getNodeListForXQuery(L"//b", &count);
    EXPECT_FALSE(list);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(parser_.getNodeAtIndexFromNodeList(list, 0));
    EXPECT_EQ(lineWith(L"getNodeAtIndexFromNodeList ... NodeList is null.").level, kDebug);
}

TEST_F(XMLParserTest, ListItemThatIsNoElementGivesNull) {
    load(L"<a x=\"1\">text</a>");
    // The count may be left out here. The list holds an attribute node, which the list's own
    // item() would return, but getNodeAtIndexFromNodeList passes on elements only.
    const XMLNodeList attributes = parser_.getNodeListForXQuery(L"/a/@x");
    ASSERT_TRUE(attributes);
    EXPECT_FALSE(parser_.getNodeAtIndexFromNodeList(attributes, 0));
}

// --- maps ----------------------------------------------------------------------------------------------

TEST_F(XMLParserTest, MapFromNodeKeepsFirstOfDuplicatesAndSkipsEmptyChildren) {
    // The first a wins, so its value is 1 and not 2; b has no text and gets no entry; c has none
    // of its own but gathers deep from its child.
    load(L"<n><a>1</a><b></b><a>2</a><c><d>deep</d></c></n>");
    EXPECT_EQ(parser_.getMapFromNode(parser_.getNodeForXQuery(L"/n")),
              (XMLStringMap{{L"a", L"1"}, {L"c", L"deep"}}));
}

TEST_F(XMLParserTest, MapFromNodeNamesTextChildrenAsTheDomDoes) {
    // Text and CDATA children have no tag name, so they are keyed by the fixed DOM names #text and
    // #cdata-section.
    load(L"<n>loose<![CDATA[raw]]><a>1</a></n>");
    EXPECT_EQ(parser_.getMapFromNode(parser_.getNodeForXQuery(L"/n")),
              (XMLStringMap{{L"#text", L"loose"}, {L"#cdata-section", L"raw"}, {L"a", L"1"}}));
}

TEST_F(XMLParserTest, ChildElementWalkGivesEachElementsNameAndTextAsItsHandleDoes) {
    load(L"<n>loose<a>1</a><!-- c --><b/><c>x<d>deep</d><![CDATA[raw]]>y</c><e><![CDATA[only]]></e>"
         L"<f>&lt;&amp;\u00e9</f><a>2</a></n>");
    const XMLElement root = parser_.getNodeForXQuery(L"/n");
    // The expected list is built the long way, over the sibling handles with a filter on elements,
    // so the walk is held to whatever those handles report.
    std::vector<std::pair<std::string, std::string>> expected;
    for (XMLNode child = root.firstChild(); child; child = child.nextSibling()) {
        if (child.type() == platform::DomNodeType::Element)
            expected.emplace_back(child.name(), child.text());
    }
    std::vector<std::pair<std::string, std::string>> walked;
    root.forEachChildElement([&walked](std::string_view name, std::string_view text) {
        walked.emplace_back(name, text);
    });
    EXPECT_EQ(walked, expected);
    // The six are a, b, c, e, f and the second a. Unlike the map, the walk keeps empty elements
    // and repeated names; it passes over the loose text and the comment.
    EXPECT_EQ(walked.size(), 6u);
    XMLElement leaf = parser_.getNodeForXQuery(L"//d");
    // Neither an element that holds nothing but text nor a null node may call the visitor.
    int visits = 0;
    leaf.forEachChildElement([&visits](std::string_view, std::string_view) { ++visits; });
    XMLNode().forEachChildElement([&visits](std::string_view, std::string_view) { ++visits; });
    EXPECT_EQ(visits, 0);
}

TEST_F(XMLParserTest, SubtreeWalkListsElementsAttributesAndTextsInDocumentOrder) {
    load(L"<r><n k=\"1\" l=\"\u00e9\">loose<a>1</a><!-- c --><b m=\"2\"/><c>x<d>deep</d><![CDATA[raw]]></c>"
         L"</n><after/></r>");
    XMLElement gone;  // a removed node is no longer below its parent
    ASSERT_TRUE(parser_.addChildToNode(L"gone", L"removed", parser_.getNodeForXQuery(L"//c"), gone));
    ASSERT_TRUE(parser_.deleteNode(gone));
    using platform::DomNodeType;
    // The strings are copies, so an item can be compared on its own. The parent is a position in
    // the same list, with -1 for the node where the walk starts.
    struct Item {
        DomNodeType type;
        std::string name;
        std::string value;
        int32_t parent;
        bool operator==(const Item&) const = default;
    };
    // Attributes come right after their element and before its children. Counting from zero, a
    // stands at 4, so its text names 4 as parent; c stands at 8, so x, d and raw name 8, and deep
    // names 10. The comment, the deleted node and the element after n do not appear.
    const std::vector<Item> expected = {
        {DomNodeType::Element, "n", "", -1},       {DomNodeType::Attribute, "k", "1", 0},
        {DomNodeType::Attribute, "l", "\xC3\xA9", 0}, {DomNodeType::Text, "", "loose", 0},
        {DomNodeType::Element, "a", "", 0},        {DomNodeType::Text, "", "1", 4},
        {DomNodeType::Element, "b", "", 0},        {DomNodeType::Attribute, "m", "2", 6},
        {DomNodeType::Element, "c", "", 0},        {DomNodeType::Text, "", "x", 8},
        {DomNodeType::Element, "d", "", 8},        {DomNodeType::Text, "", "deep", 10},
        {DomNodeType::CData, "", "raw", 8},
    };
    std::vector<Item> walked;
    for (const platform::DomTreeItem& item : parser_.getNodeForXQuery(L"/r/n").subtreeItems())
        walked.push_back({item.type, std::string(item.name), std::string(item.value), item.parent});
    EXPECT_EQ(walked, expected);
    // The walk includes its start: d gives itself and its text. A null node or an attribute as
    // start gives an empty list.
    ASSERT_EQ(parser_.getNodeForXQuery(L"//d").subtreeItems().size(), 2u);
    EXPECT_TRUE(XMLNode().subtreeItems().empty());
    int32_t count = 0;
    const XMLNodeList attributes = parser_.getNodeListForXQuery(L"//@k", &count);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(attributes.item(0).subtreeItems().empty());
}

TEST_F(XMLParserTest, MapOfNodeHoldsItsNameAndTextUnlessEmpty) {
    load(L"<n><a>1</a><b/></n>");
    EXPECT_EQ(parser_.getMapOfNode(parser_.getNodeForXQuery(L"//a")), (XMLStringMap{{L"a", L"1"}}));
    // An element without text gives an empty map without its name, so callers cannot tell it from
    // a null node by the map alone; the null node leaves a debug line.
    EXPECT_TRUE(parser_.getMapOfNode(parser_.getNodeForXQuery(L"//b")).empty());
    EXPECT_TRUE(parser_.getMapOfNode(XMLNode()).empty());
    EXPECT_EQ(lineWith(L"getMapOfNode ... Node is null.").level, kDebug);
}

TEST_F(XMLParserTest, AttributesMapHoldsEveryAttribute) {
    load(L"<n id=\"7\" type=\"app\" empty=\"\" esc=\"&lt;&amp;\"/>");
    // An attribute with an empty value keeps its entry, unlike an empty child in the map of a
    // node. Escapes are resolved, so the last value is two characters long.
    EXPECT_EQ(parser_.getAttrsMapOfNode(parser_.getNodeForXQuery(L"/n")),
              (XMLStringMap{{L"id", L"7"}, {L"type", L"app"}, {L"empty", L""}, {L"esc", L"<&"}}));
}

TEST_F(XMLParserTest, AttributesMapOfANodeWithoutAttributesLogs) {
    load(L"<n>text</n>");
    int32_t count = 0;
    // The child fetched here is a text node, which can have no attributes. The result is an empty
    // map with a debug line, not a failure.
    const XMLNodeList children = parser_.getChildNodeList(parser_.getNodeForXQuery(L"/n"), &count);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(parser_.getAttrsMapOfNode(children.item(0)).empty());
    EXPECT_EQ(lineWith(L"Failed to get Attributes from the Node :").level, kDebug);
    EXPECT_TRUE(parser_.getAttrsMapOfNode(XMLNode()).empty());
    EXPECT_TRUE(parser_.getMapFromNode(XMLNode()).empty());
    EXPECT_TRUE(capture_.contains(L"getMapFromNode ... Node is null."));
}

TEST_F(XMLParserTest, ChildListHoldsEveryChild) {
    load(L"<n><a/>t<b/></n>");
    int32_t count = -1;
    const XMLNodeList children = parser_.getChildNodeList(parser_.getNodeForXQuery(L"/n"), &count);
    ASSERT_TRUE(children);
    // The text between the two elements counts as a child, so there are three. An element without
    // children gives a null list and a count of 0.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(children.item(1).text(), "t");
    EXPECT_FALSE(parser_.getChildNodeList(parser_.getNodeForXQuery(L"//a"), &count));
    EXPECT_EQ(count, 0);
    // The count pointer is required here: the call fails without it although n has children.
    // getNodeListForXQuery, by contrast, works without one.
    EXPECT_FALSE(parser_.getChildNodeList(parser_.getNodeForXQuery(L"/n"), nullptr));
}

// --- building ------------------------------------------------------------------------------------------

TEST_F(XMLParserTest, BuildsElementsAndAttributesThatReparse) {
    load(L"<request/>");
    XMLElement root;
    ASSERT_TRUE(parser_.getRootNode(root));
    XMLElement source;
    // The last argument receives the new element, which the following calls need as their parent.
    // The forms without it just report success.
    ASSERT_TRUE(parser_.addChildToNode(L"source", L"", root, source));
    EXPECT_TRUE(parser_.addChildToNode(L"appletID", L"LobbyPanel_BL", source));
    EXPECT_TRUE(parser_.addChildToNode(L"text", L"a < b & \"c\" \u20AC", root));
    EXPECT_TRUE(parser_.addChildToNode(L"empty", L"", root));
    EXPECT_TRUE(parser_.addAttributeToNode(source, L"kind", L"first"));
    // Setting the same attribute again replaces its value. The new one mixes both kinds of quote
    // with < and &, so it comes back unchanged only if it is escaped correctly.
    EXPECT_TRUE(parser_.addAttributeToNode(source, L"kind", L"x\"<&'y"));

    // A second parser reads the written text, so a value that was stored correctly but written
    // wrongly would be found.
    XMLParser reparsed;
    ASSERT_TRUE(reparsed.initWithXMLString(documentXml()));
    std::wstring text;
    EXPECT_TRUE(reparsed.stringValueForXQuery(L"/request/source/appletID", text));
    EXPECT_EQ(text, L"LobbyPanel_BL");
    EXPECT_TRUE(reparsed.stringValueForXQuery(L"/request/source/@kind", text));
    EXPECT_EQ(text, L"x\"<&'y");
    EXPECT_TRUE(reparsed.stringValueForXQuery(L"/request/text", text));
    EXPECT_EQ(text, L"a < b & \"c\" \u20AC");
    EXPECT_TRUE(reparsed.stringValueForXQuery(L"/request/empty", text));
    EXPECT_EQ(text, L"");
    // The empty element exists and reads as an empty string, but its map has no entries.
    EXPECT_EQ(reparsed.getMapFromNode(reparsed.getNodeForXQuery(L"/request/empty")).size(), 0u);
}

TEST_F(XMLParserTest, SerialisationHasNoDeclarationAndNoIndentation) {
    load(L"<?xml version=\"1.0\"?>\n<a>\n  <b>1</b>\n</a>");
    // The blanks between elements and the declaration were in the source and are not written back,
    // so text comparisons elsewhere in these tests need no allowance for layout.
    EXPECT_EQ(documentXml(), L"<a><b>1</b></a>");
}

TEST_F(XMLParserTest, RefusedNamesAreCaughtErrors) {
    load(L"<a/>");
    XMLElement root;
    ASSERT_TRUE(parser_.getRootNode(root));
    XMLElement added;
    // The names are empty, contain a blank, begin with a digit or contain markup, none of which
    // XML allows.
    for (const wchar_t* name : {L"", L"two words", L"1digit", L"a<b"}) {
        capture_.clear();
        EXPECT_FALSE(parser_.addChildToNode(name, L"x", root, added));
        EXPECT_EQ(
            lineWith(L"Caught exception in ... addChildToNode. com error:80004005  system error:").level,
            kWarn);
        // The capture is cleared between the calls as well, since the same name is refused in two
        // ways: as a child with a warning, as an attribute with an error.
        capture_.clear();
        EXPECT_FALSE(parser_.addAttributeToNode(root, name, L"x"));
        EXPECT_EQ(lineWith(L"Error Occured. com error:80004005 system error:").level, kError);
    }
    // Eight refused calls must leave no half-made child or attribute behind.
    EXPECT_EQ(documentXml(), L"<a/>");
}

TEST_F(XMLParserTest, AttributeOnNullElementIsLoggedAtError) {
    load(L"<a/>");
    EXPECT_FALSE(parser_.addAttributeToNode(XMLElement(), L"k", L"v"));
    // A null element is reported with a code ending in 4003, while a refused name gives 4005, so
    // the log tells the two apart.
    const auto line = lineWith(L"Error Occured. com error:80004003 system error:");
    EXPECT_EQ(line.level, kError);
    // This message carries its own line break at the end, which a change to the wording has to
    // keep.
    EXPECT_EQ(line.text.back(), L'\n');
}

TEST_F(XMLParserTest, AddChildRefusesNullsAndImpossiblePlaces) {
    load(L"<a><b>t</b></a>");
    const XMLElement a = parser_.getNodeForXQuery(L"/a");
    const XMLElement b = parser_.getNodeForXQuery(L"/a/b");
    // A null on either side is refused, and the two forms of the call log different messages: one
    // speaks of newNode or node, the other of node alone.
    EXPECT_FALSE(parser_.addChildToNode(XMLNode(), a));
    EXPECT_FALSE(parser_.addChildToNode(b, XMLNode()));
    EXPECT_EQ(lineWith(L"addChildToNode ... newNode or node is null!").level, kDebug);
    EXPECT_FALSE(parser_.addChildToNode(L"c", L"", XMLNode()));
    EXPECT_EQ(lineWith(L"addChildToNode ... node is null!").level, kDebug);
    EXPECT_FALSE(parser_.addChildToNode(a, b));  // an element into its own descendant
    int32_t count = 0;
    // The handle is taken through item(), because the text t is no element and
    // getNodeAtIndexFromNodeList would give null.
    const XMLNode textNode = parser_.getChildNodeList(b, &count).item(0);
    EXPECT_FALSE(parser_.addChildToNode(L"c", L"", textNode));  // a text takes no children
    // Refusal has to come before the node is detached from its old place, or a failed move would
    // lose it.
    EXPECT_EQ(documentXml(), L"<a><b>t</b></a>");
}

TEST_F(XMLParserTest, AddChildMovesANodeWithinTheDocument) {
    load(L"<a><from><item>1</item></from><to/></a>");
    ASSERT_TRUE(
        parser_.addChildToNode(parser_.getNodeForXQuery(L"//item"), parser_.getNodeForXQuery(L"//to")));
    // Adding a node that already has a parent moves it and makes no copy, so from is left empty.
    EXPECT_EQ(documentXml(), L"<a><from/><to><item>1</item></to></a>");
}

TEST_F(XMLParserTest, AddChildMovesANodeOfAnotherDocument) {
    load(L"<message><payload/></message>");
    XMLParser fragment;
    ASSERT_TRUE(fragment.initWithXMLString(L"<wrapper><data id=\"1\">x</data></wrapper>"));
    // The node may come from another parser's document. It leaves that document, as the check on
    // the rest shows, and arrives with its attribute and text.
    ASSERT_TRUE(
        parser_.addChildToNode(fragment.getNodeForXQuery(L"//data"), parser_.getNodeForXQuery(L"//payload")));
    EXPECT_EQ(value(L"/message/payload/data/@id"), L"1");
    std::wstring rest;
    ASSERT_TRUE(fragment.getXMLString(rest));
    EXPECT_EQ(rest, L"<wrapper/>");
}

// A panel's start data is built from fragments, each its own document, whose roots are appended to the
// message; whether a fragment is filled before or after its append, the message holds the same XML.
class LiveAppendTest : public XMLParserTest, public testing::WithParamInterface<bool> {
  protected:
    // The fragment's own parser does the work even when root has already been appended to the
    // message, so these calls must accept nodes that now live in another document. The attribute
    // on root is set last, after its child was added.
    static void fill(XMLParser& fragment, const XMLElement& root) {
        XMLElement item;
        ASSERT_TRUE(fragment.addChildToNode(L"item", L"", root, item));
        ASSERT_TRUE(fragment.addChildToNode(L"name", L"a & b", item));
        ASSERT_TRUE(fragment.addAttributeToNode(item, L"id", L"1"));
        ASSERT_TRUE(fragment.addAttributeToNode(root, L"count", L"1"));
    }
};

TEST_P(LiveAppendTest, FillingBeforeOrAfterTheAppendGivesTheSameXml) {
    const bool fillFirst = GetParam();
    load(L"<start><panel/></start>");
    const XMLElement panel = parser_.getNodeForXQuery(L"//panel");
    XMLParser first;
    XMLParser second;
    ASSERT_TRUE(first.initWithXMLString(L"<apps/>"));
    ASSERT_TRUE(second.initWithXMLString(L"<fonts><font/></fonts>"));
    XMLElement apps;
    XMLElement fonts;
    ASSERT_TRUE(first.getRootNode(apps));
    ASSERT_TRUE(second.getRootNode(fonts));
    const XMLElement font = second.getNodeForXQuery(L"//font");
    // The same steps run on one side of the append or the other. The handles apps and font are
    // taken beforehand in both cases, so in the late case they must still reach the nodes inside
    // the message.
    if (fillFirst) {
        fill(first, apps);
        ASSERT_TRUE(second.addAttributeToNode(font, L"face", L"serif"));
    }
    ASSERT_TRUE(parser_.addChildToNode(apps, panel));
    ASSERT_TRUE(parser_.addChildToNode(fonts, panel));
    if (!fillFirst) {
        fill(first, apps);
        ASSERT_TRUE(second.addAttributeToNode(font, L"face", L"serif"));
    }
    EXPECT_EQ(documentXml(),
              L"<start><panel><apps count=\"1\"><item id=\"1\"><name>a &amp; b</name></item></apps>"
              L"<fonts><font face=\"serif\"/></fonts></panel></start>");
    // The appended handles now are the message's nodes.
    EXPECT_EQ(apps, parser_.getNodeForXQuery(L"//apps"));
    // The parent seen through the old handle is the message's panel, not the fragment's document.
    EXPECT_EQ(apps.parent(), panel);
    EXPECT_TRUE(parser_.deleteNode(fonts));
    // With fonts deleted through the message's parser, apps is the last child left, and its count
    // is 1. The last() test finds it although written positions count from zero.
    EXPECT_EQ(value(L"//panel/*[last()]/@count"), L"1");
}

// The parameter is true for filling before the append and false for filling after it.
INSTANTIATE_TEST_SUITE_P(BothOrders, LiveAppendTest, testing::Bool());

// --- serialising nodes -------------------------------------------------------------------------------

TEST_F(XMLParserTest, NodeXmlStringIsTheFirstChildOnly) {
    load(L"<wrapper><x a=\"1\">one</x><y>two</y></wrapper>");
    std::wstring xml;
    // The result is the XML of the first child, without the wrapper and without y. For the node
    // itself there is getXMLStringOfNode.
    ASSERT_TRUE(parser_.getNodeXMLString(parser_.getNodeForXQuery(L"/wrapper"), xml));
    EXPECT_EQ(xml, L"<x a=\"1\">one</x>");
}

TEST_F(XMLParserTest, NodeXmlStringOfAChildlessNodeFailsSilently) {
    load(L"<wrapper><x/></wrapper>");
    std::wstring xml = L"kept";
    // An element without children has nothing to write: the call fails, logs nothing and leaves
    // the text alone. A null node fails too, but with a debug line.
    EXPECT_FALSE(parser_.getNodeXMLString(parser_.getNodeForXQuery(L"//x"), xml));
    EXPECT_EQ(xml, L"kept");
    EXPECT_EQ(capture_.count(), 0u);
    EXPECT_FALSE(parser_.getNodeXMLString(XMLNode(), xml));
    EXPECT_EQ(lineWith(L"getNodeXMLString ... node is null!").level, kDebug);
}

TEST_F(XMLParserTest, XmlStringOfNodeIsTheNodeItself) {
    load(L"<a><b k=\"v\">t<![CDATA[c]]></b></a>");
    std::wstring xml;
    ASSERT_TRUE(parser_.getXMLStringOfNode(parser_.getNodeForXQuery(L"//b"), xml));
    // The element is written with its own tag, and CDATA stays CDATA instead of becoming escaped
    // text.
    EXPECT_EQ(xml, L"<b k=\"v\">t<![CDATA[c]]></b>");
    const XMLNodeList attribute = parser_.getNodeListForXQuery(L"//b/@k");
    ASSERT_TRUE(parser_.getXMLStringOfNode(attribute.item(0), xml));
    // An attribute can be written on its own and comes out as name and quoted value.
    EXPECT_EQ(xml, L"k=\"v\"");
    EXPECT_FALSE(parser_.getXMLStringOfNode(XMLNode(), xml));
    EXPECT_EQ(lineWith(L"getXMLStringOfNode ... node is null!").level, kDebug);
}

// --- deleting ------------------------------------------------------------------------------------------

TEST_F(XMLParserTest, DeletingEveryNodeOfANestedListLeavesHandlesValid) {
    // Items 1, 2 and 3 are nested in one another and 4 stands beside them, so deleting in list
    // order removes an ancestor before its descendants.
    load(L"<root><item id=\"1\"><item id=\"2\"><item id=\"3\"/></item></item><item id=\"4\">t</item></root>");
    int32_t count = 0;
    const XMLNodeList items = parser_.getNodeListForXQuery(L"//item", &count);
    ASSERT_EQ(count, 4);
    for (int32_t i = 0; i < count; ++i) {
        // Item 2 can be deleted after item 1 is gone, because it still has item 1 as its parent
        // inside the removed part.
        EXPECT_TRUE(parser_.deleteNode(parser_.getNodeAtIndexFromNodeList(items, i))) << i;
    }
    // In reverse too: the inner ones first, after their ancestors went.
    for (int32_t i = count - 1; i >= 0; --i) {
        const XMLElement item = parser_.getNodeAtIndexFromNodeList(items, i);
        // By now no item has a parent, so a second deletion fails. The handles still read their
        // attributes: position i holds id i + 1.
        EXPECT_FALSE(parser_.deleteNode(item)) << i;
        EXPECT_EQ(parser_.getAttrsMapOfNode(item).at(L"id"), std::to_wstring(i + 1));
    }
    EXPECT_EQ(documentXml(), L"<root/>");
    EXPECT_FALSE(parser_.nodeExistsXQuery(L"//item"));
    EXPECT_FALSE(parser_.getNodeListForXQuery(L"//*[@id]", &count));
    // The count falls from 4 to 0 along with the null list, so no old value is left for a loop to
    // use.
    EXPECT_EQ(count, 0);
}

TEST_F(XMLParserTest, DeletedNodesAreOutOfEveryQueryAndPosition) {
    load(
        L"<notifications><notification><id>n0</id></notification><notification><id>n1</id></notification>"
        L"<notification><id>n2</id></notification></notifications>");
    ASSERT_TRUE(parser_.deleteNode(parser_.getNodeForXQuery(L"//notifications/notification[0]")));
    // Positions are counted afresh over what remains: with n0 gone, n1 moves from 1 to 0. The form
    // in parentheses, which counts over the whole result, shifts in the same way.
    EXPECT_EQ(value(L"//notifications/notification[0]/id"), L"n1");
    EXPECT_EQ(value(L"(//notification)[1]/id"), L"n2");
    EXPECT_EQ(value(L"(//notification)[2]/id"), L"<none>");
    EXPECT_EQ(value(L"//notification[id='n0']"), L"<none>");
    int32_t count = 0;
    EXPECT_TRUE(parser_.getNodeListForXQuery(L"//id", &count));
    EXPECT_EQ(count, 2);
    // The text of the root is joined from its remaining descendants, so the deleted id must be
    // missing here too.
    EXPECT_EQ(value(L"/*"), L"n1n2");
    // An id has one child, its text, so the entry at 1 is past the end and null.
    EXPECT_FALSE(parser_.getChildNodeList(parser_.getNodeForXQuery(L"//notification[0]/id"), &count).item(1));
}

TEST_F(XMLParserTest, QueryAfterDeletesInADeeplyNestedDocumentStaysLinear) {
    // Checking each match's ancestors, 100,000 levels, would take minutes and run into the suite's
    // time-out.
    constexpr int kDepth = 100'000;
    std::wstring xml;
    for (int i = 0; i < kDepth; ++i) xml += L"<a>";
    for (int i = 0; i < kDepth; ++i) xml += L"</a>";
    load(xml);
    // Counting from zero, position 50,000 has 50,000 elements above it. Deleting it takes
    // everything below along, which leaves exactly those, half the depth.
    ASSERT_TRUE(parser_.deleteNode(parser_.getNodeForXQuery(L"(//a)[" + std::to_wstring(kDepth / 2) + L"]")));
    int32_t count = 0;
    EXPECT_TRUE(parser_.getNodeListForXQuery(L"//a", &count));
    EXPECT_EQ(count, kDepth / 2);
    EXPECT_TRUE(parser_.nodeExistsXQuery(L"//a"));
}

TEST_F(XMLParserTest, DeletingTheRootLeavesADocumentWithoutRoot) {
    load(L"<a><b/></a>");
    XMLElement root;
    ASSERT_TRUE(parser_.getRootNode(root));
    const XMLElement b = parser_.getNodeForXQuery(L"//b");
    EXPECT_TRUE(parser_.deleteNode(root));
    XMLElement after;
    // The call succeeds but hands back a null element: true means that there is a document, not
    // that it has a root. A parser without any document returns false instead.
    EXPECT_TRUE(parser_.getRootNode(after));
    EXPECT_FALSE(after);
    EXPECT_EQ(documentXml(), L"");
    EXPECT_FALSE(parser_.nodeExistsXQuery(L"//*"));
    EXPECT_TRUE(parser_.deleteNode(b));  // still a child of the removed root
    // The removed root no longer has a parent, so it cannot be deleted twice, yet it can still be
    // written. It comes out as an empty a because b was taken from it just before.
    EXPECT_FALSE(parser_.deleteNode(root));
    std::wstring xml;
    EXPECT_TRUE(parser_.getXMLStringOfNode(root, xml));
    EXPECT_EQ(xml, L"<a/>");
}

TEST_F(XMLParserTest, DeletedNodeCanBeAddedBack) {
    load(L"<a><b>1</b><c/></a>");
    const XMLElement b = parser_.getNodeForXQuery(L"//b");
    ASSERT_TRUE(parser_.deleteNode(b));
    // A deleted node stays whole as long as a handle holds it, so it can be put back under another
    // parent with its text. The last check shows that it can then be deleted again.
    ASSERT_TRUE(parser_.addChildToNode(b, parser_.getNodeForXQuery(L"//c")));
    EXPECT_EQ(documentXml(), L"<a><c><b>1</b></c></a>");
    EXPECT_TRUE(parser_.deleteNode(b));
}

TEST_F(XMLParserTest, DeleteRefusesNullAndNodesWithoutParent) {
    load(L"<a x=\"1\"/>");
    EXPECT_FALSE(parser_.deleteNode(XMLNode()));
    EXPECT_EQ(lineWith(L"Error in deleteNode node is null!").level, kDebug);
    capture_.clear();
    // An attribute and the document node are real nodes that have no parent to be removed from.
    // They are refused without a log line, in contrast to null, and the attribute stays in place.
    EXPECT_FALSE(parser_.deleteNode(parser_.getNodeListForXQuery(L"/a/@x").item(0)));
    EXPECT_FALSE(parser_.deleteNode(parser_.getNodeListForXQuery(L"/").item(0)));
    EXPECT_EQ(capture_.count(), 0u);
    EXPECT_EQ(documentXml(), L"<a x=\"1\"/>");
}

// --- log sinks -----------------------------------------------------------------------------------------

class RecordingLogger : public orra::AbstractLogger {
  public:
    // The texts arrive as views, so they are copied into the record and can be read after the call
    // has ended. The first text parameter is left unnamed and not recorded.
    void write(orra::LogLevel level, std::wstring_view, std::wstring_view context1,
               std::wstring_view context2, std::wstring_view message) override {
        lines.push_back({static_cast<uint32_t>(level), std::wstring(context1), std::wstring(context2),
                         std::wstring(message)});
    }
    std::vector<testing_support::CapturedLine> lines;  // module holds the first context
};

TEST_F(XMLParserTest, OwnLoggerTakesTheLinesBeforeTheSink) {
    RecordingLogger logger;
    parser_.setLogger(&logger);
    // No document is loaded, so this query fails and produces exactly one line to follow.
    EXPECT_FALSE(parser_.getNodeForXQuery(L"/a"));
    ASSERT_EQ(logger.lines.size(), 1u);
    EXPECT_EQ(logger.lines[0].level, kDebug);
    // The first context is empty here, although a line that reaches the sink carries OrraUtils as
    // its module.
    EXPECT_EQ(logger.lines[0].module, L"");
    EXPECT_EQ(logger.lines[0].component, L"XMLParser");
    EXPECT_EQ(logger.lines[0].text, L"getNodeForXQuery ... XMLParser not Initialized ...");
    // A logger of the parser's own takes the place of the shared sink: the capture sees nothing,
    // so a line is not logged twice.
    EXPECT_EQ(capture_.count(), 0u);
}

}  // namespace
