#include "platform/DomContent.h"

#include <new>

namespace platform {

pugi::xml_node_struct* DomContent::removedHolder() {
    if (!holder) {
        // Nameless, so that no name test of a query matches it.
        const pugi::xml_node created = document.append_child(pugi::node_element);
        if (!created) throw std::bad_alloc();
        holder = created.internal_object();
    }
    return holder;
}

bool DomContent::isRemoved(pugi::xml_node_struct* node) const {
    if (!holder) return false;
    pugi::xml_node current(node);
    while (current.parent() && current.parent().type() != pugi::node_document) current = current.parent();
    return current.internal_object() == holder;
}

pugi::xml_node_struct* DomContent::rootElement() const {
    for (pugi::xml_node child : document.children()) {
        if (child.type() == pugi::node_element && child.internal_object() != holder)
            return child.internal_object();
    }
    return nullptr;
}

void recordMove(DomContent& from, pugi::xml_node source, const std::shared_ptr<DomContent>& to,
                pugi::xml_node copy) {
    // A copy has its source's shape, so both trees are walked in step, without recursion.
    pugi::xml_node s = source;
    pugi::xml_node c = copy;
    for (;;) {
        from.moved[s.internal_object()] = {to, c.internal_object()};
        pugi::xml_attribute copiedAttribute = c.first_attribute();
        for (pugi::xml_attribute attribute = s.first_attribute(); attribute;
             attribute = attribute.next_attribute(), copiedAttribute = copiedAttribute.next_attribute()) {
            from.moved[attribute.internal_object()] = {to, copiedAttribute.internal_object()};
        }
        if (s.first_child()) {
            s = s.first_child();
            c = c.first_child();
            continue;
        }
        while (s != source && !s.next_sibling()) {
            s = s.parent();
            c = c.parent();
        }
        if (s == source) return;
        s = s.next_sibling();
        c = c.next_sibling();
    }
}

}  // namespace platform
