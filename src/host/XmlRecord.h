#pragma once

// The one serialiser of the request records: a record describes itself as an element tree (one child element
// per field, in order) and this writes it with XMLParser, starting from the empty root "<name/>". Stateless;
// any thread may call it.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct XmlElementSpec {
    using Attributes = std::vector<std::pair<std::wstring, std::wstring>>;

    XmlElementSpec(std::wstring elementName, std::wstring elementText = {}, Attributes elementAttributes = {},
                   std::vector<XmlElementSpec> elementChildren = {})
        : name(std::move(elementName)),
          text(std::move(elementText)),
          attributes(std::move(elementAttributes)),
          children(std::move(elementChildren)) {}

    std::wstring name;
    std::wstring text;
    Attributes attributes;
    std::vector<XmlElementSpec> children;
};

// False when the parser cannot be made or an element cannot be added; `xml` is then left as it was.
[[nodiscard]] bool writeXmlRecord(const XmlElementSpec& root, std::wstring& xml);
// The document text, or an empty text when it cannot be built.
[[nodiscard]] std::wstring xmlRecordText(const XmlElementSpec& root);

// A record's XML as a request payload: a record that cannot be written goes out as an empty payload.
template <typename Record>
[[nodiscard]] std::wstring recordPayload(const Record& record) {
    std::wstring xml;
    if (!record.toXml(xml))
        xml.clear();
    return xml;
}

// "true" or "false".
[[nodiscard]] const wchar_t* booleanText(bool value);

// The text of a coded value, from a table of (value, text) rows; `otherwise` for a value not in it.
struct CodedText {
    int32_t value;
    const wchar_t* text;
};
[[nodiscard]] const wchar_t* codedText(int32_t value, std::initializer_list<CodedText> table,
                                       const wchar_t* otherwise);
