/*
 * Draws shapes into an array of full colour values and turns them into palette indexes only when
 * the GIF is made. SetColor chooses the colour for what follows and enters it in the palette.
 * Outlines go pixel by pixel through SetPixel; filled circles and sectors send the same outline
 * points to SpanPoint instead, which keeps the leftmost and rightmost x of each row for FillSpans
 * to fill. These row spans are shared, so one shape must be reset, collected and filled before the
 * next begins.
 */
#include "pages/charts/VGifCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Revolutions to radians, as the charts have always turned them.
constexpr double kTurn = 6.283184;

} // namespace

VGifCanvas::VGifCanvas(int width, int height)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
      m_pixels(size_t(m_width) * size_t(m_height), 0) {
    SetColor(kTransparentColour);
}

void VGifCanvas::SetColor(uint32_t colour) {
    // Values with 0xFF in the top byte share a single palette entry.
    if ((colour >> 24) == 0xFF)
        colour = kTransparentColour;
    m_colour = colour;
    if (m_paletteIndex.count(colour) || m_paletteFull)
        return;
    // Indexes are one byte, so a 257th distinct colour sets the flag, even if nothing is drawn
    // with it. Drawing goes on, but EncodeGif will refuse the image.
    if (m_palette.size() == 256) {
        m_paletteFull = true;
        return;
    }
    m_paletteIndex.emplace(colour, uint8_t(m_palette.size()));
    m_palette.push_back(colour);
}

uint32_t VGifCanvas::GetPixel(int x, int y) const {
    // Outside the canvas the result is the same 0 that an undrawn pixel holds.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_pixels[size_t(y) * m_width + x];
}

void VGifCanvas::SetPixel(int x, int y) {
    if (x >= 0 && y >= 0 && x < m_width && y < m_height)
        m_pixels[size_t(y) * m_width + x] = m_colour;
}

void VGifCanvas::PlotLine(int x1, int y1, int x2, int y2, PointFn point) {
    // Bresenham: the longer axis (a) runs one step at a time from its smaller end, the shorter
    // (b) follows the error term.
    const bool steep = std::abs(x2 - x1) < std::abs(y2 - y1);
    int a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
    int a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
    // Starting from the smaller end gives the same pixels whichever way round the ends are passed.
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const int da = a2 - a1;
    const int db = std::abs(b2 - b1);
    const int step = b2 > b1 ? 1 : -1;
    int b = b1;
    int e = da;
    // From (0,0) to (4,2), e starts at 4 and b rises after the second and fourth pixels: (0,0),
    // (1,0), (2,1), (3,1), (4,2).
    for (int a = a1; a <= a2; ++a) {
        if (steep)
            (this->*point)(b, a);
        else
            (this->*point)(a, b);
        e -= 2 * db;
        if (e < 0) {
            b += step;
            e += 2 * da;
        }
    }
}

void VGifCanvas::Line(int x1, int y1, int x2, int y2) {
    PlotLine(x1, y1, x2, y2, &VGifCanvas::SetPixel);
}

void VGifCanvas::Rect(int x1, int y1, int x2, int y2) {
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    for (int x = x1; x <= x2; ++x) {
        SetPixel(x, y1);
        SetPixel(x, y2);
    }
    for (int y = y1 + 1; y < y2; ++y) {
        SetPixel(x1, y);
        SetPixel(x2, y);
    }
}

void VGifCanvas::FillRect(int x1, int y1, int x2, int y2) {
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Clipping needs the sorted corners and allows the direct writes below; a rectangle wholly
    // outside leaves an empty loop.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, m_width - 1);
    y2 = std::min(y2, m_height - 1);
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            m_pixels[size_t(y) * m_width + x] = m_colour;
}

