// Filing and rendering the app, add-on and font notifications through the notifications manager, beside
// bare pugixml doing the XML work they cannot avoid in the same run: each envelope and its payload parsed
// once, and a fragment of the same shape built and serialised once.

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "engine/NotificationEnvelope.h"
#include "engine/NotificationBase.h"
#include "engine/NotificationFactory.h"
#include "engine/NotificationsManager.h"
#include "notifications/apps/AppsNotificationClasses.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

// Builds notification envelopes as text and runs two sets of them, 10,000 small mixed ones and a
// single one with a long font list, through four timed bodies: the manager's whole path, its bare
// pugixml counterpart, envelope parsing alone and object parsing alone. The texts are ready before
// a timed loop starts, so generating them is not measured. Bodies that need notification objects
// register the app classes first, because objects are created by type and sub-type. The bare body
// takes its element names and texts from an untimed manager run, so both sides write comparable
// fragments.
constexpr int kEnvelopes = 10000;
constexpr int kFonts = 1000;
constexpr int kLocalesPerFont = 10;

std::wstring envelopeOf(const std::wstring& id, const wchar_t* type, const wchar_t* subType,
                        const std::wstring& payload, int index) {
    // The payload goes in as the text of one element, so its markup is carried as character data
    // and has to be parsed a second time by whoever reads the envelope. Timestamps are one second
    // apart in milliseconds: index 3 gives 1700000003000. If the parser cannot be set up, the
    // returned text is empty.
    XMLParser parser;
    XMLElement root;
    std::wstring xml;
    if (parser.initWithXMLString(L"<notification/>") && parser.getRootNode(root)) {
        (void)parser.addChildToNode(L"notification-id", id, root);
        (void)parser.addChildToNode(L"type", type, root);
        (void)parser.addChildToNode(L"sub-type", subType, root);
        (void)parser.addChildToNode(L"timestamp", std::to_wstring(1700000000000LL + index * 1000LL), root);
        (void)parser.addChildToNode(L"state", L"NEW", root);
        (void)parser.addChildToNode(L"origin", L"SERVER", root);
        (void)parser.addChildToNode(L"payload", payload, root);
        (void)parser.getXMLString(xml);
    }
    return xml;
}

// A quarter of each family, all listed in the timeline.
std::wstring familyEnvelope(int index) {
    const std::wstring number = std::to_wstring(index);
    // The remainder picks the family, so 10,000 indexes give 2,500 of each: index 6 leaves 2 and
    // becomes "addon-6". Prefix plus index keeps the ids distinct within the set.
    switch (index % 4) {
        case 0:
            return envelopeOf(
                L"installed-" + number, L"APPS_NOTIFICATIONS", L"APP_INSTALL_NOTIFICATIONS",
                L"<product><productName>Pixa " + number + L"</productName><version>1." + number +
                    L"</version><iconInfo iconPath=\"/icons/pixa.png\" iconId=\"7\"/><ProdTutorialURL>"
                    L"https://allowed.example/learn</ProdTutorialURL><willLaunch>true</willLaunch></product>",
                index);
        case 1:
            return envelopeOf(
                L"updated-" + number, L"APPS_NOTIFICATIONS", L"UPDATE_INSTALL_NOTIFICATIONS",
                L"<product><productName>Pixa " + number + L"</productName><updateVersion>2." + number +
                    L"</updateVersion><ProdInfoURL>https://allowed.example/new</ProdInfoURL></product>",
                index);
        case 2:
            return envelopeOf(
                L"addon-" + number, L"ADDON_NOTIFICATIONS", L"ADDON_STATUS",
                L"<add-on><name>Grid " + number +
                    L"</name><version>3</version><iconInfo iconPath=\"/i.png\"/>"
                    L"<addOnURL>https://allowed.example/addon</addOnURL><state><status>installed</status>"
                    L"</state></add-on>",
                index);
        // Remainder 3 lands here with a single font per envelope, in contrast to the envelope
        // below that puts 1,000 fonts in one payload.
        default:
            return envelopeOf(L"fonts-" + number, L"FONTS_NOTIFICATIONS", L"GLYPH_LINK",
                              L"<fontsInfo><font><id>" + number +
                                  L"</id><status>activated</status><properties>"
                                  L"<familyName>Alpha</familyName><fullName>Alpha " +
                                  number + L"</fullName></properties></font></fontsInfo>",
                              index);
    }
}

