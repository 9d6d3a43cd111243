#pragma once

// Reads an XML text the way a receiver would, so tests compare payloads as parsed XML rather than as text:
// the root's name and attributes, and its child elements' names and texts in document order.

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using XmlPairs = std::vector<std::pair<std::string, std::string>>;

struct ParsedElement {
    bool parsed = false;
    std::string name;
    XmlPairs attributes;
    XmlPairs children;                      // (name, text) of each child element, in order
    std::vector<XmlPairs> childAttributes;  // the attributes of each child element, in the same order
};

// The document's root element; `parsed` is false when the text is not XML.
[[nodiscard]] ParsedElement parseRoot(const std::wstring& xml);
// The child element `childName` of the root, parsed the same way.
[[nodiscard]] ParsedElement parseChild(const std::wstring& xml, const std::string& childName);

// The texts of the nodes that a query of the system's XMLParser selects (positions count from 0), in
// document order; none when the text is not XML. textOf is the first of them, or empty.
[[nodiscard]] std::vector<std::wstring> textsOf(const std::wstring& xml, const std::wstring& query);
[[nodiscard]] std::wstring textOf(const std::wstring& xml, const std::wstring& query);

}  // namespace testing_support
