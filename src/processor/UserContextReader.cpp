/*
 * Turns the container's XML into user settings and a list of clouds. For settings, each feature
 * entry is looked up by id in a table, and the rule found there writes its own optional field; a
 * field no rule writes stays unset, which tells the caller to keep its value. Clouds are read one
 * by one and incomplete ones are left out. Both readers fill a fresh result and hand it over only
 * once the XML has been parsed.
 */
#include "processor/UserContextReader.h"

#include "utils/LogSink.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyAppBLMessageProcessor";
constexpr wchar_t kEnabled[] = L"ENABLED";

// One feature entry as read: its state (empty when absent) and its `data` child, when it has one.
struct FeatureEntry {
    std::wstring state;
    std::optional<std::wstring> data;

    // The match is exact, so an absent state or "enabled" in lower case counts as not enabled.
    [[nodiscard]] bool enabled() const { return state == kEnabled; }
    [[nodiscard]] bool enabledWithData() const { return enabled() && data.has_value(); }
};

using FeatureRule = void (*)(const FeatureEntry&, UserContextSettings&);

std::wstring withoutTrailingSpaces(std::wstring text) {
    // Only spaces are removed, not tabs or line ends, and a text of spaces alone becomes empty.
    while (!text.empty() && text.back() == L' ')
        text.pop_back();
    return text;
}

// A server address is taken only when it is https; an empty or other one keeps the address in use.
void takeServerAddress(const FeatureEntry& entry, const wchar_t* logFormat, std::optional<std::wstring>& target) {
    if (!entry.enabledWithData())
        return;
    orra::logPanel(LogLevel::Debug, kComponent, logFormat, *entry.data);
    std::wstring address = withoutTrailingSpaces(*entry.data);
    // The target is otherwise left unset, and storeIfNamed then leaves the address in the context
    // alone. The spaces had to go first, since they would be stored as part of the address.
    if (isHttpsAddress(address))
        target = std::move(address);
}

void allowList(const FeatureEntry& entry, UserContextSettings& settings) {
    if (!entry.enabledWithData())
        return;
    std::vector<std::wstring> pieces;
    (void)StringUtils::split(pieces, StringUtils::trim(*entry.data, L" \t\r\n"), L"{|}");
    // Two separators in a row, or one at an end, give an empty piece, which is dropped:
    // "a{|}{|}b{|}" adds "a" and "b". Pieces are appended, so several entries with this id add up.
    for (std::wstring& piece : pieces) {
        if (!piece.empty())
            settings.allowedUrlPatterns.push_back(std::move(piece));
    }
}

void assetServer(const FeatureEntry& entry, UserContextSettings& settings) {
    takeServerAddress(entry, L"Got R7K server url : %s", settings.assetServiceUrl);
}

void webServer(const FeatureEntry& entry, UserContextSettings& settings) {
    takeServerAddress(entry, L"Got SL server url : %s", settings.webServiceUrl);
}

void designLibrary(const FeatureEntry& entry, UserContextSettings& settings) {
    // On unless the state is exactly "false": an entry with no state, or even "DISABLED", turns it
    // on. The files panel below follows the same rule, while the other switches need "ENABLED".
    settings.bazaroDesignLibrary = entry.state != L"false";
}

void filesPanel(const FeatureEntry& entry, UserContextSettings& settings) {
    settings.filesPanelEnabled = entry.state != L"false";
}

void slePrivate(const FeatureEntry& entry, UserContextSettings& settings) {
    // The field is set in both cases, so an entry that is not enabled turns the setting off,
    // whereas a missing entry leaves it as it was.
    settings.slePrivate = entry.enabled();
}

void badging(const FeatureEntry& entry, UserContextSettings& settings) {
    orra::logPanel(LogLevel::Debug, kComponent,
                   entry.enabled() ? L"LobbyPanel Badging feature is on" : L"LobbyPanel Badging feature is off");
    settings.lobbyPanelBadging = entry.enabled();
}

void contrast(const FeatureEntry& entry, UserContextSettings& settings) {
    settings.notificationContrast = entry.enabled();
}

void keepStateForBadging(const FeatureEntry& entry, UserContextSettings& settings) {
    settings.keepNotificationStateForSLBadging = entry.enabled();
}

void pinned(const FeatureEntry& entry, UserContextSettings& settings) {
    settings.pinnedNotificationsFeature = entry.enabled();
    // The collapsed value is taken only along with an enabled feature. Switching the feature off
    // leaves the field unset, so the user's last value survives.
    if (entry.enabled() && entry.data)
        settings.pinnedCollapsedValue = *entry.data;
}

void activeNotifications(const FeatureEntry& entry, UserContextSettings& settings) {
    if (!entry.enabled()) {
        // "NA" is stored as a real value and so replaces an earlier duration. An enabled entry
        // whose data is missing or unreadable leaves the field unset, and the earlier duration
        // stays.
        settings.activityDuration = L"NA";
        return;
    }
    XMLParser data;
    if (entry.data && data.initWithXMLString(*entry.data)) {
        std::wstring duration;
        (void)data.stringValueForXQuery(L"//activityDuration", duration);
        // The query's result is not tested, so data without the element can store the empty
        // starting text.
        settings.activityDuration = duration;
    }
}

struct FeatureRow {
    const wchar_t* id;
    FeatureRule rule;
};

