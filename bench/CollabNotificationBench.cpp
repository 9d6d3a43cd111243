// 10,000 team-project envelopes parsed and rendered through the engine's factories, against a baseline
// that does the bare work of the same run: pugixml parses of the envelopes, JsonCpp parses of their
// payloads, and a pugixml build and serialisation of fragments with the same elements and texts.

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/NotificationEnvelope.h"
#include "engine/NotificationFactory.h"
#include "notifications/collab/CollabNotification.h"
#include "notifications/collab/CollabRegistration.h"
#include "utils/StringUtils.h"

namespace {

// Runs one shared set of generated envelopes through three benchmarks: the factories with parsing
// alone, the factories with a live render added, and a hand-written pugixml and JsonCpp
// equivalent. The first two share one body that differs by a flag, so the gap between their times
// is the price of the live render. Each envelope is XML whose payload is JSON text, so both sides
// parse two formats per envelope. Wide text goes in on both sides, and the baseline therefore pays
// for its UTF-8 conversions inside the timed loop.
constexpr int kEnvelopes = 10000;
constexpr wchar_t kType[] = L"com.quillon.yonder.production.v1";
const wchar_t* const kSubTypes[] = {L"sharing.invite", L"sharing.invite.accept.other", L"sharing.collaboration.remove",
                                    L"sharing.invite.revoke", L"sharing.invite.accept.self"};

std::wstring envelopeText(int number) {
    const std::wstring n = std::to_wstring(number);
    // The JSON is pasted straight into the XML below, so an ampersand has to be written already
    // escaped. Parsing the envelope turns it back into a plain "&" before the JSON is read.
    const std::wstring payload =
        L"{\"folder\":{\"name\":\"Project " + n + L" &amp; plans\"},\"user\":{\"firstName\":\"Ann\",\"lastName\":\"Lee " + n +
        L"\",\"avatar\":\"https://team.example/a/" + n + L".png\",\"url\":\"https://team.example/u/" + n + L"\"},"
        L"\"acceptRequest\":{\"method\":\"POST\",\"url\":\"https://team.example/i/" + n + L"/accept\","
        L"\"body\":{\"answer\":\"yes\"},\"headers\":{\"Authorization\":\"x\"}},"
        L"\"rejectRequest\":{\"method\":\"DELETE\",\"url\":\"https://team.example/i/" + n + L"\"}}";
    return L"<notification><notification-id>id-" + n + L"</notification-id><type>" + kType + L"</type><sub-type>" +
           kSubTypes[number % 5] + L"</sub-type><state>NEW</state><timestamp>1700000000000</timestamp>"
           L"<source-context>bench</source-context><cloud-id>c</cloud-id><payload>" + payload +
           L"</payload></notification>";
}

const std::vector<std::wstring>& envelopes() {
    // Filled by the first caller and then shared, so the three benchmarks work on identical texts.
    static const std::vector<std::wstring> texts = [] {
        std::vector<std::wstring> all;
        for (int number = 0; number < kEnvelopes; ++number) all.push_back(envelopeText(number));
        return all;
    }();
    return texts;
}

// Each envelope parsed into its object, which renders its fragment as it parses; with `liveRender` the
// engine's render for the panel follows (the fragment patched with the live time, state and pin).
void parseThroughFactories(benchmark::State& state, bool liveRender) {
    // Has to come before the loop, because the factories create their objects by type and
    // sub-type.
    registerCollaborationNotifications();
    for (auto _ : state) {
        for (const std::wstring& text : envelopes()) {
            const std::shared_ptr<const NotificationEnvelope> envelope = NotificationEnvelope::fromText(text);
            // An open invite is created by the updates factory and the other four sub-types by the
            // timeline factory, which splits the set into 2,000 and 8,000. The comparison is with
            // the exact sub-type, so "sharing.invite.revoke" goes to the timeline factory.
            NotificationFactory& factory = envelope->subType() == L"sharing.invite" ? updatesNotificationFactory()
                                                                                     : timelineNotificationFactory();
            const std::shared_ptr<NotificationBase> notification = factory.create(envelope->type(), envelope->subType());
            if (!notification->parseNotification(*envelope)) state.SkipWithError("an envelope was refused");
            std::wstring xml;
            // The flag is tested first, so without a live render the second call is not made and
            // the string stays empty.
            if (liveRender && !notification->getNotificationXML(envelope->id(), xml))
                state.SkipWithError("a fragment was not rendered");
            benchmark::DoNotOptimize(xml);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}

void BM_FactoriesParseAndRender(benchmark::State& state) {
    parseThroughFactories(state, false);
}
void BM_FactoriesParseRenderAndLiveRender(benchmark::State& state) {
    parseThroughFactories(state, true);
}

// The root is const, so looking up a missing member yields JsonCpp's null value and inserts
// nothing, and a null value reads as an empty string.
std::string member(const Json::Value& root, const char* object, const char* field) {
    return root[object][field].asString();
}

void BM_BareParsesAndBuild(benchmark::State& state) {
    // The builder's settings are made once, while each envelope gets its own reader inside the
    // loop.
    const Json::CharReaderBuilder features;
    for (auto _ : state) {
        for (const std::wstring& text : envelopes()) {
            const std::string utf8 = StringUtils::toUTF8(text);
            pugi::xml_document envelope;
            envelope.load_buffer(utf8.data(), utf8.size());
            const pugi::xml_node notification = envelope.child("notification");
            const std::string payload = notification.child("payload").text().get();
            Json::Value root;
            const std::unique_ptr<Json::CharReader> reader(features.newCharReader());
            reader->parse(payload.data(), payload.data() + payload.size(), &root, nullptr);

            pugi::xml_document fragment;
            pugi::xml_node out = fragment.append_child("Notification");
            // These six values are copied from the envelope as they stand. The elements after them
            // are either constants or come from the JSON payload.
            for (const char* name : {"notification-id", "type", "sub-type", "timestamp", "state", "source-context"})
                out.append_child(name).text().set(notification.child(name).text().get());
            out.append_child("screen").text().set("0");
            out.append_child("avatarIcon").text().set(member(root, "user", "avatar").c_str());
            // One wording serves all five sub-types, which keeps the baseline free of branching.
            // Envelope 3 gives "Ann Lee 3" in the link and "Project 3 & plans" in bold. The tags
            // are set as text, so pugixml escapes them when the fragment is saved.
            const std::string message = "<a id=\"1\">" + member(root, "user", "firstName") + " " +
                                        member(root, "user", "lastName") + "</a> joined your team project <b>" +
                                        member(root, "folder", "name") + "</b>";
            out.append_child("msgHTML").text().set(message.c_str());
            pugi::xml_node items = out.append_child("payload");
            // The counter markup is plain text to pugixml as well, so saving has more characters
            // to escape than the visible words suggest.
            items.append_child("moreStringOne").text().set("+<span class='update_count'>1</span> More Invite Accepted");
            items.append_child("moreStringMany").text().set("+<span class='update_count'></span> More Invites Accepted");
            out.append_child("timeString").text().set("1 min ago");
            out.append_child("state").text().set("NEW");
            out.append_child("isPinned").text().set("false");
            std::ostringstream written;
            fragment.save(written, "", pugi::format_raw);
            // Converted back to wide text because the engine's own fragment is a wide string, so
            // both sides end with the same kind of result.
            const std::wstring xml = StringUtils::fromUTF8(written.str());
            benchmark::DoNotOptimize(xml);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}

}  // namespace

// The benchmarks run in the order they are registered, so the baseline comes last, after both
// factory runs.
BENCHMARK(BM_FactoriesParseAndRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactoriesParseRenderAndLiveRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParsesAndBuild)->Unit(benchmark::kMillisecond);
