// Filing and rendering custom notifications through the notifications manager, beside a bare pugixml parse
// and serialisation of the same envelopes in the same run: the manager's cost over the XML it must read.

#include <benchmark/benchmark.h>
#include <json/json.h>
#include <pugixml.hpp>

#include <memory>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/NotificationEnvelope.h"
#include "engine/NotificationsManager.h"
#include "notifications/apps/AppsNotificationClasses.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

// Sizes the shared envelope set and also scales each SetItemsProcessed call, so the reported items
// per second are envelopes, or payloads, per second.
constexpr int kEnvelopes = 10000;

// Goes through the XML tree because the payload's JSON contains `<b>` tags: pasted into an XML
// string they would read as elements. The index makes each envelope distinct, so 7 gives the id
// custom-7 and the timestamp 1700000007000.
std::wstring customEnvelope(int index) {
    const std::wstring number = std::to_wstring(index);
    // BM_BareEnvelopeJsonAndFragment reads viewtype, service and content out of this object by
    // name. A key renamed here alone would come back there as an empty string, with no error.
    const std::wstring payload =
        L"{\"timeline\":{\"viewtype\":\"simpletimeline1\",\"service\":\"Portfoly\",\"avatarURL\":"
        L"\"https://assets.example/avatar/" + number + L".png\",\"content\":\"<b>Ada</b> liked your project number " +
        number + L"\"},\"ostray\":{\"title\":\"Portfoly\",\"message\":\"Ada liked your project\"}}";
    XMLParser parser;
    XMLElement root;
    std::wstring xml;
    if (parser.initWithXMLString(L"<notification/>") && parser.getRootNode(root)) {
        (void)parser.addChildToNode(L"notification-id", L"custom-" + number, root);
        (void)parser.addChildToNode(L"type", L"com.quillon.qslc.generic.v1", root);
        (void)parser.addChildToNode(L"sub-type", L"activity", root);
        (void)parser.addChildToNode(L"timestamp", std::to_wstring(1700000000000LL + index * 1000LL), root);
        (void)parser.addChildToNode(L"state", L"NEW", root);
        (void)parser.addChildToNode(L"origin", L"SERVER", root);
        (void)parser.addChildToNode(L"payload", payload, root);
        (void)parser.getXMLString(xml);
    }
    // Still empty if the skeleton could not be parsed or gave no root.
    return xml;
}

const std::vector<std::wstring>& envelopes() {
    // Built on the first call and kept for the life of the process, so the benchmarks here all
    // work on identical text. Callers fetch it before their timed loop, which keeps the building
    // out of the figures.
    static const std::vector<std::wstring> all = [] {
        std::vector<std::wstring> built;
        for (int index = 0; index < kEnvelopes; ++index)
            built.push_back(customEnvelope(index));
        return built;
    }();
    return all;
}

// The manager's work: each envelope classified, parsed once and filed, then the whole timeline rendered.
void BM_FileAndRenderCustomEnvelopes(benchmark::State& state) {
    // Done ahead of the loop so that it is not timed. BM_RenderOnly registers too, and the
    // benchmark library may enter one function several times while it settles the iteration count,
    // so this call has to bear repetition.
    registerAppsNotificationClasses();
    const std::vector<std::wstring>& all = envelopes();
    for (auto _ : state) {
        // A new manager each round, so no round files ids into an object that already holds them.
        // Its construction and destruction count towards the time.
        NotificationsManager manager;
        for (const std::wstring& envelope : all) {
            // The manager gets its own copy, which leaves the shared set unchanged for later
            // rounds and benchmarks. The copying is part of the measured time.
            std::wstring text = envelope;
            benchmark::DoNotOptimize(manager.parseNotification(text, 2));
        }
        // Declared after the manager, so it is destroyed before it at the end of the round. Keep
        // that order, since the access object comes from the manager.
        NotificationsManager::Access locked = manager.access();
        const std::optional<std::wstring> message = locked.timeline().buildTimelineMessage();
        if (!message)
            state.SkipWithError("nothing rendered");
        benchmark::DoNotOptimize(message);
    }
    // One iteration covers the whole set, so 3 iterations report 30,000 items.
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}
BENCHMARK(BM_FileAndRenderCustomEnvelopes)->Unit(benchmark::kMillisecond);

