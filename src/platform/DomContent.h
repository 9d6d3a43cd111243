#pragma once

// What a DomDocument and every handle into it share: the parsed tree, the nodes removed from it, and where
// the nodes that moved into another document live now.

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <unordered_map>

namespace platform {

struct DomContent;

// Where a moved node or attribute lives now.
struct DomMoveTarget {
    std::shared_ptr<DomContent> content;
    void* object = nullptr;  // a pugi::xml_node_struct* or pugi::xml_attribute_struct*
};

struct DomContent {
    std::string text;  // the parsed text, which the tree's names and values point into
    pugi::xml_document document;
    pugi::xml_node_struct* holder = nullptr;  // null until a node was removed
    // Keyed by the node or attribute left behind; those stay in the holder, so no key is reused.
    std::unordered_map<const void*, DomMoveTarget> moved;

    // The element that removed nodes live under: the document's last child, created on first need.
    [[nodiscard]] pugi::xml_node_struct* removedHolder();
    [[nodiscard]] bool isRemoved(pugi::xml_node_struct* node) const;
    [[nodiscard]] pugi::xml_node_struct* rootElement() const;
};

// Records that the subtree at `source` of `from` was copied to `copy` of `to`, node by node.
void recordMove(DomContent& from, pugi::xml_node source, const std::shared_ptr<DomContent>& to,
                pugi::xml_node copy);

}  // namespace platform
