#pragma once

// The XML DOM under the system's XMLParser, over pugixml with its XPath; texts cross as UTF-8. A document
// and every handle into it belong to one thread. Handles are values that share their document's content:
// it lives while its DomDocument or any handle into it does, so no handle dangles, and it goes with the
// last of them. Removed nodes are kept aside, out of every query, child list and serialisation, until the
// content goes. No DTD is processed and no entity is resolved.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
struct xml_node_struct;
struct xml_attribute_struct;
}  // namespace pugi

namespace platform {

struct DomContent;
class DomDocument;
class DomElement;
class DomElementView;
class DomNodeList;
class DomWalkStep;

enum class DomNodeType { Document, Element, Attribute, Text, CData, Other };

// One node of a subtree, as DomNode::subtreeItems lists it.
struct DomTreeItem {
    std::string_view name;   // an element's or attribute's; empty for a text
    std::string_view value;  // an attribute's or a text's; empty for an element
    DomNodeType type;        // Element, Attribute, Text or CData
    int32_t parent;          // the position of the element it belongs to; -1 for the subtree's top
};

// What the DOM refused, as the native DOM's error code, for the caller's log line.
enum class DomError : uint32_t {
    None = 0,
    Failed = 0x80004005,
    NullPointer = 0x80004003,
    OutOfMemory = 0x8007000E,
};

// Any node: the document, an element, an attribute, a text; or null.
class DomNode {
  public:
    DomNode() = default;
    explicit operator bool() const { return node_ != nullptr; }
    // The same node, also when one handle was taken before the node moved to another document.
    friend bool operator==(const DomNode& a, const DomNode& b);

    [[nodiscard]] DomNodeType type() const;
    // The DOM's node name: the tag or attribute name, "#text", "#cdata-section", "#document".
    [[nodiscard]] std::string name() const;
    // The text of the node and all its descendants (CDATA included); an attribute's value.
    [[nodiscard]] std::string text() const;
    // Null for the document, an attribute, and a node that is not in a tree (removed).
    [[nodiscard]] DomNode parent() const;
    [[nodiscard]] bool hasChildren() const;
    [[nodiscard]] DomNode firstChild() const;
    [[nodiscard]] DomNode nextSibling() const;
    [[nodiscard]] DomNodeList children() const;
    // Each child element's name and text (as name() and text() give them), in order, in one walk that
    // makes no handle per child. The views last until `visit` returns.
    void forEachChildElement(const std::function<void(std::string_view name, std::string_view text)>& visit) const;
    // Each element of the subtree at this node, the node first when it is an element, depth first in
    // document order and without recursion. A step gives the element's name and those of its ancestors
    // within the subtree as views, and a handle only when asked. `visit` must not change the document.
    void forEachElement(const std::function<void(const DomWalkStep& step)>& visit) const;
    // This element and everything below it that a query or text() sees, in document order, each element
    // followed by its attributes and then its children (elements and texts), in one walk that makes no
    // handle per node; empty for anything but an element. The views last while the document is unchanged.
    [[nodiscard]] std::vector<DomTreeItem> subtreeItems() const;
    // Null for anything but an element.
    [[nodiscard]] DomNodeList attributes() const;
    // Null when the node is not an element.
    [[nodiscard]] DomElement asElement() const;
    // The node serialised without indentation; the document without an XML declaration.
    [[nodiscard]] DomError xml(std::string& out) const;

    // Appends `child` as this node's last child, moving it from where it was. A node of another document
    // moves into this one with its subtree: it leaves its own tree, and every handle into that subtree
    // follows it here, so what is added through them afterwards shows in this document.
    [[nodiscard]] DomError appendChild(const DomNode& child) const;
    // Appends a new element with the given text (none when empty); `added` receives it when given.
    [[nodiscard]] DomError appendElement(std::string_view name, std::string_view text,
                                         DomElement* added) const;
    // Takes `child` out of this node's children; its handle stays valid.
    [[nodiscard]] DomError removeChild(const DomNode& child) const;

