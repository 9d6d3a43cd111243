#include "utils/XMLParser.h"

#include <cerrno>
#include <filesystem>
#include <new>

#include "utils/FileUtils.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

using orra::LogLevel;
using platform::DomError;

namespace {

constexpr std::wstring_view kComponent = L"XMLParser";

template <typename... Args>
void log(orra::AbstractLogger* logger, LogLevel level, std::wstring_view format, const Args&... args) {
    orra::logUtility(logger, level, kComponent, format, args...);
}

void logNotInitialized(orra::AbstractLogger* logger, std::wstring_view operation) {
    log(logger, LogLevel::Debug, L"%s ... XMLParser not Initialized ...", operation);
}

void logDomError(orra::AbstractLogger* logger, LogLevel level, std::wstring_view operation, DomError error) {
    log(logger, level, L"Caught exception in ... %s. com error:%x  system error:%d", operation,
        static_cast<uint32_t>(error), errno);
}

void logException(orra::AbstractLogger* logger, std::wstring_view operation) {
    log(logger, LogLevel::Warn, L"Caught exception in ... %s. error:%d", operation, errno);
}

// A key already present keeps its first value; an empty text adds nothing.
void insertNamedText(XMLStringMap& map, const XMLNode& node) {
    std::wstring text = StringUtils::fromUTF8(node.text());
    if (!text.empty())
        map.emplace(StringUtils::fromUTF8(node.name()), std::move(text));
}

std::unique_ptr<platform::DomDocument> createDocument(orra::AbstractLogger* logger) {
    try {
        return std::make_unique<platform::DomDocument>();
    } catch (const std::bad_alloc&) {
        log(logger, LogLevel::Warn, L"Failed in MSXML create instance error:%d", errno);
        return nullptr;
    }
}

}  // namespace

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() = default;

bool XMLParser::adopt(std::unique_ptr<platform::DomDocument> document, bool loaded) {
    if (!loaded)
        return false;
    document_ = std::move(document);
    return true;
}

bool XMLParser::initWithXMLString(const std::wstring& xml) {
    std::unique_ptr<platform::DomDocument> document = createDocument(logger_);
    if (!document)
        return false;
    try {
        const bool loaded = document->loadXML(StringUtils::toUTF8(xml));
        return adopt(std::move(document), loaded);
    } catch (...) {
        logException(logger_, L"initWithXMLString");
        return false;
    }
}

bool XMLParser::initWithXMLPath(const std::wstring& path) {
    std::unique_ptr<platform::DomDocument> document = createDocument(logger_);
    if (!document)
        return false;
    try {
        const std::filesystem::path file(StringUtils::toUTF8(path));
        if (document->load(file))
            return adopt(std::move(document), true);
        // The DOM's own load refused it; the same file read as UTF-8 text may still be a document.
        std::wstring text;
        if (FileUtils::readUTF8TextFile(path, text) && document->loadXML(StringUtils::toUTF8(text))) {
            return adopt(std::move(document), true);
        }
        log(logger_, LogLevel::Warn, L"Failed to load xml %s. system error:%d", path, errno);
        return false;
    } catch (...) {
        logException(logger_, L"initWithXMLPath");
        return false;
    }
}

bool XMLParser::nodeExistsXQuery(const std::wstring& query) {
    if (!document_)
        return false;
    try {
        XMLNode first;
        if (DomError error = document_->selectSingleNode(StringUtils::toUTF8(query), first);
            error != DomError::None) {
            logDomError(logger_, LogLevel::Warn, L"nodeExistsXQuery", error);
            return false;
        }
        return static_cast<bool>(first);
    } catch (...) {
        logException(logger_, L"nodeExistsXQuery");
        return false;
    }
}

bool XMLParser::stringValueForXQuery(const std::wstring& query, std::wstring& value) {
    if (!document_) {
        logNotInitialized(logger_, L"stringValueForXQuery");
        return false;
    }
    try {
        XMLNode first;
        if (DomError error = document_->selectSingleNode(StringUtils::toUTF8(query), first);
            error != DomError::None) {
            logDomError(logger_, LogLevel::Debug, L"stringValueForXQuery", error);
            return false;
        }
        if (!first)
            return false;
        value = StringUtils::fromUTF8(first.text());
        return true;
    } catch (...) {
        logException(logger_, L"stringValueForXQuery");
        return false;
    }
}