// The ids are compared whole and with case. A new feature needs a rule above and a row here;
// without the row its entry is skipped silently.
constexpr FeatureRow kFeatures[] = {
    {L"com.quillon.orra.qsl.v1.collaboration.whitelisted.urls", allowList},
    {L"com.quillon.orra.qsl.v1.r7k.assets.server", assetServer},
    {L"com.quillon.orra.qsl.v1.sl.server.url", webServer},
    {L"com.quillon.orra.qsl.v1.bazaro.designLibrary", designLibrary},
    {L"com.quillon.orra.qsl.v1.filesPanelEnabled", filesPanel},
    {L"com.quillon.orra.qsl.v1.slePrivate", slePrivate},
    {L"com.quillon.orra.qsl.v1.lobbyPanelBadging", badging},
    {L"com.quillon.orra.qsl.v1.notificationContrast", contrast},
    {L"com.quillon.orra.qsl.v1.keepNotificationStateForSLBadging", keepStateForBadging},
    {L"com.quillon.orra.qsl.v1.pinnedNotificationsFeature", pinned},
    {L"com.quillon.orra.qsl.v1.activeNotifications", activeNotifications},
};

[[nodiscard]] FeatureRule ruleFor(const std::wstring& id) {
    for (const FeatureRow& row : kFeatures) {
        if (id == row.id)
            return row.rule;
    }
    // Null marks an id that no row knows; readFeatureEntry passes over such an entry without
    // failing the report.
    return nullptr;
}

// Calls `visit` with each node that the query matches, in document order.
template <typename Visit>
void forEachNode(XMLParser& parser, const wchar_t* query, Visit visit) {
    // Starts at zero, so nothing is visited if the query does not set it.
    int32_t count = 0;
    const XMLNodeList nodes = parser.getNodeListForXQuery(query, &count);
    for (int32_t index = 0; index < count; ++index)
        visit(parser.getNodeAtIndexFromNodeList(nodes, index));
}

void readFeatureEntry(XMLParser& parser, const XMLElement& node, UserContextSettings& settings) {
    const XMLStringMap attributes = parser.getAttrsMapOfNode(node);
    const auto id = attributes.find(L"id");
    const FeatureRule rule = id == attributes.end() ? nullptr : ruleFor(id->second);
    if (!rule)
        return;
    FeatureEntry entry;
    // A missing state stays empty and the rule still runs. That matters for the two rules that
    // treat anything but "false" as on.
    if (const auto state = attributes.find(L"state"); state != attributes.end())
        entry.state = state->second;
    const XMLStringMap children = parser.getMapFromNode(node);
    if (const auto data = children.find(L"data"); data != children.end())
        entry.data = data->second;
    // The rules share one settings object and run in document order, so of two entries with the
    // same id the later one wins in the fields it sets.
    rule(entry, settings);
}

void readCloud(XMLParser& parser, const XMLElement& node, CloudList& clouds) {
    std::wstring cloudXml;
    XMLParser cloud;
    // The cloud is parsed again as a document of its own, because a query such as `//id` searches
    // from the root and in the whole list would find other clouds' ids as well.
    if (!parser.getXMLStringOfNode(node, cloudXml) || !cloud.initWithXMLString(cloudXml))
        return;
    std::wstring id;
    CloudRecord info;
    // All six values must be found. A cloud that lacks one is left out, and the rest of the list
    // is still read.
    if (cloud.stringValueForXQuery(L"//id", id) &&
        cloud.stringValueForXQuery(L"//assetStorageUri", info.assetStorageUri) &&
        cloud.stringValueForXQuery(L"//fileViewUri", info.fileViewUri) &&
        cloud.stringValueForXQuery(L"//name", info.name) &&
        cloud.stringValueForXQuery(L"//jumpTargetClientId", info.jumpTargetClientId) &&
        cloud.stringValueForXQuery(L"//jumpTargetScope", info.jumpTargetScope)) {
        // A second cloud with the same id replaces the first.
        clouds[id] = std::move(info);
    }
}

}  // namespace

bool readUserContext(const std::wstring& xml, UserContextSettings& settings) {
    XMLParser parser;
    if (!parser.initWithXMLString(xml))
        return false;
    // Starting from an empty object keeps values already in the caller's settings from mixing with
    // this report. If the parse fails, the caller's object is untouched.
    UserContextSettings read;
    forEachNode(parser, L"//feature-response/feature-entry",
                [&](const XMLElement& node) { readFeatureEntry(parser, node, read); });
    settings = std::move(read);
    return true;
}

bool readCloudList(const std::wstring& xml, CloudList& clouds) {
    XMLParser parser;
    if (!parser.initWithXMLString(xml))
        return false;
    CloudList read;
    forEachNode(parser, L"//clouds/cloud", [&](const XMLElement& node) { readCloud(parser, node, read); });
    // Incomplete clouds do not make the result false, so a list in which none is complete succeeds
    // and hands over an empty one.
    clouds = std::move(read);
    return true;
}

bool isHttpsAddress(const std::wstring& address) {
    constexpr std::wstring_view scheme = L"https://";
    if (address.size() <= scheme.size() || StringUtils::toLowerCase(address.substr(0, scheme.size())) != scheme)
        return false;
    // The length test above guarantees that this index exists. A separator at this place would
    // mean that the host name is empty, as with a third slash.
    const wchar_t first = address[scheme.size()];
    return first != L'/' && first != L'\\' && first != L'?' && first != L'#' && first != L':' && first != L'@';
}