// Where the time goes: the envelopes parsed alone, and the timeline rendered alone from a filled manager.
void BM_EnvelopeParseOnly(benchmark::State& state) {
    const std::vector<std::wstring>& all = envelopes();
    for (auto _ : state) {
        // The result is a temporary, so destroying it is timed along with the parse.
        for (const std::wstring& envelope : all)
            benchmark::DoNotOptimize(NotificationEnvelope::fromText(envelope));
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}
BENCHMARK(BM_EnvelopeParseOnly)->Unit(benchmark::kMillisecond);

// Filling happens once, outside the timing. One manager then serves all iterations, so every
// render after the first meets notifications that have been rendered before.
void BM_RenderOnly(benchmark::State& state) {
    registerAppsNotificationClasses();
    NotificationsManager manager;
    for (const std::wstring& envelope : envelopes()) {
        std::wstring text = envelope;
        (void)manager.parseNotification(text, 2);
    }
    for (auto _ : state) {
        // Taken anew in each round, so the cost of gaining access is included in the render time.
        NotificationsManager::Access locked = manager.access();
        benchmark::DoNotOptimize(locked.timeline().buildTimelineMessage());
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}
BENCHMARK(BM_RenderOnly)->Unit(benchmark::kMillisecond);

// The bare baseline: each envelope parsed and serialised once by pugixml, from the UTF-8 it travels in. It
// reads no payload and builds no fragment, so it understates the work; the fair baseline follows.
void BM_BarePugixmlParseAndSerialise(benchmark::State& state) {
    std::vector<std::string> utf8;
    for (const std::wstring& envelope : envelopes())
        utf8.push_back(StringUtils::toUTF8(envelope));
    for (auto _ : state) {
        for (const std::string& envelope : utf8) {
            // load_buffer parses a private copy of the bytes, so the strings in utf8 stay intact
            // from one iteration to the next.
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_buffer(envelope.data(), envelope.size()));
            std::ostringstream out;
            document.save(out, "", pugi::format_raw);
            benchmark::DoNotOptimize(out.str());
        }
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}
BENCHMARK(BM_BarePugixmlParseAndSerialise)->Unit(benchmark::kMillisecond);

// The floor under the custom family: JsonCpp alone on the 10,000 payloads, in UTF-8, with one reader.
void BM_JsonCppPayloadsOnly(benchmark::State& state) {
    std::vector<std::string> payloads;
    for (const std::wstring& envelope : envelopes()) {
        XMLParser parser;
        std::wstring payload;
        // An error set before the timed loop makes that loop run zero times, so an unreadable
        // payload cannot turn into a figure.
        if (!parser.initWithXMLString(envelope) || !parser.stringValueForXQuery(L"/notification/payload", payload))
            state.SkipWithError("no payload");
        payloads.push_back(StringUtils::toUTF8(payload));
    }
    // The caller owns what newCharReader returns, hence the unique_ptr. The builder is needed only
    // for this line.
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    for (auto _ : state) {
        for (const std::string& payload : payloads) {
            Json::Value parsed;
            benchmark::DoNotOptimize(reader->parse(payload.data(), payload.data() + payload.size(), &parsed, nullptr));
        }
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}
BENCHMARK(BM_JsonCppPayloadsOnly)->Unit(benchmark::kMillisecond);

// The fair baseline: the work the manager cannot avoid, done directly with pugixml and JsonCpp. Each envelope
// parsed from UTF-8, its payload parsed as JSON, and a fragment with the manager's fifteen elements built
// from them and serialised into one list.
void BM_BareEnvelopeJsonAndFragment(benchmark::State& state) {
    std::vector<std::string> utf8;
    for (const std::wstring& envelope : envelopes())
        utf8.push_back(StringUtils::toUTF8(envelope));
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    for (auto _ : state) {
        std::string list = "<htmlContent><messageName>HistoricalTimelineNotification</messageName><htmlData>"
                           "<Notifications>";
        for (const std::string& envelope : utf8) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_buffer(envelope.data(), envelope.size()));
            const pugi::xml_node notification = document.child("notification");
            // Points into the document's own memory, so the document must outlive the JSON parse.
            // A missing element gives an empty string, not null, which keeps strlen valid.
            const char* payload = notification.child_value("payload");
            Json::Value parsed;
            benchmark::DoNotOptimize(reader->parse(payload, payload + std::strlen(payload), &parsed, nullptr));
            // A missing timeline yields a null value, whose members then read as empty strings in
            // the table below.
            const Json::Value& timeline = parsed["timeline"];
            pugi::xml_document fragment;
            pugi::xml_node root = fragment.append_child("Notification");
            // The order here is the order of the elements in the output. Values are copied into
            // strings, so they no longer depend on the document or the JSON.
            const std::pair<const char*, std::string> fields[] = {
                {"id", notification.child_value("notification-id")},
                {"type", notification.child_value("type")},
                {"subtype", notification.child_value("sub-type")},
                {"timestamp", notification.child_value("timestamp")},
                {"sourceId", ""},
                {"screen", "0"},
                {"avatarIcon", ""},
                {"viewType", timeline["viewtype"].asString()},
                {"serviceIcon", timeline["service"].asString()},
                {"msgHTML", timeline["content"].asString()},
                {"readMoreText", "Show more"},
                {"readLessText", "Show less"},
                {"timeString", "1 minute ago"},
                {"state", notification.child_value("state")},
                {"isPinned", "false"},
            };
            // An empty value gets no text node, so sourceId and avatarIcon come out as empty
            // elements. Text is escaped when printed, which turns the `<b>` of msgHTML into
            // character data.
            for (const auto& [name, text] : fields) {
                pugi::xml_node element = root.append_child(name);
                if (!text.empty()) element.append_child(pugi::node_pcdata).set_value(text.c_str());
            }
            std::ostringstream out;
            // Printing a node, unlike saving a document, adds no XML declaration. One in front of
            // each fragment would make the joined list malformed.
            root.print(out, "", pugi::format_raw);
            list += out.str();
        }
        list += "</Notifications></htmlData></htmlContent>";
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}
BENCHMARK(BM_BareEnvelopeJsonAndFragment)->Unit(benchmark::kMillisecond);

}  // namespace