bool XMLParser::stringValueForXQueryUTF8(const std::wstring& query, std::string& value) {
    std::wstring text;
    return stringValueForXQuery(query, text) && StringUtils::convertNativeToUTF8(text, value, logger_);
}

XMLElement XMLParser::getNodeForXQuery(const std::wstring& query) {
    if (!document_) {
        logNotInitialized(logger_, L"getNodeForXQuery");
        return {};
    }
    try {
        XMLNode first;
        if (DomError error = document_->selectSingleNode(StringUtils::toUTF8(query), first);
            error != DomError::None) {
            logDomError(logger_, LogLevel::Warn, L"getNodeForXQuery", error);
            return {};
        }
        return first.asElement();
    } catch (...) {
        logException(logger_, L"getNodeForXQuery");
        return {};
    }
}

XMLNodeList XMLParser::getNodeListForXQuery(const std::wstring& query, int32_t* count) {
    if (count)
        *count = 0;
    if (!document_) {
        logNotInitialized(logger_, L"getNodeListForXQuery");
        return {};
    }
    try {
        XMLNodeList list;
        if (DomError error = document_->selectNodes(StringUtils::toUTF8(query), list);
            error != DomError::None) {
            logDomError(logger_, LogLevel::Warn, L"getNodeListForXQuery", error);
            return {};
        }
        if (count)
            *count = list.length();
        return list;
    } catch (...) {
        logException(logger_, L"getNodeListForXQuery");
        return {};
    }
}

XMLElement XMLParser::getNodeAtIndexFromNodeList(const XMLNodeList& list, int32_t index) {
    if (!list) {
        log(logger_, LogLevel::Debug, L"getNodeAtIndexFromNodeList ... NodeList is null.");
        return {};
    }
    if (!document_) {
        logNotInitialized(logger_, L"getNodeAtIndexFromNodeList");
        return {};
    }
    return list.item(index).asElement();
}

XMLStringMap XMLParser::getAttrsMapOfNode(const XMLNode& node) {
    XMLStringMap map;
    if (!hasNodeAndDocument(node, L"getAttrsMapOfNode ... Node is null.", L"getAttrsMapOfNode"))
        return map;
    try {
        const XMLNodeList attributes = node.attributes();
        if (!attributes) {
            log(logger_, LogLevel::Debug, L"Failed to get Attributes from the Node :%d", errno);
            return map;
        }
        for (int32_t i = 0; i < attributes.length(); ++i) {
            const XMLNode attribute = attributes.item(i);
            map.emplace(StringUtils::fromUTF8(attribute.name()), StringUtils::fromUTF8(attribute.text()));
        }
    } catch (...) {
        logException(logger_, L"getAttrsMapOfNode");
    }
    return map;
}

XMLStringMap XMLParser::getMapFromNode(const XMLNode& node) {
    XMLStringMap map;
    if (!hasNodeAndDocument(node, L"getMapFromNode ... Node is null.", L"getMapFromNode"))
        return map;
    try {
        for (XMLNode child = node.firstChild(); child; child = child.nextSibling())
            insertNamedText(map, child);
    } catch (...) {
        logException(logger_, L"getMapFromNode");
    }
    return map;
}

XMLStringMap XMLParser::getMapOfNode(const XMLNode& node) {
    XMLStringMap map;
    if (!hasNodeAndDocument(node, L"getMapOfNode ... Node is null.", L"getMapOfNode"))
        return map;
    try {
        insertNamedText(map, node);
    } catch (...) {
        logException(logger_, L"getMapOfNode");
    }
    return map;
}

XMLNodeList XMLParser::getChildNodeList(const XMLNode& node, int32_t* count) {
    if (count)
        *count = 0;
    if (!count || !node || !document_)
        return {};
    try {
        if (!node.hasChildren())
            return {};
        XMLNodeList children = node.children();
        *count = children.length();
        return children;
    } catch (...) {
        return {};
    }
}

bool XMLParser::getRootNode(XMLElement& root) {
    if (!document_) {
        logNotInitialized(logger_, L"getRootNode");
        return false;
    }
    root = document_->documentElement();
    return true;
}

