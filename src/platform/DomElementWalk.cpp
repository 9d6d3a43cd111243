#include <pugixml.hpp>

#include "platform/DomContent.h"
#include "platform/DomDocument.h"

namespace platform {

void DomNode::forEachElement(const std::function<void(const DomWalkStep& step)>& visit) const {
    follow();
    if (attribute_ || !node_)
        return;
    DomWalkStep step(content_);
    step.path_.reserve(16);  // deeper documents grow it
    const auto enter = [&](pugi::xml_node element) {
        step.path_.emplace_back(element.name());
        step.node_ = element.internal_object();
        visit(step);
    };
    const pugi::xml_node top(node_);
    if (top.type() == pugi::node_element)
        enter(top);
    // Only elements have children, and a child is walked into only once it was entered: every node climbed
    // to below `top` is an entered element.
    pugi::xml_node current = top.first_child();
    while (current) {
        if (current.type() == pugi::node_element && current.internal_object() != content_->holder) {
            enter(current);
            if (const pugi::xml_node child = current.first_child()) {
                current = child;
                continue;
            }
            step.path_.pop_back();
        }
        pugi::xml_node next = current.next_sibling();
        while (!next) {
            current = current.parent();
            if (current == top)
                return;
            step.path_.pop_back();
            next = current.next_sibling();
        }
        current = next;
    }
}

}  // namespace platform
