#include "platform/DomDocument.h"

#include <pugixml.hpp>

#include <new>

#include "platform/DomQuery.h"
#include "platform/FileBytes.h"

namespace platform {
namespace {

// Fragment mode keeps text outside the root, so that loadXML can refuse it as the native DOM does.
// Neither DTDs nor entities beyond the five predefined ones and character references are processed.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_fragment;

constexpr unsigned kFormat = pugi::format_raw;

class StringWriter : public pugi::xml_writer {
  public:
    explicit StringWriter(std::string& out) : out_(out) {}
    void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

  private:
    std::string& out_;
};

pugi::xml_node nodeOf(pugi::xml_node_struct* node) {
    return pugi::xml_node(node);
}

bool isTextNode(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Exactly one element and no text at the top, as a well-formed document has.
bool hasSingleRoot(const pugi::xml_document& document) {
    int elements = 0;
    for (pugi::xml_node child : document.children()) {
        if (isTextNode(child))
            return false;
        if (child.type() == pugi::node_element)
            ++elements;
    }
    return elements == 1;
}

// The XML Name production, on UTF-8 bytes: every byte of a multi-byte character is accepted.
bool isValidName(std::string_view name) {
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool start =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        const bool inner = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!start && !(i > 0 && inner))
            return false;
    }
    return true;
}

void appendEscapedAttributeValue(std::string& out, std::string_view value) {
    for (char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

template <typename Body>
DomError guarded(Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return DomError::OutOfMemory;
    } catch (...) {
        return DomError::Failed;
    }
}

}  // namespace

// --- DomNode -------------------------------------------------------------------------------------------

DomNodeType DomNode::type() const {
    if (attribute_)
        return DomNodeType::Attribute;
    switch (nodeOf(node_).type()) {
        case pugi::node_document:
            return DomNodeType::Document;
        case pugi::node_element:
            return DomNodeType::Element;
        case pugi::node_pcdata:
            return DomNodeType::Text;
        case pugi::node_cdata:
            return DomNodeType::CData;
        default:
            return DomNodeType::Other;
    }
}

std::string DomNode::name() const {
    if (attribute_)
        return pugi::xml_attribute(attribute_).name();
    switch (type()) {
        case DomNodeType::Document:
            return "#document";
        case DomNodeType::Text:
            return "#text";
        case DomNodeType::CData:
            return "#cdata-section";
        default:
            return nodeOf(node_).name();
    }
}

std::string DomNode::text() const {
    if (attribute_)
        return pugi::xml_attribute(attribute_).value();
    const pugi::xml_node top = nodeOf(node_);
    if (!top)
        return {};
    if (isTextNode(top))
        return top.value();
    // The common element holds a single text: no traversal.
    const pugi::xml_node first = top.first_child();
    if (first && !first.next_sibling() && isTextNode(first))
        return first.value();

    std::string text;
    pugi::xml_node current = first;
    while (current && current != top) {
        const bool skip = current.internal_object() == document_->holder_;
        if (!skip && isTextNode(current))
            text += current.value();
        if (!skip && current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != top && !current.next_sibling()) current = current.parent();
        if (current != top)
            current = current.next_sibling();
    }
    return text;
}

DomNode DomNode::parent() const {
    if (attribute_ || !node_)
        return {};
    const pugi::xml_node up = nodeOf(node_).parent();
    if (!up || up.internal_object() == document_->holder_)
        return {};
    return DomNode(document_, up.internal_object());
}

DomNode DomNode::firstChild() const {
    if (attribute_ || !node_)
        return {};
    const pugi::xml_node first = nodeOf(node_).first_child();
    if (!first || first.internal_object() == document_->holder_)
        return {};
    return DomNode(document_, first.internal_object());
}

DomNode DomNode::nextSibling() const {
    if (attribute_ || !node_ || nodeOf(node_).parent().internal_object() == document_->holder_)
        return {};
    const pugi::xml_node next = nodeOf(node_).next_sibling();
    if (!next || next.internal_object() == document_->holder_)
        return {};
    return DomNode(document_, next.internal_object());
}

bool DomNode::hasChildren() const {
    return static_cast<bool>(firstChild());
}

DomNodeList DomNode::children() const {
    if (attribute_ || !node_)
        return {};
    std::vector<DomNode> items;
    for (pugi::xml_node child : nodeOf(node_).children()) {
        if (child.internal_object() != document_->holder_)
            items.push_back(DomNode(document_, child.internal_object()));
    }
    return DomNodeList(std::move(items));
}

DomNodeList DomNode::attributes() const {
    if (type() != DomNodeType::Element)
        return {};
    std::vector<DomNode> items;
    for (pugi::xml_attribute attribute : nodeOf(node_).attributes()) {
        items.push_back(DomNode(document_, node_, attribute.internal_object()));
    }
    return DomNodeList(std::move(items));
}

DomElement DomNode::asElement() const {
    if (!node_ || type() != DomNodeType::Element)
        return {};
    return DomElement(document_, node_);
}

DomError DomNode::xml(std::string& out) const {
    if (!node_)
        return DomError::NullPointer;
    return guarded([&] {
        std::string text;
        if (attribute_) {
            const pugi::xml_attribute attribute(attribute_);
            text = attribute.name();
            text += "=\"";
            appendEscapedAttributeValue(text, attribute.value());
            text += '"';
        } else if (type() == DomNodeType::Document) {
            if (DomError error = document_->xml(text); error != DomError::None)
                return error;
        } else {
            StringWriter writer(text);
            nodeOf(node_).print(writer, "", kFormat);
        }
        out = std::move(text);
        return DomError::None;
    });
}

DomError DomNode::appendChild(const DomNode& child) const {
    if (!node_ || !child.node_)
        return DomError::NullPointer;
    if (attribute_ || child.attribute_)
        return DomError::Failed;
    const DomNodeType childType = child.type();
    if (childType == DomNodeType::Document)
        return DomError::Failed;
    pugi::xml_node parent = nodeOf(node_);
    const pugi::xml_node moved = nodeOf(child.node_);
    const bool intoDocument = type() == DomNodeType::Document;
    if (intoDocument) {
        // The document takes one root element and no text.
        if (childType == DomNodeType::Text || childType == DomNodeType::CData)
            return DomError::Failed;
        const DomElement root = document_->documentElement();
        if (childType == DomNodeType::Element && root && root != child)
            return DomError::Failed;
    }
    return guarded([&] {
        // The holder stays the document's last child, behind everything a query may select.
        const pugi::xml_node holder(intoDocument ? document_->holder_ : nullptr);
        pugi::xml_node placed;
        if (child.document_ == document_) {
            placed = holder ? parent.insert_move_before(moved, holder) : parent.append_move(moved);
        } else {
            placed = holder ? parent.insert_copy_before(moved, holder) : parent.append_copy(moved);
            if (placed) {
                if (const DomNode oldParent = child.parent())
                    (void)oldParent.removeChild(child);
            }
        }
        return placed ? DomError::None : DomError::Failed;
    });
}

DomError DomNode::appendElement(std::string_view name, std::string_view text, DomElement* added) const {
    if (!node_)
        return DomError::NullPointer;
    if (attribute_ || !isValidName(name))
        return DomError::Failed;
    const DomNodeType parentType = type();
    if (parentType != DomNodeType::Element && parentType != DomNodeType::Document)
        return DomError::Failed;
    if (parentType == DomNodeType::Document && document_->documentElement())
        return DomError::Failed;
    return guarded([&] {
        pugi::xml_node parent = nodeOf(node_);
        const pugi::xml_node holder(parentType == DomNodeType::Document ? document_->holder_ : nullptr);
        pugi::xml_node element = holder ? parent.insert_child_before(pugi::node_element, holder)
                                        : parent.append_child(pugi::node_element);
        if (!element)
            return DomError::Failed;
        element.set_name(std::string(name).c_str());
        if (!text.empty())
            element.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
        if (added)
            *added = DomElement(document_, element.internal_object());
        return DomError::None;
    });
}

DomError DomNode::removeChild(const DomNode& child) const {
    if (!node_ || !child.node_)
        return DomError::NullPointer;
    if (child.parent() != *this)
        return DomError::Failed;
    return guarded([&] {
        pugi::xml_node holder(document_->removedHolder());
        return holder.append_move(nodeOf(child.node_)) ? DomError::None : DomError::Failed;
    });
}

DomError DomElement::setAttribute(std::string_view name, std::string_view value) const {
    if (!node_)
        return DomError::NullPointer;
    if (!isValidName(name))
        return DomError::Failed;
    return guarded([&] {
        pugi::xml_node element = nodeOf(node_);
        const std::string attributeName(name);
        pugi::xml_attribute attribute = element.attribute(attributeName.c_str());
        if (!attribute)
            attribute = element.append_attribute(attributeName.c_str());
        return attribute && attribute.set_value(value.data(), value.size()) ? DomError::None
                                                                            : DomError::Failed;
    });
}

DomNode DomNodeList::item(int32_t index) const {
    if (!items_ || index < 0 || static_cast<size_t>(index) >= items_->size())
        return {};
    return (*items_)[static_cast<size_t>(index)];
}

// --- DomDocument ---------------------------------------------------------------------------------------

DomDocument::DomDocument() : document_(std::make_unique<pugi::xml_document>()) {}

DomDocument::~DomDocument() = default;

bool DomDocument::acceptParsed(bool parsed) {
    if (parsed && hasSingleRoot(*document_))
        return true;
    document_->reset();
    return false;
}

bool DomDocument::loadXML(std::string text) {
    holder_ = nullptr;
    text_ = std::move(text);
    return acceptParsed(
        document_->load_buffer_inplace(text_.data(), text_.size(), kParseOptions, pugi::encoding_utf8));
}

bool DomDocument::load(const std::filesystem::path& path) {
    holder_ = nullptr;
    // Read here rather than by pugixml's file loading, which takes a folder for an enormous file.
    std::string bytes;
    if (!readFileBytes(path, bytes))
        return false;
    return acceptParsed(
        document_->load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto));
}

