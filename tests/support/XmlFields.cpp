#include "support/XmlFields.h"

#include <pugixml.hpp>

#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace testing_support {
namespace {

XmlPairs attributesOf(const pugi::xml_node& element) {
    XmlPairs attributes;
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        attributes.emplace_back(attribute.name(), attribute.value());
    }
    return attributes;
}

ParsedElement describe(const pugi::xml_node& element) {
    ParsedElement parsed;
    parsed.parsed = static_cast<bool>(element);
    parsed.name = element.name();
    parsed.attributes = attributesOf(element);
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        parsed.children.emplace_back(child.name(), child.text().get());
        parsed.childAttributes.push_back(attributesOf(child));
    }
    return parsed;
}

pugi::xml_node rootOf(pugi::xml_document& document, const std::wstring& xml) {
    const std::string utf8 = StringUtils::toUTF8(xml);
    if (!document.load_buffer(utf8.data(), utf8.size()))
        return {};
    return document.document_element();
}

}  // namespace

ParsedElement parseRoot(const std::wstring& xml) {
    pugi::xml_document document;
    return describe(rootOf(document, xml));
}

ParsedElement parseChild(const std::wstring& xml, const std::string& childName) {
    pugi::xml_document document;
    return describe(rootOf(document, xml).child(childName.c_str()));
}

std::vector<std::wstring> textsOf(const std::wstring& xml, const std::wstring& query) {
    XMLParser parser;
    std::vector<std::wstring> texts;
    int32_t count = 0;
    if (!parser.initWithXMLString(xml))
        return texts;
    const XMLNodeList nodes = parser.getNodeListForXQuery(query, &count);
    for (int32_t index = 0; index < count; ++index)
        texts.push_back(StringUtils::fromUTF8(nodes.item(index).text()));
    return texts;
}

std::wstring textOf(const std::wstring& xml, const std::wstring& query) {
    std::vector<std::wstring> texts = textsOf(xml, query);
    return texts.empty() ? std::wstring() : texts.front();
}

}  // namespace testing_support
