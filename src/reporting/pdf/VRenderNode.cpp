/*
 * Builds the report tree by putting each added node under a wrapper that holds its offset, while
 * the parent's extent grows to take it in.
 */
#include "reporting/pdf/VRenderNode.h"

#include <algorithm>

namespace Vantrel::Reporting {

void LayoutRenderNode::AddChild(std::shared_ptr<RenderNode> node, int x, int y) {
    auto wrapper = std::make_shared<LayoutRenderNode>(x - xOffset, y - yOffset);
    wrapper->width = node->width;
    wrapper->height = node->height;
    // Read before the move below leaves node null.
    const int nodeWidth = node->width, nodeHeight = node->height;
    wrapper->children.push_back(std::move(node));
    width = std::max(width, wrapper->xOffset + nodeWidth);
    // A node 12 high at offset -30 reaches 42 down.
    height = std::max(height, nodeHeight - wrapper->yOffset);
    children.push_back(std::move(wrapper));
}

PageRenderNode::PageRenderNode(int left, int top)
    : content(std::make_shared<LayoutRenderNode>(left, top)) {
    children.push_back(content);
}

} // namespace Vantrel::Reporting
