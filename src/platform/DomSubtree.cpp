#include <pugixml.hpp>

#include "platform/DomDocument.h"

namespace platform {

std::vector<DomTreeItem> DomNode::subtreeItems() const {
    follow();
    std::vector<DomTreeItem> items;
    if (attribute_ || !node_ || pugi::xml_node(node_).type() != pugi::node_element)
        return items;
    const pugi::xml_node top(node_);
    items.reserve(16);  // a payload of the families' size, in an allocation of the small kind
    // Depth first without recursion, so that a deeply nested document costs no stack.
    pugi::xml_node current = top;
    int32_t parent = -1;
    while (true) {
        const pugi::xml_node_type type = current.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            items.push_back(
                {{}, current.value(), type == pugi::node_pcdata ? DomNodeType::Text : DomNodeType::CData, parent});
        } else if (type == pugi::node_element) {
            const auto index = static_cast<int32_t>(items.size());
            items.push_back({current.name(), {}, DomNodeType::Element, parent});
            // Walked by hand: the library's attribute range costs more than the attributes themselves.
            for (pugi::xml_attribute attribute = current.first_attribute(); attribute;
                 attribute = attribute.next_attribute())
                items.push_back({attribute.name(), attribute.value(), DomNodeType::Attribute, index});
            if (const pugi::xml_node child = current.first_child()) {
                parent = index;
                current = child;
                continue;
            }
        }
        while (current != top && !current.next_sibling()) {
            current = current.parent();
            parent = items[static_cast<size_t>(parent)].parent;
        }
        if (current == top)
            return items;
        current = current.next_sibling();
    }
}

}  // namespace platform
