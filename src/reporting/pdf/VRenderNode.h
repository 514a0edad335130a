// The tree a PDF report is laid out into before it is written: pages, containers at an offset,
// texts and horizontal lines. Positions are points; y grows upward, so content placed further
// down a container has more negative offsets, and a container's height is measured downward.
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vantrel::Reporting {

class RenderNode {
public:
    virtual ~RenderNode() = default;
    // 0 layout, 1 text, 2 page, 3 horizontal line.
    virtual int GetKind() const = 0;

    int width = 0;
    int height = 0;
    std::vector<std::shared_ptr<RenderNode>> children;
};

class LayoutRenderNode : public RenderNode {
public:
    LayoutRenderNode(int x = 0, int y = 0) : xOffset(x), yOffset(y) {}
    int GetKind() const override { return 0; }
    // Wraps the node at (x, y) relative to this node and grows this node's extent.
    void AddChild(std::shared_ptr<RenderNode> node, int x, int y);

    int xOffset;
    int yOffset;
};

class TextRenderNode : public RenderNode {
public:
    TextRenderNode(const Vantrel::String& text, int size, int weight, int textWidth)
        : text(text), size(size), weight(weight) {
        width = textWidth;
        height = size;
    }
    int GetKind() const override { return 1; }

    Vantrel::String text;
    int size;
    int weight;
};

class PageRenderNode : public RenderNode {
public:
    // The content root sits at (left, top) of the page.
    PageRenderNode(int left, int top);
    int GetKind() const override { return 2; }
    LayoutRenderNode& GetContent() const { return *content; }

    std::shared_ptr<LayoutRenderNode> content;
};

class HorizontalLineRenderNode : public RenderNode {
public:
    explicit HorizontalLineRenderNode(int length) : length(length) {
        width = length;
        height = 2;
    }
    int GetKind() const override { return 3; }

    int length;
    double lineWidth = 1.5;
    uint32_t colour = 0x7F7F7F;
};

} // namespace Vantrel::Reporting
