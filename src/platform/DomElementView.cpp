/*
 * Walks the elements of a parsed tree through a bare pugixml pointer. The constructor takes the
 * pointer from a handle once, after which firstChild() and nextSibling() step from element to
 * element and findNamed() searches a subtree. Names and single texts are returned as views into
 * the tree; joined texts go into the caller's string.
 */
#include "platform/DomElementView.h"

#include <pugixml.hpp>

#include <new>
#include <sstream>

namespace platform {
namespace {

bool isTextNode(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

pugi::xml_node_struct* elementFrom(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node.internal_object();
}

}  // namespace

DomElementView::DomElementView(const DomNode& node) {
    node.follow();
    // An attribute handle holds its element in node_, so without the attribute_ test it would pass
    // as that element.
    if (node.node_ && !node.attribute_ && pugi::xml_node(node.node_).type() == pugi::node_element)
        node_ = node.node_;
}

std::string_view DomElementView::name() const {
    return pugi::xml_node(node_).name();
}

DomElementView DomElementView::firstChild() const {
    return DomElementView(elementFrom(pugi::xml_node(node_).first_child()));
}

DomElementView DomElementView::nextSibling() const {
    return DomElementView(elementFrom(pugi::xml_node(node_).next_sibling()));
}

DomElementView DomElementView::findNamed(std::string_view name) const {
    const pugi::xml_node top(node_);
    pugi::xml_node current = top;
    while (current) {
        if (current.type() == pugi::node_element && name == current.name())
            return DomElementView(current.internal_object());
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != top && !current.next_sibling()) current = current.parent();
        // Having climbed back to top, the search ends here instead of going on to top's own
        // siblings.
        current = current == top ? pugi::xml_node() : current.next_sibling();
    }
    return {};
}

std::string_view DomElementView::text(std::string& scratch) const {
    const pugi::xml_node top(node_);
    const pugi::xml_node first = top.first_child();
    if (!first) return {};
    if (!first.next_sibling() && isTextNode(first)) return first.value();
    // Only joined text uses scratch, so the string keeps its old content on the two returns above.
    // The holder lies directly under the document, so a walk below an element needs no test for
    // it.
    scratch.clear();
    pugi::xml_node current = first;
    while (current && current != top) {
        if (isTextNode(current)) scratch += current.value();
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != top && !current.next_sibling()) current = current.parent();
        if (current != top) current = current.next_sibling();
    }
    return scratch;
}

DomError DomElementView::xml(std::string& out) const {
    if (!node_) return DomError::NullPointer;
    try {
        // Seldom asked for (a log line's text), so a stream serves.
        std::ostringstream text;
        pugi::xml_node(node_).print(text, "", pugi::format_raw);
        out = text.str();
        return DomError::None;
    } catch (const std::bad_alloc&) {
        return DomError::OutOfMemory;
    } catch (...) {
        return DomError::Failed;
    }
}

}  // namespace platform
