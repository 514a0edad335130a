// The drawing surface of the generated images: a rectangle of 0xRRGGBB colour values with the
// palette of the colours drawn, a few primitives and the GIF89a writer.
#pragma once

#include "pages/charts/VGifEncoder.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// Every colour whose top byte is 0xFF is this one transparent colour.
constexpr uint32_t kTransparentColour = 0xFFFFFFFFu;

class VGifCanvas {
public:
    // All pixels 0; the palette holds the transparent colour as entry 0, which is current.
    VGifCanvas(int width, int height);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Makes the colour current and registers it in the palette on first use.
    void SetColor(uint32_t colour);
    uint32_t GetColor() const { return m_colour; }
    // The colour of a pixel (0 outside the canvas).
    uint32_t GetPixel(int x, int y) const;
    const std::vector<uint32_t>& GetPalette() const { return m_palette; }

    // The primitives draw in the current colour; points outside the canvas are skipped.
    void SetPixel(int x, int y);
    void Line(int x1, int y1, int x2, int y2);
    void Rect(int x1, int y1, int x2, int y2);
    void FillRect(int x1, int y1, int x2, int y2);
    void Circle(int cx, int cy, int r);
    void FillCircle(int cx, int cy, int r);
    // Sectors; angles in revolutions, 0 pointing right, growing clockwise on screen.
    void Wedge(int cx, int cy, int r, double from, double to);
    void FillWedge(int cx, int cy, int r, double from, double to);

    // Appends the GIF file to the output: false (nothing appended) when the canvas is empty,
    // the palette has more than 256 colours or a pixel's colour was never made current.
    bool EncodeGif();
    const VBitWriter& GetOutput() const { return m_output; }
    void ClearOutput() { m_output.Clear(); }

private:
    using PointFn = void (VGifCanvas::*)(int, int);
    void PlotLine(int x1, int y1, int x2, int y2, PointFn point);
    void CirclePoints(int cx, int cy, int r, PointFn point);
    void WedgeOutline(int cx, int cy, int r, double from, double to, bool filled);
    void FillWedgePart(int cx, int cy, int r, double from, double to);
    void ResetSpans();
    void SpanPoint(int x, int y);
    void SpanLine(int x1, int y1, int x2, int y2) {
        PlotLine(x1, y1, x2, y2, &VGifCanvas::SpanPoint);
    }
    void FillSpans();

    int m_width;
    int m_height;
    uint32_t m_colour = 0;
    std::vector<uint32_t> m_pixels;
    std::vector<int> m_spanLeft;
    std::vector<int> m_spanRight;
    std::vector<uint32_t> m_palette;
    std::unordered_map<uint32_t, uint8_t> m_paletteIndex;
    // Colours registered beyond the 256 a GIF can hold: encoding then fails.
    bool m_paletteFull = false;
    VBitWriter m_output;
};
