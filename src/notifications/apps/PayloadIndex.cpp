/*
 * Answers path queries from a flat list of the payload's nodes, taken once in the constructor.
 * find scans the list for the name and type of the last step, isBelow checks the steps above it by
 * following parent positions, and textAt collects the text of the match. The list is in document
 * order, so the first node that passes is the first match in the document.
 */
#include "notifications/apps/PayloadIndex.h"

#include "utils/StringUtils.h"

namespace {

using platform::DomNodeType;
using platform::DomTreeItem;

bool isText(const DomTreeItem& item) {
    return item.type == DomNodeType::Text || item.type == DomNodeType::CData;
}

XMLElement rootOf(XMLParser& payload) {
    XMLElement root;
    return payload.getRootNode(root) ? root : XMLElement();
}

}  // namespace

PayloadIndex::PayloadIndex(XMLParser& payload) : PayloadIndex(rootOf(payload)) {}

PayloadIndex::PayloadIndex(const XMLElement& root) : root_(root), items_(root.subtreeItems()) {}

std::optional<std::wstring> PayloadIndex::find(std::string_view query) const {
    constexpr std::string_view kAnywhere = "//";
    if (!query.starts_with(kAnywhere)) return std::nullopt;
    const std::string_view path = query.substr(kAnywhere.size());
    // "//fontsInfo/font/@id" splits into the last step "@id", sought as an attribute named "id",
    // and "fontsInfo/font" above it.
    const size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::string_view above =
        slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    const bool attribute = last.starts_with('@');
    if (attribute) last.remove_prefix(1);
    const DomNodeType wanted = attribute ? DomNodeType::Attribute : DomNodeType::Element;
    for (size_t position = 0; position < items_.size(); ++position) {
        const DomTreeItem& item = items_[position];
        if (item.type != wanted || item.name != last) continue;
        // A node with the right name under the wrong ancestors doesn't end the search; a later one
        // may still fit.
        if (isBelow(static_cast<int32_t>(position), above)) return textAt(position);
    }
    return std::nullopt;
}

bool PayloadIndex::isBelow(int32_t position, std::string_view path) const {
    // Compares from the right: for "a/b" the parent must be "b" and its parent "a", with no level
    // skipped. What lies above "a" doesn't matter. Running out of parents, a negative position, is
    // a mismatch.
    for (int32_t current = position; !path.empty();) {
        current = items_[static_cast<size_t>(current)].parent;
        if (current < 0) return false;
        const size_t slash = path.rfind('/');
        const std::string_view step = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (items_[static_cast<size_t>(current)].name != step) return false;
        path = path.substr(0, slash == std::string_view::npos ? 0 : slash);
    }
    return true;
}

std::wstring PayloadIndex::textAt(size_t position) const {
    const DomTreeItem& item = items_[position];
    if (item.type == DomNodeType::Attribute) return StringUtils::fromUTF8(item.value);
    // The items below an element follow it and name a parent at or after it; the common element holds
    // a single text, which converts where it lies.
    const auto element = static_cast<int32_t>(position);
    std::string_view single;
    std::string joined;
    size_t texts = 0;
    // The first item whose parent lies before the element ends its subtree: for an element at 3, a
    // following sibling whose parent is 1 stops the loop.
    for (size_t below = position + 1; below < items_.size() && items_[below].parent >= element; ++below) {
        if (!isText(items_[below])) continue;
        if (texts++ == 0) {
            single = items_[below].value;
            continue;
        }
        // The second text starts the joined copy with the first: "a", "b", "c" become "ab" here
        // and "abc" on the next round. With no text at all the result is empty, yet still counts
        // as found.
        if (texts == 2) joined = single;
        joined += items_[below].value;
    }
    return StringUtils::fromUTF8(texts > 1 ? std::string_view(joined) : single);
}
