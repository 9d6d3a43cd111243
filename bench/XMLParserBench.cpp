// XMLParser against raw pugixml on one notification envelope: load it, read ten values by query, and
// serialise it. Both sides read the same text; the raw side uses XPath's own 1-based positions.

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <array>
#include <string>
#include <vector>

#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

// Made once, on first use, and shared by both sides. The literal must open directly with the XML
// declaration, which is only allowed at the very start of a document. The text mixes entities,
// CDATA and a non-ASCII dash, so the loads and reads have to handle all three.
const std::wstring& envelope() {
    static const std::wstring text =
        LR"(<?xml version="1.0" encoding="UTF-8"?>
<notifications count="4" origin="qns" version="2">
  <notification priority="normal" channel="apps">
    <id>3f6c1a2e-8b41-4d7a-9e0c-5d2b7f4a1c90</id>
    <type>apps</type>
    <subtype>update_available</subtype>
    <timestamp>1718031245123</timestamp>
    <state>NEW</state>
    <payload format="xml">
      <appId>PHSP</appId><appName>Photo Studio</appName><version>25.7.1</version>
      <title>An update is available</title>
      <message><![CDATA[Photo Studio 25.7.1 is ready to install. <b>Restart</b> after updating.]]></message>
    </payload>
  </notification>
  <notification priority="high" channel="collab">
    <id>9a0b7c55-1e2d-4f3a-8b6c-0d9e8f7a6b5c</id>
    <type>collab</type>
    <subtype>folder_invitation</subtype>
    <timestamp>1718031301877</timestamp>
    <state>READ</state>
    <payload format="json"><![CDATA[{"folderName":"Spring campaign","inviter":{"name":"Dana Wu","email":"dana@example.com"},"accept":{"method":"POST","url":"https://notify.example.com/v2/invitations/9a0b/accept"}}]]></payload>
  </notification>
  <notification priority="low" channel="fonts">
    <id>c1d2e3f4-a5b6-4c7d-8e9f-0a1b2c3d4e5f</id>
    <type>fonts</type>
    <subtype>font_sync</subtype>
    <timestamp>1718031422050</timestamp>
    <state>COMPLETE</state>
    <payload format="xml">
      <title>Fonts synced</title>
      <families><family>Source Serif</family><family>Minion</family></families>
      <message>3 fonts from 2 families are now available in your apps.</message>
    </payload>
  </notification>
  <notification priority="normal" channel="portfoly">
    <id>7e8f9a0b-1c2d-4e3f-9a8b-7c6d5e4f3a2b</id>
    <type>portfoly</type>
    <subtype>comment</subtype>
    <timestamp>1718031555999</timestamp>
    <state>NEW</state>
    <payload format="xml">
      <actor>Sam &amp; Lee Studio</actor><assetId>urn:aaid:sc:US:2b1c7d8e-9f0a</assetId>
      <message><![CDATA[Love the colour grading on "Harbour at dusk" – what LUT did you use?]]></message>
    </payload>
  </notification>
</notifications>
)";
    return text;
}

// Both members must select the same value, or the two sides would be doing different work.
// Positions differ by one: notification[0] on the left is notification[1] on the right. The left
// is wide for XMLParser, the right narrow for pugixml.
struct Query {
    const wchar_t* fromZero;  // the system's form
    const char* fromOne;      // XPath's form
};

// Each row has to match something in the envelope, because both rounds report a miss as an error.
// With four notifications the left positions run from 0 to 3. Lower the 10 when removing a row:
// the array would otherwise end in null pointers.
constexpr std::array<Query, 10> kQueries{{
    {L"/notifications/@count", "/notifications/@count"},
    {L"//notifications/notification[0]/id", "//notifications/notification[1]/id"},
    {L"//notifications/notification[0]/type", "//notifications/notification[1]/type"},
    {L"//notifications/notification[0]/subtype", "//notifications/notification[1]/subtype"},
    {L"//notifications/notification[1]/timestamp", "//notifications/notification[2]/timestamp"},
    {L"//notifications/notification[1]/state", "//notifications/notification[2]/state"},
    {L"//notifications/notification[1]/payload", "//notifications/notification[2]/payload"},
    {L"//notifications/notification[2]/@priority", "//notifications/notification[3]/@priority"},
    {L"//notifications/notification[2]/payload/title", "//notifications/notification[3]/payload/title"},
    {L"//notifications/notification[3]/payload/message", "//notifications/notification[4]/payload/message"},
}};

