/*
 * Loads the panel's texts from the localization extension and fills their placeholders. load first
 * calls fetchAll, which sends the batch and caches the answers, then runs localize for each
 * position; that takes the cached answer or sends a single request. Requests are built and replies
 * parsed through XMLParser, and a failure at either end shows up as an empty text, which load
 * replaces with the default. lock_ guards the texts and the cache but is not held while a request
 * is under way.
 */
#include "engine/LocalizedStrings.h"

#include <bitset>

#include "engine/PanelServices.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kLocalizationExtension[] = L"LocManager_CoreExt";
constexpr wchar_t kLocalizeMessage[] = L"LocalizeData";
constexpr wchar_t kRequestSkeleton[] =
    L"<localize><appletID>LobbyPanel_BL</appletID><appletVersion>1.0</appletVersion></localize>";
constexpr wchar_t kReplyNodes[] = L"//localizedData/data";

std::wstring askExtension(PanelServices& services, const std::wstring& dictionaryPath,
                          const std::vector<std::wstring>& entries) {
    const std::wstring request = buildLocalizeRequest(dictionaryPath, entries);
    // An empty string means the request could not be built, so nothing is sent and the caller sees
    // the same empty reply as for an unanswered request.
    if (request.empty()) {
        return {};
    }
    return services.sendToApplet(kLocalizationExtension, L"1.0", kLocalizeMessage, request, Delivery::Synchronous);
}

struct ReplyNode {
    std::wstring toLocalize;
    std::wstring text;
};

// Each "data" node of a reply with its attribute (empty when absent) and text; none when it does not parse.
std::vector<ReplyNode> replyNodes(const std::wstring& reply) {
    std::vector<ReplyNode> nodes;
    XMLParser parser;
    if (reply.empty() || !parser.initWithXMLString(reply)) {
        return nodes;
    }
    // Starts at 0 so that the loop is skipped if the query sets no count.
    int32_t count = 0;
    const XMLNodeList list = parser.getNodeListForXQuery(kReplyNodes, &count);
    for (int32_t index = 0; index < count; ++index) {
        const XMLElement node = parser.getNodeAtIndexFromNodeList(list, index);
        const XMLStringMap attributes = parser.getAttrsMapOfNode(node);
        const auto attribute = attributes.find(L"toLocalize");
        std::wstring nodeXml;
        std::wstring text;
        // The node is parsed again as a document of its own, so that "/data" addresses exactly
        // this node and not its siblings. If either step fails, the node is still listed, with the
        // text left as it is.
        XMLParser single;
        if (parser.getXMLStringOfNode(node, nodeXml) && single.initWithXMLString(nodeXml)) {
            (void)single.stringValueForXQuery(L"/data", text);
        }
        nodes.push_back({attribute == attributes.end() ? std::wstring() : attribute->second, text});
    }
    return nodes;
}

}  // namespace

LocalizedStrings::LocalizedStrings() {
    texts_.reserve(kLocalizedStringCount);
    // Fills the vector to its full size at once, which lets get and format index it without a
    // bounds check even before load has run.
    for (const LocalizedStringEntry& entry : localizedStringEntries()) {
        texts_.emplace_back(entry.defaultText);
    }
}

bool LocalizedStrings::fetchAll(const std::wstring& dictionaryPath, PanelServices& services) {
    std::vector<std::wstring> batch;
    for (const LocalizedStringId id : localizedStringLookupOrder()) {
        if (isInLocalizationBatch(id)) {
            batch.push_back(localizationEntryText(id));
        }
    }
    const std::vector<ReplyNode> nodes = replyNodes(askExtension(services, dictionaryPath, batch));
    std::lock_guard guard(lock_);
    // Runs for an unusable reply too, so answers from an earlier dictionary never survive;
    // localize then asks for each entry singly.
    cache_.clear();
    for (const ReplyNode& node : nodes) {
        // If an entry occurs twice in the reply, the later node wins.
        cache_[node.toLocalize] = node.text;
    }
    return true;
}

std::wstring LocalizedStrings::localize(const std::wstring& entry, const std::wstring& dictionaryPath,
                                        PanelServices& services) {
    {
        // The lock covers only the cache lookup and is released before the synchronous request
        // below, so readers aren't held up by the extension.
        std::lock_guard guard(lock_);
        if (const auto cached = cache_.find(entry); cached != cache_.end()) {
            return cached->second;
        }
    }
    const std::vector<ReplyNode> nodes = replyNodes(askExtension(services, dictionaryPath, {entry}));
    for (const ReplyNode& node : nodes) {
        if (node.toLocalize == entry) {
            return node.text;
        }
    }
    // With no matching attribute the first node is taken, since only one entry was asked for.
    return nodes.empty() ? std::wstring() : nodes.front().text;
}