  protected:
    DomNode(std::shared_ptr<DomContent> content, pugi::xml_node_struct* node,
            pugi::xml_attribute_struct* attribute = nullptr)
        : content_(std::move(content)), node_(node), attribute_(attribute) {}

    // Catches up with a move of the node into another document; every operation starts with it.
    void follow() const;

    // Mutable: a handle follows its node when the node moves to another document.
    mutable std::shared_ptr<DomContent> content_;
    mutable pugi::xml_node_struct* node_ = nullptr;            // an attribute's element for an attribute
    mutable pugi::xml_attribute_struct* attribute_ = nullptr;  // set for an attribute only

    friend class DomDocument;
    friend class DomElementView;
    friend class DomWalkStep;
};

// Where DomNode::forEachElement is: an element of the walked subtree.
class DomWalkStep {
  public:
    // The names of the open elements, from the walk's first element down to this one, which is the last.
    // They last while the document is not changed.
    [[nodiscard]] std::span<const std::string_view> path() const { return path_; }
    [[nodiscard]] DomNode node() const { return DomNode(content_, node_); }

  private:
    explicit DomWalkStep(const std::shared_ptr<DomContent>& content) : content_(content) {}

    const std::shared_ptr<DomContent>& content_;
    pugi::xml_node_struct* node_ = nullptr;
    std::vector<std::string_view> path_;

    friend class DomNode;
};

// An element, or null.
class DomElement : public DomNode {
  public:
    DomElement() = default;

    // Creates or replaces the attribute.
    [[nodiscard]] DomError setAttribute(std::string_view name, std::string_view value) const;

  private:
    DomElement(std::shared_ptr<DomContent> content, pugi::xml_node_struct* node)
        : DomNode(std::move(content), node) {}

    friend class DomNode;
    friend class DomDocument;
};

// A snapshot of selected or child nodes; null when a query selected nothing.
class DomNodeList {
  public:
    DomNodeList() = default;
    explicit operator bool() const { return items_ != nullptr; }

    [[nodiscard]] int32_t length() const { return items_ ? static_cast<int32_t>(items_->size()) : 0; }
    // Null outside the list.
    [[nodiscard]] DomNode item(int32_t index) const;

  private:
    explicit DomNodeList(std::vector<DomNode> items)
        : items_(std::make_shared<const std::vector<DomNode>>(std::move(items))) {}

    std::shared_ptr<const std::vector<DomNode>> items_;

    friend class DomNode;
    friend class DomDocument;
};

// Owns one parsed document. Queries are the system's path queries, whose bracketed positions count from 0.
class DomDocument {
  public:
    DomDocument();
    ~DomDocument();
    DomDocument(const DomDocument&) = delete;
    DomDocument& operator=(const DomDocument&) = delete;

    // Parses UTF-8 text into this (fresh) document. Refuses what the native DOM refuses: malformed XML,
    // no root element, two root elements, text outside the root.
    // The document keeps the text and parses it in place.
    [[nodiscard]] bool loadXML(std::string text);
    // The DOM's own load of a file: the encoding from its byte-order mark or declaration.
    [[nodiscard]] bool load(const std::filesystem::path& path);

    [[nodiscard]] DomNode documentNode();
    // Null when the document has no root element (it was removed).
    [[nodiscard]] DomElement documentElement();

    // `out` is the first selected node in document order, or null.
    [[nodiscard]] DomError selectSingleNode(std::string_view query, DomNode& out);
    // `out` lists the selected nodes in document order, or is null when there are none.
    [[nodiscard]] DomError selectNodes(std::string_view query, DomNodeList& out);

    [[nodiscard]] DomError xml(std::string& out) const;

  private:
    // Each load starts new content, so that handles into the earlier one keep theirs.
    [[nodiscard]] pugi::xml_document& freshContent();
    [[nodiscard]] bool acceptParsed(bool parsed);

    std::shared_ptr<DomContent> content_;
};

}  // namespace platform
