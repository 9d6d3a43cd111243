/*
 * Implements the document, node and element handles on top of pugixml trees. Loading parses into a
 * shared content object, and handles pair that content with raw pugixml pointers, so they keep the
 * tree alive. Handle operations first call follow(), which redirects a handle whose node has been
 * copied into another document. Removed nodes move under a holder node that stays the document's
 * last child, and walks, queries and serialisation have to leave it out. Serialisation, changes
 * and queries run inside guarded(), which turns exceptions into error codes.
 */
#include "platform/DomDocument.h"

#include <pugixml.hpp>

#include <new>

#include "platform/DomContent.h"
#include "platform/DomQuery.h"
#include "platform/FileBytes.h"

namespace platform {
namespace {

// Fragment mode keeps text outside the root, so that loadXML can refuse it as the native DOM does.
// Neither DTDs nor entities beyond the five predefined ones and character references are processed.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_fragment;

constexpr unsigned kFormat = pugi::format_raw;

// pugixml hands over its output in pieces, so write() appends. The target string must outlive the
// writer.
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
        // Whitespace alone makes no text node under these parse options, so a newline after the
        // root passes, while a letter there is refused.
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
        // Digits, '-' and '.' may follow but not lead: a-1 passes, while 1a fails at i = 0. A NUL
        // byte falls in neither group, so an accepted name survives the later trips through
        // c_str() whole.
        if (!start && !(i > 0 && inner))
            return false;
    }
    return true;
}

// Escapes what would end or break a value written between double quotes: a"b<c becomes
// a&quot;b&lt;c. A single quote or '>' may stand there as it is.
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

// A match's node; an attribute's element for an attribute.
pugi::xml_node_struct* elementOf(const pugi::xpath_node& match) {
    return match.attribute() ? match.parent().internal_object() : match.node().internal_object();
}

// Everything but the holder of removed nodes.
void serialiseDocument(const DomContent& content, std::string& text) {
    StringWriter writer(text);
    for (pugi::xml_node child : content.document.children()) {
        if (child.internal_object() != content.holder)
            child.print(writer, "", kFormat);
    }
}

// Running out of memory keeps its own code, and anything else thrown becomes Failed. The bodies
// build results in locals and assign the out parameter last, so a throw leaves the caller's value
// alone.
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
    follow();
    // Tested before the node, because an attribute handle's node_ is the element it belongs to. A
    // null handle falls through to Other.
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
    follow();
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
    follow();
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

    // A walk without recursion, so depth costs no stack. For an element holding x, then a child b
    // with y, then z, it takes x, goes down into b for y, climbs back to b and steps on to z,
    // giving xyz.
    std::string text;
    pugi::xml_node current = first;
    while (current && current != top) {
        const bool skip = current.internal_object() == content_->holder;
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

// The holder is reported as no parent, so the top of a removed subtree looks detached, while nodes
// deeper inside it keep their real parents. removeChild relies on this to refuse a second removal.
DomNode DomNode::parent() const {
    follow();
    if (attribute_ || !node_)
        return {};
    const pugi::xml_node up = nodeOf(node_).parent();
    if (!up || up.internal_object() == content_->holder)
        return {};
    return DomNode(content_, up.internal_object());
}

DomNode DomNode::firstChild() const {
    follow();
    if (attribute_ || !node_)
        return {};
    const pugi::xml_node first = nodeOf(node_).first_child();
    if (!first || first.internal_object() == content_->holder)
        return {};
    return DomNode(content_, first.internal_object());
}

DomNode DomNode::nextSibling() const {
    follow();
    // Removed nodes lie side by side under the holder though they may never have been siblings;
    // refusing here keeps one from leading to the next.
    if (attribute_ || !node_ || nodeOf(node_).parent().internal_object() == content_->holder)
        return {};
    const pugi::xml_node next = nodeOf(node_).next_sibling();
    if (!next || next.internal_object() == content_->holder)
        return {};
    return DomNode(content_, next.internal_object());
}

bool DomNode::hasChildren() const {
    return static_cast<bool>(firstChild());
}

DomNodeList DomNode::children() const {
    follow();
    if (attribute_ || !node_)
        return {};
    std::vector<DomNode> items;
    for (pugi::xml_node child : nodeOf(node_).children()) {
        if (child.internal_object() != content_->holder)
            items.push_back(DomNode(content_, child.internal_object()));
    }
    return DomNodeList(std::move(items));
}

void DomNode::forEachChildElement(
    const std::function<void(std::string_view name, std::string_view text)>& visit) const {
    follow();
    if (attribute_ || !node_)
        return;
    for (pugi::xml_node child : nodeOf(node_).children()) {
        if (child.type() != pugi::node_element || child.internal_object() == content_->holder)
            continue;
        // The common element holds a single text, which is read where it lies.
        const pugi::xml_node first = child.first_child();
        if (!first) {
            visit(child.name(), {});
        } else if (!first.next_sibling() && isTextNode(first)) {
            visit(child.name(), first.value());
        } else {
            // Mixed or nested content needs joining, so only here are a handle and a temporary
            // string made; the string lives until visit returns.
            visit(child.name(), DomNode(content_, child.internal_object()).text());
        }
    }
}

DomNodeList DomNode::attributes() const {
    follow();
    if (type() != DomNodeType::Element)
        return {};
    std::vector<DomNode> items;
    for (pugi::xml_attribute attribute : nodeOf(node_).attributes()) {
        // The owning element goes along because follow() looks a handle up by its node first.
        items.push_back(DomNode(content_, node_, attribute.internal_object()));
    }
    return DomNodeList(std::move(items));
}

DomElement DomNode::asElement() const {
    follow();
    if (!node_ || type() != DomNodeType::Element)
        return {};
    return DomElement(content_, node_);
}

DomError DomNode::xml(std::string& out) const {
    follow();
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
            serialiseDocument(*content_, text);
        } else {
            StringWriter writer(text);
            nodeOf(node_).print(writer, "", kFormat);
        }
        out = std::move(text);
        return DomError::None;
    });
}

