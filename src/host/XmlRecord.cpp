#include "host/XmlRecord.h"

#include "utils/XMLParser.h"

namespace {

bool addAttributes(XMLParser& parser, const XMLElement& element, const XmlElementSpec& spec) {
    for (const auto& [name, value] : spec.attributes) {
        if (!parser.addAttributeToNode(element, name, value))
            return false;
    }
    return true;
}

bool addChildren(XMLParser& parser, const XMLElement& parent, const XmlElementSpec& spec) {
    for (const XmlElementSpec& child : spec.children) {
        XMLElement added;
        if (!parser.addChildToNode(child.name, child.text, parent, added))
            return false;
        if (!addAttributes(parser, added, child) || !addChildren(parser, added, child))
            return false;
    }
    return true;
}

}  // namespace

bool writeXmlRecord(const XmlElementSpec& root, std::wstring& xml) {
    XMLParser parser;
    XMLElement rootElement;
    if (!parser.initWithXMLString(L"<" + root.name + L"/>") || !parser.getRootNode(rootElement)) {
        return false;
    }
    if (!addAttributes(parser, rootElement, root) || !addChildren(parser, rootElement, root)) {
        return false;
    }
    return parser.getXMLString(xml);
}

std::wstring xmlRecordText(const XmlElementSpec& root) {
    std::wstring xml;
    if (!writeXmlRecord(root, xml))
        xml.clear();
    return xml;
}

const wchar_t* booleanText(bool value) {
    return value ? L"true" : L"false";
}

const wchar_t* codedText(int32_t value, std::initializer_list<CodedText> table, const wchar_t* otherwise) {
    for (const CodedText& row : table) {
        if (row.value == value)
            return row.text;
    }
    return otherwise;
}