bool LocalizedStrings::load(const std::wstring& dictionaryPath, PanelServices& services) {
    (void)fetchAll(dictionaryPath, services);
    for (const LocalizedStringId id : localizedStringLookupOrder()) {
        // Must be called before taking the lock below: localize locks the same non-recursive mutex
        // and would deadlock. A batched entry that got no answer is asked for again here.
        std::wstring text = localize(localizationEntryText(id), dictionaryPath, services);
        if (text.empty()) {
            text = localizedStringEntry(id).defaultText;
        }
        std::lock_guard guard(lock_);
        texts_[static_cast<size_t>(id)] = std::move(text);
        // Raised once per position, even if the text is the same, and inside the lock, so a full
        // load adds 230. Readers in between can see new and old texts side by side.
        version_.fetch_add(1, std::memory_order_release);
    }
    return true;
}

std::wstring LocalizedStrings::get(LocalizedStringId id) const {
    std::lock_guard guard(lock_);
    return texts_[static_cast<size_t>(id)];
}

std::wstring LocalizedStrings::format(LocalizedStringId id, const std::vector<std::wstring>& arguments) const {
    std::lock_guard guard(lock_);
    // Filled under the lock because the text is used in place, not copied.
    return formatPlaceholders(texts_[static_cast<size_t>(id)], arguments);
}

std::wstring LocalizedStrings::format(LocalizedStringId id, std::span<const std::wstring_view> arguments) const {
    std::lock_guard guard(lock_);
    return formatPlaceholders(texts_[static_cast<size_t>(id)], arguments);
}

std::wstring buildLocalizeRequest(const std::wstring& dictionaryPath, const std::vector<std::wstring>& entries) {
    XMLParser parser;
    XMLElement root;
    XMLElement list;
    std::wstring xml;
    if (!parser.initWithXMLString(kRequestSkeleton) || !parser.getRootNode(root) ||
        !parser.addChildToNode(L"path", dictionaryPath, root) ||
        !parser.addChildToNode(L"localizeData", L"", root, list)) {
        return {};
    }
    for (const std::wstring& entry : entries) {
        // One failed entry drops the whole request, so a partial list is never sent.
        if (!parser.addChildToNode(L"data", entry, list)) {
            return {};
        }
    }
    return parser.getXMLString(xml) ? xml : std::wstring();
}

bool replaceFirstOccurrence(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement) {
    if (pattern.empty()) {
        return true;
    }
    const size_t found = text.find(pattern);
    if (found == std::wstring::npos) {
        return false;
    }
    text.replace(found, pattern.size(), replacement);
    return true;
}

namespace {

// Copies the text piecewise: "{1} by {0}{0}" with the arguments A and B gives "B by A{0}", because
// a repeated placeholder stays as it stands. So does one whose argument is missing, or one with
// two digits such as "{10}".
template <typename Arguments>
std::wstring fillPlaceholders(const std::wstring& text, const Arguments& arguments) {
    size_t length = text.size();
    // Each argument is inserted at most once, so this sum is an upper bound and the result never
    // has to grow.
    for (const auto& argument : arguments) length += argument.size();
    std::wstring result;
    result.reserve(length);
    std::bitset<10> filled;  // one per single-digit placeholder
    size_t copied = 0;       // the text before this is in the result
    for (size_t open = text.find(L'{'); open != std::wstring::npos; open = text.find(L'{', open + 1)) {
        if (open + 2 >= text.size() || text[open + 2] != L'}') continue;
        const wchar_t digit = text[open + 1];
        if (digit < L'0' || digit > L'9') continue;
        const auto index = static_cast<size_t>(digit - L'0');
        if (index >= arguments.size() || filled.test(index)) continue;
        filled.set(index);
        result.append(text, copied, open - copied);
        result += arguments[index];
        copied = open + 3;
        // Moves to the closing brace; the loop's own step then searches just behind it.
        open += 2;
    }
    result.append(text, copied);
    return result;
}

}  // namespace

std::wstring formatPlaceholders(const std::wstring& text, const std::vector<std::wstring>& arguments) {
    return fillPlaceholders(text, arguments);
}

std::wstring formatPlaceholders(const std::wstring& text, std::span<const std::wstring_view> arguments) {
    return fillPlaceholders(text, arguments);
}