DomNode DomDocument::documentNode() {
    return DomNode(this, document_->internal_object());
}

DomElement DomDocument::documentElement() {
    for (pugi::xml_node child : document_->children()) {
        if (child.type() == pugi::node_element && child.internal_object() != holder_) {
            return DomElement(this, child.internal_object());
        }
    }
    return {};
}

DomError DomDocument::selectSingleNode(std::string_view query, DomNode& out) {
    return guarded([&] {
        const pugi::xpath_node found = compiledQuery(query)->evaluate_node(*document_);
        // The holder comes last in document order: when the first match is a removed node, all are.
        pugi::xml_node_struct* node =
            found.attribute() ? found.parent().internal_object() : found.node().internal_object();
        if (!node || isRemoved(node)) {
            out = DomNode();
        } else {
            out = DomNode(this, node, found.attribute().internal_object());
        }
        return DomError::None;
    });
}

DomError DomDocument::selectNodes(std::string_view query, DomNodeList& out) {
    return guarded([&] {
        pugi::xpath_node_set found = compiledQuery(query)->evaluate_node_set(*document_);
        found.sort();
        std::vector<DomNode> items;
        items.reserve(found.size());
        for (const pugi::xpath_node& match : found) {
            pugi::xml_node_struct* node =
                match.attribute() ? match.parent().internal_object() : match.node().internal_object();
            if (!isRemoved(node))
                items.push_back(DomNode(this, node, match.attribute().internal_object()));
        }
        out = items.empty() ? DomNodeList() : DomNodeList(std::move(items));
        return DomError::None;
    });
}

DomError DomDocument::xml(std::string& out) const {
    return guarded([&] {
        std::string text;
        StringWriter writer(text);
        for (pugi::xml_node child : document_->children()) {
            if (child.internal_object() != holder_)
                child.print(writer, "", kFormat);
        }
        out = std::move(text);
        return DomError::None;
    });
}

pugi::xml_node_struct* DomDocument::removedHolder() {
    if (!holder_) {
        // Nameless, so that no name test of a query matches it.
        const pugi::xml_node holder = document_->append_child(pugi::node_element);
        if (!holder)
            throw std::bad_alloc();
        holder_ = holder.internal_object();
    }
    return holder_;
}

bool DomDocument::isRemoved(pugi::xml_node_struct* node) const {
    if (!holder_)
        return false;
    pugi::xml_node current(node);
    while (current.parent() && current.parent().type() != pugi::node_document) current = current.parent();
    return current.internal_object() == holder_;
}

}  // namespace platform
