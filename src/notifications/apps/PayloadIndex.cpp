#include "notifications/apps/PayloadIndex.h"

#include "utils/StringUtils.h"

namespace {

// `node` or its first following sibling that is an element; null when there is none.
XMLNode elementFrom(XMLNode node) {
    while (node && node.type() != platform::DomNodeType::Element) node = node.nextSibling();
    return node;
}

// A name from the document (UTF-8) against a step of a query, whose names are ASCII.
bool isNamed(std::string_view name, std::wstring_view step) {
    if (name.size() != step.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (static_cast<wchar_t>(static_cast<unsigned char>(name[i])) != step[i] || step[i] >= 0x80)
            return false;
    }
    return true;
}

XMLElement rootOf(XMLParser& payload) {
    XMLElement root;
    return payload.getRootNode(root) ? root : XMLElement();
}

}  // namespace

PayloadIndex::PayloadIndex(XMLParser& payload) : PayloadIndex(rootOf(payload)) {}

PayloadIndex::PayloadIndex(const XMLElement& root) {
    if (!root) return;
    entries_.reserve(16);  // a payload of the tables' size
    // Depth first without recursion, so that a deeply nested payload costs no stack.
    XMLNode node = root;
    int32_t parent = -1;
    while (node) {
        const auto index = static_cast<int32_t>(entries_.size());
        entries_.push_back({node.name(), parent, node});
        const XMLNodeList attributes = node.attributes();
        for (int32_t position = 0; position < attributes.length(); ++position) {
            const XMLNode attribute = attributes.item(position);
            std::string name = "@";
            name += attribute.name();
            entries_.push_back({std::move(name), index, attribute});
        }
        if (XMLNode child = elementFrom(node.firstChild())) {
            parent = index;
            node = child;
            continue;
        }
        // Up to the nearest element below the root with a next sibling; the root's siblings are not walked.
        node = {};
        for (int32_t done = index; done > 0 && !node; done = entries_[done].parent) {
            node = elementFrom(entries_[done].node.nextSibling());
            parent = entries_[done].parent;
        }
    }
}

std::optional<std::wstring> PayloadIndex::find(std::wstring_view query) const {
    constexpr std::wstring_view kAnywhere = L"//";
    if (!query.starts_with(kAnywhere)) return std::nullopt;
    const std::wstring_view path = query.substr(kAnywhere.size());
    const size_t slash = path.rfind(L'/');
    const std::wstring_view last = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    const std::wstring_view above =
        slash == std::wstring_view::npos ? std::wstring_view() : path.substr(0, slash);
    for (const Entry& entry : entries_) {
        if (isNamed(entry.name, last) && isBelow(entry, above))
            return StringUtils::fromUTF8(entry.node.text());
    }
    return std::nullopt;
}

bool PayloadIndex::isBelow(const Entry& entry, std::wstring_view path) const {
    for (const Entry* current = &entry; !path.empty();) {
        if (current->parent < 0) return false;
        current = &entries_[current->parent];
        const size_t slash = path.rfind(L'/');
        if (!isNamed(current->name, slash == std::wstring_view::npos ? path : path.substr(slash + 1)))
            return false;
        path = path.substr(0, slash == std::wstring_view::npos ? 0 : slash);
    }
    return true;
}