// A removed node can be appended again: within the same content it simply moves out from under the
// holder.
DomError DomNode::appendChild(const DomNode& child) const {
    follow();
    child.follow();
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
        pugi::xml_node_struct* root = content_->rootElement();
        // Moving the present root to the end is allowed, as that does not add a second one.
        if (childType == DomNodeType::Element && root && (root != child.node_ || content_ != child.content_))
            return DomError::Failed;
    }
    return guarded([&] {
        // The holder stays the document's last child, behind everything a query may select.
        const pugi::xml_node holder(intoDocument ? content_->holder : nullptr);
        if (child.content_ == content_) {
            // Without a holder, either because the parent is not the document or because none
            // exists yet, plain appending gives the same last place. pugixml refuses to move a
            // node into its own subtree, and that comes back as Failed.
            const pugi::xml_node placed =
                holder ? parent.insert_move_before(moved, holder) : parent.append_move(moved);
            return placed ? DomError::None : DomError::Failed;
        }
        // Trees cannot share nodes, so the subtree is copied here and the original, kept aside in its
        // own document, forwards every handle into it to the copy.
        DomContent& source = *child.content_;
        pugi::xml_node sourceHolder(source.removedHolder());
        const pugi::xml_node placed =
            holder ? parent.insert_copy_before(moved, holder) : parent.append_copy(moved);
        if (!placed)
            return DomError::Failed;
        // A removed node already lies under the source's holder and stays there. If the original
        // cannot be put aside, the copy is taken back, or the node would show in both documents.
        if (!source.isRemoved(child.node_) && !sourceHolder.append_move(moved)) {
            parent.remove_child(placed);
            return DomError::Failed;
        }
        // The record must exist before child.follow(), which looks it up to switch this handle at
        // once. Other handles into the subtree find it at their next operation.
        recordMove(source, moved, content_, placed);
        child.follow();
        return DomError::None;
    });
}

DomError DomNode::appendElement(std::string_view name, std::string_view text, DomElement* added) const {
    follow();
    if (!node_)
        return DomError::NullPointer;
    if (attribute_ || !isValidName(name))
        return DomError::Failed;
    const DomNodeType parentType = type();
    if (parentType != DomNodeType::Element && parentType != DomNodeType::Document)
        return DomError::Failed;
    if (parentType == DomNodeType::Document && content_->rootElement())
        return DomError::Failed;
    return guarded([&] {
        pugi::xml_node parent = nodeOf(node_);
        // As in appendChild, a new root must go in front of the holder, or the holder would no
        // longer be last and both select methods would misjudge which matches are removed.
        const pugi::xml_node holder(parentType == DomNodeType::Document ? content_->holder : nullptr);
        pugi::xml_node element = holder ? parent.insert_child_before(pugi::node_element, holder)
                                        : parent.append_child(pugi::node_element);
        if (!element)
            return DomError::Failed;
        element.set_name(std::string(name).c_str());
        if (!text.empty())
            element.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
        if (added)
            *added = DomElement(content_, element.internal_object());
        return DomError::None;
    });
}

DomError DomNode::removeChild(const DomNode& child) const {
    follow();
    child.follow();
    if (!node_ || !child.node_)
        return DomError::NullPointer;
    // One comparison refuses an attribute, the document, an already removed node and a child of
    // some other parent: the first three have no parent to compare.
    if (child.parent() != *this)
        return DomError::Failed;
    return guarded([&] {
        pugi::xml_node holder(content_->removedHolder());
        // Moving instead of deleting keeps the pointers in existing handles valid, and the node
        // can be appended again later.
        return holder.append_move(nodeOf(child.node_)) ? DomError::None : DomError::Failed;
    });
}

