#include <pugixml.hpp>

#include "platform/DomContent.h"
#include "platform/DomDocument.h"

namespace platform {
namespace {

// pugixml's own walk of the descendants, which reaches each node without a library call per step; the
// open elements' names follow from each node's depth.
class ElementWalker : public pugi::xml_tree_walker {
  public:
    // `path` and `current` are the ones `step` shows.
    ElementWalker(std::vector<std::string_view>& path, pugi::xml_node_struct*& current,
                  const DomWalkStep& step, const std::function<void(const DomWalkStep&)>& visit,
                  pugi::xml_node_struct* holder)
        : path_(path), current_(current), step_(step), visit_(visit), holder_(holder), base_(path.size()) {}

    bool for_each(pugi::xml_node& node) override {
        if (node.type() != pugi::node_element) return true;
        const size_t level = static_cast<size_t>(depth());
        if (skippedDepth_ >= 0) {
            if (static_cast<int>(level) > skippedDepth_) return true;
            skippedDepth_ = -1;
        }
        if (node.internal_object() == holder_) {
            skippedDepth_ = static_cast<int>(level);
            return true;
        }
        path_.resize(base_ + level);
        path_.emplace_back(node.name());
        current_ = node.internal_object();
        visit_(step_);
        return true;
    }

  private:
    std::vector<std::string_view>& path_;
    pugi::xml_node_struct*& current_;
    const DomWalkStep& step_;
    const std::function<void(const DomWalkStep&)>& visit_;
    pugi::xml_node_struct* holder_;  // the removed nodes' element, whose subtree is passed over
    const size_t base_;              // the names above the walked descendants: the start's own, if any
    int skippedDepth_ = -1;          // the holder's depth while inside it
};

}  // namespace

void DomNode::forEachElement(const std::function<void(const DomWalkStep& step)>& visit) const {
    follow();
    if (attribute_ || !node_) return;
    DomWalkStep step(content_);
    step.path_.reserve(16);  // deeper documents grow it
    pugi::xml_node top(node_);
    if (top.type() == pugi::node_element) {
        step.path_.emplace_back(top.name());
        step.node_ = node_;
        visit(step);
    }
    ElementWalker walker(step.path_, step.node_, step, visit, content_->holder);
    (void)top.traverse(walker);
}

}  // namespace platform
