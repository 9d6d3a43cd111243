// The payload walked once finds, for every path the families read, exactly what the DOM's path query
// finds: the first match in document order, an element's text with its descendants', an attribute's value,
// nothing where nothing matches.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "notifications/apps/PayloadIndex.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

std::optional<std::wstring> queried(XMLParser& parser, const std::wstring& query) {
    std::wstring value;
    if (!parser.stringValueForXQuery(query, value)) return std::nullopt;
    return value;
}

TEST(PayloadIndexTest, FindsWhatThePathQueryFinds) {
    const wchar_t* const payloads[] = {
        L"<product><productName>Pixa</productName><iconInfo iconPath=\"/p.png\" iconId=\"7\"/></product>",
        L"<payload><product><productName>Inner</productName></product></payload>",
        // The first in document order, wherever it is.
        L"<r><x><product><version>1</version></product></x><product><version>2</version></product></r>",
        L"<product><a><product><productName>inner</productName></product></a>"
        L"<productName>outer</productName></product>",
        L"<product><iconInfo iconPath=\"/first.png\"/><iconInfo iconId=\"second\" iconPath=\"/second.png\"/>"
        L"</product>",
        // Texts with descendants, CDATA, references and characters beyond ASCII.
        L"<product><productName>a<b>c</b>d<![CDATA[<e>]]></productName><version>&amp;&lt;&#x263A;</version>"
        L"<productLanguage>日本語</productLanguage></product>",
        L"<product><productName/><version></version><updateContext>  </updateContext></product>",
        // Texts around elements with attributes, a comment and an instruction between them.
        L"<product><productName>a<i k=\"v\">b<j/></i><!-- c -->d<?p e?></productName><version>1"
        L"<x y=\"z\"/></version><ProdInfoURL/></product>",
        L"<product><iconInfo iconId=\"\"/><updateContext><a>x</a></updateContext></product>",
        // Names that only partly match, and elements named like the attributes.
        L"<products><productName>no</productName><iconId>no</iconId></products>",
        L"<product><iconInfo><iconId>element</iconId></iconInfo><ProductName>case</ProductName></product>",
        L"<add-on><state><status>error</status><errorInfo><errorType>AppRequired</errorType></errorInfo>"
        L"</state><errorInfo><errorType>outside</errorType></errorInfo></add-on>",
        L"<x><state><errorInfo><errorType>no add-on</errorType></errorInfo></state></x>",
        L"<add-on name=\"attribute\"><name>element</name><name>second</name></add-on>",
        L"<données><product><productName>é</productName></product></données>",
    };
    const wchar_t* const queries[] = {
        L"//product/productName",
        L"//product/version",
        L"//product/productLanguage",
        L"//product/updateContext",
        L"//product/iconInfo/@iconId",
        L"//product/iconInfo/@iconPath",
        L"//add-on/name",
        L"//add-on/@name",
        L"//add-on/state/status",
        L"//add-on/state/errorInfo/errorType",
        L"//productName",
        L"//iconInfo/@iconId",
        L"//données/product/productName",  // names beyond ASCII, in UTF-8 as the document's
    };
    for (const wchar_t* payload : payloads) {
        XMLParser parser;
        ASSERT_TRUE(parser.initWithXMLString(payload)) << StringUtils::toUTF8(payload);
        const PayloadIndex index(parser);
        for (const wchar_t* query : queries)
            EXPECT_EQ(index.find(StringUtils::toUTF8(query)), queried(parser, query))
                << StringUtils::toUTF8(payload) << " " << StringUtils::toUTF8(query);
    }
}

TEST(PayloadIndexTest, WalksADeeplyNestedPayloadWithoutRecursion) {
    std::wstring payload;
    constexpr int kDepth = 100000;
    for (int level = 0; level < kDepth; ++level) payload += L"<product>";
    payload += L"<productName>deep</productName>";
    for (int level = 0; level < kDepth; ++level) payload += L"</product>";
    XMLParser parser;
    ASSERT_TRUE(parser.initWithXMLString(payload));
    EXPECT_EQ(PayloadIndex(parser).find("//product/productName"), L"deep");
}

}  // namespace
