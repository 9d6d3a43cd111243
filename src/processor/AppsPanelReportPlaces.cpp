#include "processor/AppsPanelReportPlaces.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "utils/StringUtils.h"

namespace {

// Whether the names of the open elements, from the root down, end with `path`.
template <size_t Length>
bool endsWith(std::span<const std::string_view> open, const std::array<std::string_view, Length>& path) {
    return open.size() >= Length && std::equal(path.begin(), path.end(), open.end() - Length);
}

constexpr std::array<std::string_view, 2> kPropertyID{"propertyChange", "propertyID"};
constexpr std::array<std::string_view, 3> kObject{"productsInfo", "objects", "object"};
constexpr std::array<std::string_view, 3> kUpdateProducts{"productsInfo", "actionDetails", "UpdateProducts"};

}  // namespace

AppsPanelReportPlaces findAppsPanelReportPlaces(XMLParser& document) {
    AppsPanelReportPlaces places;
    XMLElement root;
    if (!document.getRootNode(root) || !root) return places;
    root.forEachElement([&places](const platform::DomWalkStep& step) {
        const std::span<const std::string_view> open = step.path();
        if (!places.propertyID && endsWith(open, kPropertyID)) places.propertyID = step.node();
        if (endsWith(open, kObject)) places.objects.push_back(step.node());
        if (endsWith(open, kUpdateProducts)) places.updatesProducts = true;
    });
    return places;
}

ChildElementTexts::ChildElementTexts(const XMLNode& element) {
    texts_.reserve(8);  // a report object's fields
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