void VGifCanvas::CirclePoints(int cx, int cy, int r, PointFn point) {
    r = std::abs(r);
    int x = 0;
    int y = r;
    int d = 3 - 2 * r;
    // Walks one eighth of the circle and mirrors it; d tells when y must shrink. Radius 3 gives
    // the offsets (0,3), (1,3) and (2,2).
    while (x <= y) {
        const int points[8][2] = {{cx + x, cy + y}, {cx - x, cy + y}, {cx + x, cy - y},
                                  {cx - x, cy - y}, {cx + y, cy + x}, {cx - y, cy + x},
                                  {cx + y, cy - x}, {cx - y, cy - x}};
        for (const auto& p : points)
            (this->*point)(p[0], p[1]);
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
}

void VGifCanvas::Circle(int cx, int cy, int r) {
    CirclePoints(cx, cy, r, &VGifCanvas::SetPixel);
}

void VGifCanvas::FillCircle(int cx, int cy, int r) {
    ResetSpans();
    CirclePoints(cx, cy, r, &VGifCanvas::SpanPoint);
    FillSpans();
}

// Angles are in turns, from the positive x axis towards positive y. The outline is a radius, short
// chords along the arc and a radius back; a full turn or more becomes a circle without radii.
void VGifCanvas::WedgeOutline(int cx, int cy, int r, double from, double to, bool filled) {
    r = std::abs(r);
    if (r == 0) {
        SetPixel(cx, cy);
        return;
    }
    if (from > to)
        std::swap(from, to);
    if (to - from >= 1) {
        if (filled)
            FillCircle(cx, cy, r);
        else
            Circle(cx, cy, r);
        return;
    }
    if (filled)
        ResetSpans();
    auto line = [&](int x1, int y1, int x2, int y2) {
        if (filled)
            SpanLine(x1, y1, x2, y2);
        else
            Line(x1, y1, x2, y2);
    };
    double angle = from * kTurn;
    const double end = to * kTurn;
    // Chords are at most about 1.75 pixels long: a quarter turn at radius 100 takes 90 of them.
    // Radius 0 has returned earlier, so the division is defined.
    const double step = 1.75 / r;
    int px = cx + int(std::trunc(std::cos(angle) * r));
    int py = cy + int(std::trunc(std::sin(angle) * r));
    line(cx, cy, px, py);
    while (angle < end) {
        // The last step is cut short so that the arc meets the closing radius exactly at the end
        // angle.
        angle = std::min(angle + step, end);
        const int nx = cx + int(std::trunc(std::cos(angle) * r));
        const int ny = cy + int(std::trunc(std::sin(angle) * r));
        line(px, py, nx, ny);
        px = nx;
        py = ny;
    }
    line(cx, cy, px, py);
    if (filled)
        FillSpans();
}

void VGifCanvas::Wedge(int cx, int cy, int r, double from, double to) {
    WedgeOutline(cx, cy, r, from, to, false);
}

void VGifCanvas::FillWedgePart(int cx, int cy, int r, double from, double to) {
    WedgeOutline(cx, cy, r, from, to, true);
}

void VGifCanvas::FillWedge(int cx, int cy, int r, double from, double to) {
    r = std::abs(r);
    if (r == 0) {
        SetPixel(cx, cy);
        return;
    }
    if (from > to)
        std::swap(from, to);
    if (to - from >= 1) {
        FillCircle(cx, cy, r);
        return;
    }
    // Whole turns of the start come off both angles; a sector across the start of a turn is
    // filled in two parts, since a row's span cannot hold a sector that wraps round.
    const double turns = std::trunc(from);
    from -= turns;
    to -= turns;
    // For 0.9 to 1.8, the open gap between 0.8 and 0.9 lies between filled pixels of the same
    // rows, and one span would cover it. The parts 0.9 to 1 and 1 to 1.8 leave it open.
    if (to > 1) {
        FillWedgePart(cx, cy, r, from, 1);
        FillWedgePart(cx, cy, r, 1, to);
    } else {
        FillWedgePart(cx, cy, r, from, to);
    }
}

void VGifCanvas::ResetSpans() {
    // Left beyond right marks an empty row, which FillSpans passes over.
    m_spanLeft.assign(size_t(m_height), m_width);
    m_spanRight.assign(size_t(m_height), -1);
}

void VGifCanvas::SpanPoint(int x, int y) {
    if (y < 0 || y >= m_height)
        return;
    // x is kept even outside the canvas, since it still bounds the row; FillSpans clips it. Ends
    // of -5 and 12 fill columns 0 to 12.
    m_spanLeft[y] = std::min(m_spanLeft[y], x);
    m_spanRight[y] = std::max(m_spanRight[y], x);
}

void VGifCanvas::FillSpans() {
    for (int y = 0; y < m_height; ++y) {
        const int left = std::max(m_spanLeft[y], 0);
        const int right = std::min(m_spanRight[y], m_width - 1);
        for (int x = left; x <= right; ++x)
            m_pixels[size_t(y) * m_width + x] = m_colour;
    }
}

bool VGifCanvas::EncodeGif() {
    if (m_pixels.empty() || m_paletteFull)
        return false;
    std::vector<uint8_t> indexes(m_pixels.size());
    // Runs of one colour are the rule in a chart: the last look-up is kept.
    uint32_t lastColour = m_pixels[0];
    auto found = m_paletteIndex.find(lastColour);
    // A colour that was never entered in the palette fails the whole image, and this goes for the
    // 0 of undrawn pixels as well.
    if (found == m_paletteIndex.end())
        return false;
    uint8_t lastIndex = found->second;
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        if (m_pixels[i] != lastColour) {
            lastColour = m_pixels[i];
            found = m_paletteIndex.find(lastColour);
            if (found == m_paletteIndex.end())
                return false;
            lastIndex = found->second;
        }
        indexes[i] = lastIndex;
    }
    // The leading colons select the free function; without them the member would be looked up.
    return ::EncodeGif(m_width, m_height, indexes.data(), m_palette, m_output);
}
