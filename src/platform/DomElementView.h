#pragma once

// A light, read-only walk over the elements of a parsed document, for reading a large tree once: a view
// takes no share of its document and makes no copy of a name or a text it can point at. It stays valid
// while its document's content lives and is not changed; like the document, it belongs to one thread.

#include <array>
#include <string>
#include <string_view>

#include "platform/DomDocument.h"

namespace pugi {
struct xml_node_struct;
}

namespace platform {

// An element, or null.
class DomElementView {
  public:
    DomElementView() = default;
    // The element `node` is; null for any other node. `node` itself keeps the content alive.
    explicit DomElementView(const DomNode& node);

    explicit operator bool() const { return node_ != nullptr; }

    [[nodiscard]] std::string_view name() const;
    // Child elements only, in document order.
    [[nodiscard]] DomElementView firstChild() const;
    [[nodiscard]] DomElementView nextSibling() const;
    // This element, or else the first of its descendants in document order, with the given name; null when
    // there is none.
    [[nodiscard]] DomElementView findNamed(std::string_view name) const;
    // DomNode::text's text: the element's single text where it lies, or else its descendants' texts joined
    // in `scratch`. The view lasts until the document changes or `scratch` does.
    [[nodiscard]] std::string_view text(std::string& scratch) const;
    // DomNode::xml's serialisation of the element.
    [[nodiscard]] DomError xml(std::string& out) const;

  private:
    explicit DomElementView(pugi::xml_node_struct* node) : node_(node) {}

    pugi::xml_node_struct* node_ = nullptr;
};

// The first child element of each of `names`, found in one walk of the children; null where there is none.
template <size_t Count>
[[nodiscard]] std::array<DomElementView, Count> childrenNamed(
    const DomElementView& parent, const std::array<std::string_view, Count>& names) {
    std::array<DomElementView, Count> found;
    size_t missing = Count;
    for (DomElementView child = parent.firstChild(); child && missing > 0; child = child.nextSibling()) {
        const std::string_view name = child.name();
        for (size_t index = 0; index < Count; ++index) {
            if (name != names[index]) continue;
            if (!found[index]) {
                found[index] = child;
                --missing;
            }
            break;
        }
    }
    return found;
}

}  // namespace platform