std::wstring thousandFontsEnvelope() {
    std::wstring payload = L"<fontsInfo>";
    for (int font = 0; font < kFonts; ++font) {
        const std::wstring number = std::to_wstring(font);
        // Every third font, starting with font 0, is deactivated: 334 of the 1,000, leaving 666
        // activated. The number in the id, names and sort order keeps the fonts distinguishable.
        payload += L"<font><id>" + number + L"</id><status>" +
                   (font % 3 == 0 ? L"deactivated" : L"activated") +
                   L"</status><properties><familyName>Family " + number + L"</familyName><fullName>Font " +
                   number + L"</fullName><variationName>Bold</variationName><sortOrder>" + number +
                   L"</sortOrder><familyURL>https://fonts.example/" + number + L"</familyURL><i18n><locales>";
        // Ten locales per font add 10,000 locale entries to the payload, each with its own full
        // and family name, so no two entries carry the same texts.
        for (const wchar_t* tag :
             {L"de", L"es", L"fr", L"fr-FR", L"it", L"ja", L"ko", L"pt-BR", L"zh-Hans", L"zh-Hant"})
            payload += std::wstring(L"<locale><ianaTag>") + tag + L"</ianaTag><fullName>Font " + number +
                       L" " + tag + L"</fullName><familyName>Family " + number + L" " + tag +
                       L"</familyName></locale>";
        payload += L"</locales></i18n></properties></font>";
    }
    return envelopeOf(L"fonts-many", L"FONTS_NOTIFICATIONS", L"GLYPH_LINK", payload + L"</fontsInfo>", 0);
}

const std::vector<std::wstring>& familyEnvelopes() {
    // Built by the first call and shared afterwards. The benchmark library may call a benchmark
    // function several times while it settles on an iteration count, and the static keeps those
    // calls from rebuilding 10,000 texts.
    static const std::vector<std::wstring> all = [] {
        std::vector<std::wstring> built;
        for (int index = 0; index < kEnvelopes; ++index) built.push_back(familyEnvelope(index));
        return built;
    }();
    return all;
}

// The manager's work: each envelope classified, parsed once and filed, then the whole timeline rendered.
void fileAndRender(benchmark::State& state, const std::vector<std::wstring>& envelopes) {
    registerAppsNotificationClasses();
    for (auto _ : state) {
        // A fresh manager per iteration means no envelope is filed beside one with the same id
        // from the previous iteration. Its construction and destruction are part of the measured
        // time.
        NotificationsManager manager;
        for (const std::wstring& envelope : envelopes) {
            // The manager is handed a local copy, so the shared envelopes stay as built for later
            // iterations and benchmarks whatever the call does with its argument. The copy is
            // timed too.
            std::wstring text = envelope;
            if (!manager.parseNotification(text, 2)) state.SkipWithError("an envelope was refused");
        }
        // Taken after the filing loop has ended and declared after the manager, so it is destroyed
        // before the manager it came from.
        NotificationsManager::Access locked = manager.access();
        const std::optional<std::wstring> message = locked.timeline().buildTimelineMessage();
        if (!message) state.SkipWithError("nothing rendered");
        benchmark::DoNotOptimize(message);
    }
    // An item is an envelope, not a font: three iterations over the mixed set count 30,000 items,
    // while the thousand-font set counts one per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(envelopes.size()));
}

// The fragments the manager rendered, as the element names and texts a bare build must write.
using FragmentShape = std::vector<std::pair<std::string, std::string>>;
// Files each envelope in one manager, asks for its fragment by id and records the fragment's
// direct children. The shapes follow the order of the envelopes, which lets the baseline pair them
// by index.
std::vector<FragmentShape> renderedShapes(const std::vector<std::wstring>& envelopes) {
    registerAppsNotificationClasses();
    NotificationsManager manager;
    std::vector<FragmentShape> shapes;
    for (const std::wstring& envelope : envelopes) {
        std::wstring text = envelope;
        std::wstring id;
        XMLParser parser;
        // The envelope is parsed here a second time just to read back its id, the key under which
        // the fragment is then requested.
        if (!manager.parseNotification(text, 2) || !parser.initWithXMLString(envelope) ||
            !parser.stringValueForXQuery(L"/notification/notification-id", id))
            continue;
        std::wstring xml;
        int32_t kind = 0;
        (void)manager.getNotificationXML(id, xml, kind);
        pugi::xml_document fragment;
        const std::string utf8 = StringUtils::toUTF8(xml);
        (void)fragment.load_buffer(utf8.data(), utf8.size());
        FragmentShape shape;
        // Direct children are recorded, not deeper ones: an element that holds nothing but other
        // elements contributes its name with an empty text. Names and texts are copied into
        // strings because pugixml's pointers end with the fragment document.
        for (const pugi::xml_node child : fragment.document_element().children())
            shape.emplace_back(child.name(), child.text().get());
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

// The baseline: each envelope and its payload parsed once by pugixml from the UTF-8 they travel in, and a
// fragment of the same elements and texts built and serialised once.
void bareParseAndSerialise(benchmark::State& state, const std::vector<std::wstring>& envelopes) {
    // Conversion to UTF-8 and the manager run that yields the shapes both happen ahead of the
    // loop, so the baseline is charged for pugixml work and string handling alone.
    std::vector<std::string> utf8;
    for (const std::wstring& envelope : envelopes) utf8.push_back(StringUtils::toUTF8(envelope));
    const std::vector<FragmentShape> shapes = renderedShapes(envelopes);
    for (auto _ : state) {
        std::string timeline;
        for (size_t index = 0; index < utf8.size(); ++index) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_buffer(utf8[index].data(), utf8[index].size()));
            // Reading the text turns the escaped payload back into markup, and the copy is what
            // the second parse below works on.
            const std::string payloadText = document.child("notification").child("payload").text().get();
            pugi::xml_document payload;
            benchmark::DoNotOptimize(payload.load_buffer(payloadText.data(), payloadText.size()));
            pugi::xml_document fragment;
            pugi::xml_node root = fragment.append_child("Notification");
            // With one shape per envelope the index picks the shape rendered from that same
            // envelope. The single-envelope set uses shape 0 throughout.
            for (const auto& [name, text] : shapes[index % shapes.size()])
                root.append_child(name.c_str()).text().set(text.c_str());
            std::ostringstream out;
            fragment.save(out, "", pugi::format_raw);
            // Joining the fragments gives the baseline a counterpart to the one message the
            // manager builds for the whole timeline.
            timeline += out.str();
        }
        benchmark::DoNotOptimize(timeline);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(envelopes.size()));
}

