#pragma once

// The few places of an Apps panel message that the processor reads, found in one walk of its parsed
// document instead of one path query each. Each answers exactly as its "//" path query does, anywhere in
// the document and in document order:
//   propertyID       "//propertyChange/propertyID", the first
//   objects          "//productsInfo/objects/object", all
//   updatesProducts  "//productsInfo/actionDetails/UpdateProducts", whether any
// Holds handles into the document; used on the document's thread.

#include <vector>

#include "utils/XMLParser.h"

struct AppsPanelReportPlaces {
    XMLNode propertyID;  // null when there is none
    std::vector<XMLNode> objects;
    bool updatesProducts = false;
};

// The places in the parser's document; none in an uninitialised parser.
[[nodiscard]] AppsPanelReportPlaces findAppsPanelReportPlaces(XMLParser& document);

// The element's child elements as getMapFromNode maps them (a name's first non-empty text), read in one
// pass; the texts of its other children, which no report field is named like, are left out.
[[nodiscard]] XMLStringMap childElementTexts(const XMLNode& element);