DomError DomElement::setAttribute(std::string_view name, std::string_view value) const {
    follow();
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

void DomNode::follow() const {
    // A node can move more than once, so a handle taken in A whose node went to B and then to C
    // passes through both records. The originals stay under their holders, so an address used as a
    // key is not given to another node meanwhile.
    while (content_ && !content_->moved.empty()) {
        const auto node = content_->moved.find(node_);
        if (node == content_->moved.end())
            return;
        // Taken out of the map before content_ changes: assigning content_ may release the last
        // share of the old content, and the map with it.
        std::shared_ptr<DomContent> next = node->second.content;
        pugi::xml_node_struct* nextNode = static_cast<pugi::xml_node_struct*>(node->second.object);
        if (attribute_)
            attribute_ = static_cast<pugi::xml_attribute_struct*>(content_->moved.at(attribute_).object);
        node_ = nextNode;
        content_ = std::move(next);
    }
}

bool operator==(const DomNode& a, const DomNode& b) {
    a.follow();
    b.follow();
    // attribute_ has to count too, since an attribute and its element share the same node_.
    return a.content_ == b.content_ && a.node_ == b.node_ && a.attribute_ == b.attribute_;
}

DomNode DomNodeList::item(int32_t index) const {
    if (!items_ || index < 0 || static_cast<size_t>(index) >= items_->size())
        return {};
    return (*items_)[static_cast<size_t>(index)];
}

// --- DomDocument ---------------------------------------------------------------------------------------

DomDocument::DomDocument() : content_(std::make_shared<DomContent>()) {}

DomDocument::~DomDocument() = default;

pugi::xml_document& DomDocument::freshContent() {
    // Content that no handle shares and nothing was loaded into is fresh already.
    const bool untouched = content_.use_count() == 1 && !content_->document.first_child() && content_->text.empty();
    // A refused loadXML leaves its text behind, so the next load gets new content, while a file
    // refused by load() leaves nothing and its content is used again.
    if (!untouched)
        content_ = std::make_shared<DomContent>();
    return content_->document;
}

bool DomDocument::acceptParsed(bool parsed) {
    if (parsed && hasSingleRoot(content_->document))
        return true;
    content_->document.reset();
    return false;
}

bool DomDocument::loadXML(std::string text) {
    pugi::xml_document& document = freshContent();
    // Has to follow freshContent(), which may swap content_ and tests that the text is empty.
    // Parsed names and values point into this string, so it must stay unchanged as long as the
    // tree is in use.
    content_->text = std::move(text);
    // With its terminating NUL: parsing in place overwrites the buffer's last character, which would
    // otherwise be the document's own (a stray character after the root would go unseen).
    return acceptParsed(document.load_buffer_inplace(content_->text.data(), content_->text.size() + 1,
                                                     kParseOptions, pugi::encoding_utf8));
}

bool DomDocument::load(const std::filesystem::path& path) {
    // Read here rather than by pugixml's file loading, which takes a folder for an enormous file.
    std::string bytes;
    // An unreadable file fails before freshContent(), so the document loaded earlier stays in
    // place; one that fails to parse has already replaced it.
    if (!readFileBytes(path.native(), bytes))
        return false;
    return acceptParsed(
        freshContent().load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto));
}

DomNode DomDocument::documentNode() {
    return DomNode(content_, content_->document.internal_object());
}

DomElement DomDocument::documentElement() {
    pugi::xml_node_struct* root = content_->rootElement();
    return root ? DomElement(content_, root) : DomElement();
}

DomError DomDocument::selectSingleNode(std::string_view query, DomNode& out) {
    return guarded([&] {
        const pugi::xpath_node found = compiledQuery(query)->evaluate_node(content_->document);
        // The holder comes last in document order: when the first match is a removed node, all are.
        pugi::xml_node_struct* node = elementOf(found);
        if (!node || content_->isRemoved(node)) {
            out = DomNode();
        } else {
            out = DomNode(content_, node, found.attribute().internal_object());
        }
        return DomError::None;
    });
}

DomError DomDocument::selectNodes(std::string_view query, DomNodeList& out) {
    return guarded([&] {
        pugi::xpath_node_set found = compiledQuery(query)->evaluate_node_set(content_->document);
        // Evaluation promises no order, and the search below needs every removed match behind the
        // kept ones.
        found.sort();
        // Removed nodes sort last, under the holder: a search for the first of them looks at few matches.
        size_t kept = found.size();
        if (content_->holder) {
            // Matches before low are known to stay, and those from kept on are known to be
            // removed. With five matches and the last two removed, middle is 2, 4 and 3: low
            // becomes 3, kept becomes 4 and then 3, and three remain.
            size_t low = 0;
            while (low < kept) {
                const size_t middle = low + (kept - low) / 2;
                if (content_->isRemoved(elementOf(found[middle])))
                    kept = middle;
                else
                    low = middle + 1;
            }
        }
        std::vector<DomNode> items;
        items.reserve(kept);
        for (size_t i = 0; i < kept; ++i)
            items.push_back(DomNode(content_, elementOf(found[i]), found[i].attribute().internal_object()));
        // No match gives a null list, unlike children(), which gives an element without children a
        // list of length 0.
        out = items.empty() ? DomNodeList() : DomNodeList(std::move(items));
        return DomError::None;
    });
}

DomError DomDocument::xml(std::string& out) const {
    return guarded([&] {
        std::string text;
        serialiseDocument(*content_, text);
        out = std::move(text);
        return DomError::None;
    });
}

}  // namespace platform
