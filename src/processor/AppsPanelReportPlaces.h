#pragma once

// The few places of an Apps panel message that the processor reads, found in one walk of its parsed
// document instead of one path query each. Each answers exactly as its "//" path query does, anywhere in
// the document and in document order:
//   propertyID       "//propertyChange/propertyID", the first
//   objects          "//productsInfo/objects/object", all
//   updatesProducts  "//productsInfo/actionDetails/UpdateProducts", whether any
// Holds handles into the document; used on the document's thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/XMLParser.h"

struct AppsPanelReportPlaces {
    XMLNode propertyID;  // null when there is none
    std::vector<XMLNode> objects;
    bool updatesProducts = false;
};

// The places in the parser's document; none in an uninitialised parser.
[[nodiscard]] AppsPanelReportPlaces findAppsPanelReportPlaces(XMLParser& document);

// An element's child elements as getMapFromNode maps them (a name's first non-empty text), read in one
// pass and kept as the document has them, so that only the texts looked up are converted. Its other
// children, which no report field is named like, are left out.
class ChildElementTexts {
  public:
    explicit ChildElementTexts(const XMLNode& element);

    // The text of the child element of that name; none when it has none.
    [[nodiscard]] std::optional<std::wstring> find(std::string_view name) const;
    [[nodiscard]] XMLStringMap toMap() const;

  private:
    std::vector<std::pair<std::string, std::string>> texts_;  // UTF-8, in document order, names distinct
};
