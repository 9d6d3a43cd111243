#pragma once

// A parsed payload walked once, so that a family reads every field of its table from that one walk
// instead of one path query per field. Finds what the DOM's path query finds for the simple paths the
// tables use: "//name/.../name" (an element's text, its descendants' texts included) and
// "//name/.../@attribute" (an attribute's value), the first match in document order; queries are UTF-8,
// like the document's names. Holds a handle into the payload's document and views of its texts, so the
// document must not change while the index is used; used on one thread, like the document.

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
    [[nodiscard]] std::optional<std::wstring> find(std::string_view query) const;

  private:
    // Whether the item at `position` has ancestors ending with the path of element names ("a/b"); true
    // for an empty path.
    [[nodiscard]] bool isBelow(int32_t position, std::string_view path) const;
    // An element's text with its descendants', or an attribute's value.
    [[nodiscard]] std::wstring textAt(size_t position) const;

    XMLElement root_;  // keeps the document, which the items' views point into
    std::vector<platform::DomTreeItem> items_;
};
