#pragma once

// A parsed payload walked once, so that a family reads every field of its table from that one walk
// instead of one path query per field. Finds what the DOM's path query finds for the simple paths the
// tables use: "//name/.../name" (an element's text, its descendants' texts included) and
// "//name/.../@attribute" (an attribute's value), the first match in document order; names in a query
// are ASCII. Holds handles into the payload's document; used on one thread, like the document.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/XMLParser.h"

class PayloadIndex {
  public:
    // Walks the parser's document; an uninitialised parser gives an index that finds nothing.
    explicit PayloadIndex(XMLParser& payload);
    // Walks the tree under the document's root element; a null root gives an index that finds nothing.
    explicit PayloadIndex(const XMLElement& root);

    // The text at `query`, one of the two forms above; none when nothing is there.
    [[nodiscard]] std::optional<std::wstring> find(std::wstring_view query) const;

  private:
    // An element or attribute in document order: an element's attributes follow it, before its children.
    struct Entry {
        std::string name;  // an attribute's with "@" in front
        int32_t parent;    // index of the parent element's entry; -1 for the root
        XMLNode node;
    };
    // Whether the entry's ancestors end with the path of element names ("a/b"); true for an empty path.
    [[nodiscard]] bool isBelow(const Entry& entry, std::wstring_view path) const;

    std::vector<Entry> entries_;
};
