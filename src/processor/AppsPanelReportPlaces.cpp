#include "processor/AppsPanelReportPlaces.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "utils/StringUtils.h"

namespace {

// An element the walk is inside, with its name.
struct OpenElement {
    XMLNode node;
    std::string name;
};

// Whether the names of the open elements, from the root down, end with `path`.
template <size_t Length>
bool endsWith(const std::vector<OpenElement>& open, const std::array<std::string_view, Length>& path) {
    if (open.size() < Length) return false;
    const size_t first = open.size() - Length;
    for (size_t step = Length; step-- > 0;) {
        if (open[first + step].name != path[step]) return false;
    }
    return true;
}

constexpr std::array<std::string_view, 2> kPropertyID{"propertyChange", "propertyID"};
constexpr std::array<std::string_view, 3> kObject{"productsInfo", "objects", "object"};
constexpr std::array<std::string_view, 3> kUpdateProducts{"productsInfo", "actionDetails", "UpdateProducts"};

}  // namespace

AppsPanelReportPlaces findAppsPanelReportPlaces(XMLParser& document) {
    AppsPanelReportPlaces places;
    XMLElement root;
    if (!document.getRootNode(root) || !root) return places;
    // Depth first in document order without recursion, so that a deeply nested message costs no stack.
    std::vector<OpenElement> open;  // from the root down to `node`
    open.reserve(8);                // a report's depth
    XMLNode node = root;
    for (;;) {
        if (node.type() == platform::DomNodeType::Element) {
            open.push_back({node, node.name()});
            if (!places.propertyID && endsWith(open, kPropertyID)) places.propertyID = node;
            if (endsWith(open, kObject)) places.objects.push_back(node);
            if (endsWith(open, kUpdateProducts)) places.updatesProducts = true;
            if (XMLNode child = node.firstChild()) {
                node = std::move(child);
                continue;
            }
            open.pop_back();
        }
        // On to the node after this one's subtree, out of the elements it ends; the root's siblings are
        // not walked.
        for (;;) {
            if (open.empty()) return places;
            if (XMLNode next = node.nextSibling()) {
                node = std::move(next);
                break;
            }
            node = std::move(open.back().node);
            open.pop_back();
        }
    }
}

ChildElementTexts::ChildElementTexts(const XMLNode& element) {
    element.forEachChildElement([this](std::string_view name, std::string_view text) {
        if (text.empty()) return;
        const auto named = [name](const auto& entry) { return entry.first == name; };
        if (std::find_if(texts_.begin(), texts_.end(), named) == texts_.end()) texts_.emplace_back(name, text);
    });
}

std::optional<std::wstring> ChildElementTexts::find(std::string_view name) const {
    for (const auto& [childName, text] : texts_) {
        if (childName == name) return StringUtils::fromUTF8(text);
    }
    return std::nullopt;
}

XMLStringMap ChildElementTexts::toMap() const {
    XMLStringMap map;
    for (const auto& [name, text] : texts_) map.emplace(StringUtils::fromUTF8(name), StringUtils::fromUTF8(text));
    return map;
}