void BM_FileAndRenderTenThousandAppAddOnAndFontEnvelopes(benchmark::State& state) {
    fileAndRender(state, familyEnvelopes());
}
BENCHMARK(BM_FileAndRenderTenThousandAppAddOnAndFontEnvelopes)->Unit(benchmark::kMillisecond);

void BM_BarePugixmlForTheSameEnvelopes(benchmark::State& state) {
    bareParseAndSerialise(state, familyEnvelopes());
}
BENCHMARK(BM_BarePugixmlForTheSameEnvelopes)->Unit(benchmark::kMillisecond);

void BM_FileAndRenderAThousandFontsInTenLocales(benchmark::State& state) {
    // The one-element vector is a temporary that lives until the call returns, so the reference
    // inside stays valid for the whole run, and it is built before timing starts.
    fileAndRender(state, {thousandFontsEnvelope()});
}
BENCHMARK(BM_FileAndRenderAThousandFontsInTenLocales)->Unit(benchmark::kMillisecond);

void BM_BarePugixmlForTheThousandFonts(benchmark::State& state) {
    bareParseAndSerialise(state, {thousandFontsEnvelope()});
}
BENCHMARK(BM_BarePugixmlForTheThousandFonts)->Unit(benchmark::kMillisecond);

// Where the time goes: the envelopes parsed alone, and each family object taking its envelope outside the
// manager (its payload, its texts and its fragment).
void envelopeParseOnly(benchmark::State& state, const std::vector<std::wstring>& envelopes) {
    for (auto _ : state) {
        // The result is dropped at once, so releasing the parsed envelope is timed together with
        // parsing it.
        for (const std::wstring& envelope : envelopes)
            benchmark::DoNotOptimize(NotificationEnvelope::fromText(envelope));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(envelopes.size()));
}

void familyObjectsOnly(benchmark::State& state, const std::vector<std::wstring>& envelopes) {
    registerAppsNotificationClasses();
    // Envelopes are parsed ahead of the loop and kept alive by the shared pointers, which leaves
    // object creation and the objects' own parsing as the measured work.
    std::vector<std::shared_ptr<const NotificationEnvelope>> parsed;
    for (const std::wstring& envelope : envelopes) parsed.push_back(NotificationEnvelope::fromText(envelope));
    for (auto _ : state) {
        for (const auto& envelope : parsed) {
            auto notification = timelineNotificationFactory().create(envelope->type(), envelope->subType());
            // The null test comes first, so a type and sub-type for which the factory gives no
            // object is reported as an error and not dereferenced.
            if (!notification || !notification->parseNotification(*envelope)) state.SkipWithError("refused");
            benchmark::DoNotOptimize(notification);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(envelopes.size()));
}

void BM_EnvelopeParseOnly(benchmark::State& state) {
    envelopeParseOnly(state, familyEnvelopes());
}
BENCHMARK(BM_EnvelopeParseOnly)->Unit(benchmark::kMillisecond);

void BM_FamilyObjectsOnly(benchmark::State& state) {
    familyObjectsOnly(state, familyEnvelopes());
}
BENCHMARK(BM_FamilyObjectsOnly)->Unit(benchmark::kMillisecond);

void BM_ThousandFontsEnvelopeParseOnly(benchmark::State& state) {
    envelopeParseOnly(state, {thousandFontsEnvelope()});
}
BENCHMARK(BM_ThousandFontsEnvelopeParseOnly)->Unit(benchmark::kMillisecond);

void BM_ThousandFontsObjectOnly(benchmark::State& state) {
    familyObjectsOnly(state, {thousandFontsEnvelope()});
}
BENCHMARK(BM_ThousandFontsObjectOnly)->Unit(benchmark::kMillisecond);

}  // namespace
