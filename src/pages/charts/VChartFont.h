// The bitmap font of the generated images: a glyph table built from a glyph-strip image (an
// 8-bit greyscale TGA), measuring, wrapping and drawing texts on a canvas.
#pragma once

#include "base/StringT.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VGifCanvas;

enum ChartTextAlign : int { ALIGN_LEFT = 0, ALIGN_CENTRE = 1, ALIGN_RIGHT = 2 };

class VBitmapFont {
public:
    VBitmapFont(const uint8_t* image, size_t size);
    // Builds the glyph table from the image; false (and an empty table) when it is refused.
    bool Load(const uint8_t* image, size_t size);

    int GetCellHeight() const { return m_cellHeight; }
    // The pixel width of the text up to its first line break.
    int LineWidth(const Vantrel::String& text) const;
    // The pixel width of the widest line.
    int MaxLineWidth(const Vantrel::String& text) const;
    // The cell height times the number of lines (an empty text is one line).
    int TextHeight(const Vantrel::String& text) const;
    // Turns spaces and hyphens into line breaks so that the lines fit the width.
    void WrapText(Vantrel::String& text, int width) const;
    // Draws in the canvas's current colour: left to right from (x, y), or reading upwards.
    void DrawText(VGifCanvas& canvas, const Vantrel::String& text, int x, int y, int align) const;
    void DrawTextVertical(VGifCanvas& canvas, const Vantrel::String& text, int x, int y,
                          int align) const;

private:
    struct Glyph {
        int width = 0;
        int offset = 0;
    };
    // The text in the chart's 8-bit code page.
    static std::string ToCodePage(const Vantrel::String& text);
    static unsigned char CodePageByte(char16_t c);
    int ByteWidth(unsigned char c) const;
    int LineWidthAt(const std::string& bytes, size_t start) const;
    void DrawLines(VGifCanvas& canvas, const Vantrel::String& text, int x, int y, int align,
                   bool vertical) const;

    Glyph m_glyphs[128];
    std::vector<uint8_t> m_strip;
    int m_stripWidth = 0;
    int m_cellHeight = 0;
};

// The one font of all chart and status images, built from the program's glyph strip.
const VBitmapFont& GetChartFont();