// pugixml may hand over its output in several chunks, so each call appends and must not replace
// what came before.
struct AppendingWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// Every value read here is an attribute or an element holding a single text or CDATA section.
std::string rawValue(const pugi::xpath_node& found) {
    // The attribute has to be tested first: for an attribute result node() is a null node, and its
    // text would read as empty.
    return found.attribute() ? found.attribute().value() : found.node().text().get();
}

// Times the whole life of a parser, from construction through load, queries and serialisation to
// destruction, with wide strings going in and coming out.
void XMLParserEnvelope(benchmark::State& state) {
    const std::wstring& text = envelope();
    for (auto _ : state) {
        XMLParser parser;
        if (!parser.initWithXMLString(text))
            state.SkipWithError("envelope refused");
        for (const Query& query : kQueries) {
            std::wstring value;
            if (!parser.stringValueForXQuery(query.fromZero, value))
                state.SkipWithError("query selected nothing");
            benchmark::DoNotOptimize(value);
        }
        std::wstring xml;
        if (!parser.getXMLString(xml))
            state.SkipWithError("serialisation failed");
        benchmark::DoNotOptimize(xml);
    }
    // Counts the UTF-8 length, not the size of the wide text, so that the throughput compares
    // directly with the raw rounds.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * StringUtils::toUTF8(text).size()));
}

// The raw round: `select(document, index)` finds the value of query `index`.
template <typename Select>
void rawPugixmlRound(benchmark::State& state, const Select& select) {
    // Converted before the loop, so the raw side's time contains no change of encoding.
    const std::string bytes = StringUtils::toUTF8(envelope());
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_buffer(bytes.data(), bytes.size()))
            state.SkipWithError("envelope refused");
        for (size_t index = 0; index < kQueries.size(); ++index) {
            // The result refers to nodes of the document, so its value is copied out while the
            // document is still alive.
            const pugi::xpath_node found = select(document, index);
            if (!found)
                state.SkipWithError("query selected nothing");
            std::string value = rawValue(found);
            benchmark::DoNotOptimize(value);
        }
        AppendingWriter writer;
        // Default loading drops the envelope's own declaration, and without the second flag save
        // would write a new one.
        document.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
        benchmark::DoNotOptimize(writer.text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// As a caller of pugixml would write it: each query compiled where it is used.
void RawPugixmlEnvelope(benchmark::State& state) {
    // Passing a string makes select_node compile the XPath on every call, so ten compilations fall
    // into each iteration.
    rawPugixmlRound(state, [](const pugi::xml_document& document, size_t index) {
        return document.select_node(kQueries[index].fromOne);
    });
}

// The stricter baseline: the ten queries compiled once, outside the loop.
void RawPugixmlPrecompiledEnvelope(benchmark::State& state) {
    // Filled in the order of kQueries, so that an index means the same query in both. The lambda
    // may capture the vector by reference because the round finishes before this function returns.
    std::vector<pugi::xpath_query> queries;
    for (const Query& query : kQueries) queries.emplace_back(query.fromOne);
    rawPugixmlRound(state, [&queries](const pugi::xml_document& document, size_t index) {
        return queries[index].evaluate_node(document);
    });
}

// One iteration is a single envelope, so the library's default unit, nanoseconds, is kept.
BENCHMARK(XMLParserEnvelope);
BENCHMARK(RawPugixmlEnvelope);
BENCHMARK(RawPugixmlPrecompiledEnvelope);

}  // namespace
