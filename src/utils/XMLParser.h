#pragma once

// How the system reads and builds XML from its wide texts (the families that hold a payload's UTF-8 load
// it into the DOM underneath directly, sparing the conversion). A parser is a short-lived object of one
// thread, one per document. Queries are path queries whose bracketed positions count from 0 ("//objects/object[0]" is the
// first object). Node handles stay valid while they are held, also after their node was deleted or the
// parser loaded another document; a document goes with the parser and the last handle into it.
// Every operation reports failure through its result; nothing throws.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DomDocument.h"

namespace orra {
class AbstractLogger;
}

using XMLNode = platform::DomNode;
using XMLElement = platform::DomElement;
using XMLNodeList = platform::DomNodeList;
using XMLStringMap = std::map<std::wstring, std::wstring>;

class XMLParser {
  public:
    XMLParser();
    ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Log lines go to this logger before any other sink; null restores the utility sink.
    void setLogger(orra::AbstractLogger* logger) { logger_ = logger; }

    [[nodiscard]] bool initWithXMLString(const std::wstring& xml);
    [[nodiscard]] bool initWithXMLPath(const std::wstring& path);

    [[nodiscard]] bool nodeExistsXQuery(const std::wstring& query);
    [[nodiscard]] bool stringValueForXQuery(const std::wstring& query, std::wstring& value);
    [[nodiscard]] bool stringValueForXQueryUTF8(const std::wstring& query, std::string& value);
    [[nodiscard]] XMLElement getNodeForXQuery(const std::wstring& query);
    [[nodiscard]] XMLNodeList getNodeListForXQuery(const std::wstring& query, int32_t* count = nullptr);
    [[nodiscard]] XMLElement getNodeAtIndexFromNodeList(const XMLNodeList& list, int32_t index);

    [[nodiscard]] XMLStringMap getAttrsMapOfNode(const XMLNode& node);
    [[nodiscard]] XMLStringMap getMapFromNode(const XMLNode& node);
    [[nodiscard]] XMLStringMap getMapOfNode(const XMLNode& node);
    [[nodiscard]] XMLNodeList getChildNodeList(const XMLNode& node, int32_t* count);
    [[nodiscard]] bool getRootNode(XMLElement& root);

    bool addChildToNode(const XMLNode& newNode, const XMLNode& parent);
    bool addChildToNode(const std::wstring& name, const std::wstring& text, const XMLNode& parent,
                        XMLElement& added);
    bool addChildToNode(const std::wstring& name, const std::wstring& text, const XMLNode& parent);
    bool deleteNode(const XMLNode& node);
    bool addAttributeToNode(const XMLElement& element, const std::wstring& name, const std::wstring& value);

    [[nodiscard]] bool getXMLStringOfNode(const XMLNode& node, std::wstring& xml);
    [[nodiscard]] bool getNodeXMLString(const XMLNode& node, std::wstring& xml);
    [[nodiscard]] bool getXMLString(std::wstring& xml);

  private:
    [[nodiscard]] bool adopt(std::unique_ptr<platform::DomDocument> document, bool loaded);
    [[nodiscard]] bool hasNodeAndDocument(const XMLNode& node, std::wstring_view nullNodeLine,
                                          std::wstring_view operation);
    [[nodiscard]] bool serialise(const XMLNode& node, std::wstring_view operation, std::wstring& xml);
    bool appendNewElement(const std::wstring& name, const std::wstring& text, const XMLNode& parent,
                          XMLElement* added, std::wstring_view exceptionFormat);

    orra::AbstractLogger* logger_ = nullptr;
    std::unique_ptr<platform::DomDocument> document_;
};