bool XMLParser::addChildToNode(const XMLNode& newNode, const XMLNode& parent) {
    if (!newNode || !parent) {
        log(logger_, LogLevel::Debug, L"addChildToNode ... newNode or node is null!");
        return false;
    }
    if (!document_) {
        logNotInitialized(logger_, L"addChildToNode");
        return false;
    }
    if (DomError error = parent.appendChild(newNode); error != DomError::None) {
        logDomError(logger_, LogLevel::Warn, L"addChildToNode", error);
        return false;
    }
    return true;
}

bool XMLParser::addChildToNode(const std::wstring& name, const std::wstring& text, const XMLNode& parent,
                               XMLElement& added) {
    return appendNewElement(name, text, parent, &added, L"Caught exception in ... addChildToNode error:%d");
}

bool XMLParser::addChildToNode(const std::wstring& name, const std::wstring& text, const XMLNode& parent) {
    return appendNewElement(name, text, parent, nullptr, L"Caught exception in ... addChildToNode. error:%d");
}

bool XMLParser::appendNewElement(const std::wstring& name, const std::wstring& text, const XMLNode& parent,
                                 XMLElement* added, std::wstring_view exceptionFormat) {
    if (!hasNodeAndDocument(parent, L"addChildToNode ... node is null!", L"addChildToNode"))
        return false;
    try {
        XMLElement element;
        DomError error = parent.appendElement(StringUtils::toUTF8(name), StringUtils::toUTF8(text), &element);
        if (error != DomError::None) {
            logDomError(logger_, LogLevel::Warn, L"addChildToNode", error);
            return false;
        }
        if (added)
            *added = element;
        return true;
    } catch (...) {
        log(logger_, LogLevel::Warn, exceptionFormat, errno);
        return false;
    }
}

bool XMLParser::deleteNode(const XMLNode& node) {
    if (!hasNodeAndDocument(node, L"Error in deleteNode node is null!", L"deleteNode"))
        return false;
    const XMLNode parent = node.parent();
    if (!parent)
        return false;
    if (DomError error = parent.removeChild(node); error != DomError::None) {
        logDomError(logger_, LogLevel::Warn, L"deleteNode", error);
        return false;
    }
    return true;
}

bool XMLParser::addAttributeToNode(const XMLElement& element, const std::wstring& name,
                                   const std::wstring& value) {
    if (!document_) {
        log(logger_, LogLevel::Error, L"xmldoc not initialized");
        return false;
    }
    try {
        DomError error = element.setAttribute(StringUtils::toUTF8(name), StringUtils::toUTF8(value));
        if (error != DomError::None) {
            log(logger_, LogLevel::Error, L"Error Occured. com error:%x system error:%d\n",
                static_cast<uint32_t>(error), errno);
            return false;
        }
        return true;
    } catch (...) {
        logException(logger_, L"addAttributeToNode");
        return false;
    }
}

bool XMLParser::getXMLStringOfNode(const XMLNode& node, std::wstring& xml) {
    if (!hasNodeAndDocument(node, L"getXMLStringOfNode ... node is null!", L"getXMLStringOfNode"))
        return false;
    return serialise(node, L"getXMLStringOfNode", xml);
}

bool XMLParser::getNodeXMLString(const XMLNode& node, std::wstring& xml) {
    if (!hasNodeAndDocument(node, L"getNodeXMLString ... node is null!", L"getNodeXMLString"))
        return false;
    const XMLNode first = node.firstChild();
    return first && serialise(first, L"getNodeXMLString", xml);
}

bool XMLParser::getXMLString(std::wstring& xml) {
    if (!document_) {
        logNotInitialized(logger_, L"getXMLString");
        return false;
    }
    return serialise(document_->documentNode(), L"getXMLString", xml);
}

bool XMLParser::serialise(const XMLNode& node, std::wstring_view operation, std::wstring& xml) {
    try {
        std::string text;
        if (DomError error = node.xml(text); error != DomError::None) {
            logDomError(logger_, LogLevel::Warn, operation, error);
            return false;
        }
        xml = StringUtils::fromUTF8(text);
        return true;
    } catch (...) {
        logException(logger_, operation);
        return false;
    }
}

bool XMLParser::hasNodeAndDocument(const XMLNode& node, std::wstring_view nullNodeLine,
                                   std::wstring_view operation) {
    if (!node) {
        log(logger_, LogLevel::Debug, nullNodeLine);
        return false;
    }
    if (!document_) {
        logNotInitialized(logger_, operation);
        return false;
    }
    return true;
}
