// Measures text set in Helvetica or Helvetica-Bold and breaks it into lines of a given width.
// Widths and heights are in twips (1/20 point); line positions in points.
#pragma once

#include "base/StringT.h"

#include <memory>
#include <vector>

struct VTextLine {
    Vantrel::String text;
    int x = 0; // points from the left of the wrapped block
    int y = 0; // points from its top, growing downward
};
using VTextLineList = std::vector<std::unique_ptr<VTextLine>>;

struct VTextExtent {
    int width = 0;
    int height = 0;
};

class VTextMetrics {
public:
    VTextMetrics() = default;

    // size in points; weight 700 is bold, any other weight regular.
    void SetFont(int size, int weight);
    VTextExtent Measure(const Vantrel::String& text) const;
    int GetWidth(const Vantrel::String& text) const { return Measure(text).width; }
    // Breaks text into lines no wider than width twips at spaces, "@" and carriage returns; a
    // word wider than that stands on a line of its own. alignment: 0 left, 1 centred, 2 right.
    void WrapText(const Vantrel::String& text, int width, int alignment, int weight, int size,
                  VTextLineList& lines, int& widestLine, int& widestWord);

private:
    int Width(std::u16string_view text) const;

    int m_size = 8;
    int m_weight = 400;
};
