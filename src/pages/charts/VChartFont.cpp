/*
 * Cuts one wide strip image into glyphs by looking for blank pixel columns, then measures, wraps
 * and draws texts with the resulting table. Load must succeed before anything has a size: after a
 * refused image the widths and heights are 0 and nothing is drawn. Width measuring and drawing
 * turn the text into bytes, one for each character, and look these up; wrapping works on the
 * UTF-16 text itself, because it writes the line breaks back into it. All of them must count
 * widths alike, or aligned and wrapped texts would miss their place.
 */
#include "pages/charts/VChartFont.h"

#include "pages/charts/VGifCanvas.h"

#include <algorithm>

using Vantrel::String;

// The glyph strip compiled into the program (generated from font/ChartFont.tga).
extern const uint8_t kChartFontImage[];
extern const size_t kChartFontImageSize;

namespace {

constexpr size_t kHeaderSize = 18;

// The order of the glyphs in the strip.
const char kGlyphOrder[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                           "`~!@#$%^&*()-_=+\\|[]{};:'\",.<>/? ";

// Windows-1252 has these characters in 0x80..0x9F; they have no glyph but are no unknown
// character either.
const char16_t kWindows1252High[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                     0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                     0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};

} // namespace

VBitmapFont::VBitmapFont(const uint8_t* image, size_t size) {
    Load(image, size);
}

bool VBitmapFont::Load(const uint8_t* image, size_t size) {
    // The old table goes first, so a refused image leaves an empty font and not the previous one.
    for (Glyph& glyph : m_glyphs)
        glyph = Glyph();
    m_strip.clear();
    m_stripWidth = 0;
    m_cellHeight = 0;
    // The size test must precede the header reads. The descriptor byte 8 means, in a TGA, that
    // rows are stored from the bottom up; DrawLines relies on that order.
    if (!image || size <= kHeaderSize || image[16] != 8 || image[17] != 8)
        return false;
    const int width = image[12] | image[13] << 8;
    const int height = image[14] | image[15] << 8;
    if (size < kHeaderSize + size_t(width) * size_t(height))
        return false;
    m_strip.assign(image + kHeaderSize, image + kHeaderSize + size_t(width) * height);
    m_stripWidth = width;
    m_cellHeight = height;

    const char* current = kGlyphOrder;
    // A blank column ends a glyph only once it has ink, so wider gaps do no harm. With ink in
    // columns 0 to 2 and 5 to 6, 'A' gets offset 0 and width 3, 'B' offset 5 and width 2.
    // Characters the strip doesn't reach keep width 0.
    for (int j = 0; j < width && *current; ++j) {
        bool ink = false;
        // The top row counts here although DrawLines never draws it, so a mark there can give a
        // glyph columns that look blank, as a space needs.
        for (int row = 0; row < height && !ink; ++row)
            ink = m_strip[size_t(row) * width + j] != 0;
        Glyph& glyph = m_glyphs[static_cast<unsigned char>(*current)];
        if (ink) {
            if (glyph.width == 0)
                glyph.offset = j;
            ++glyph.width;
        } else if (glyph.width != 0) {
            ++current;
        }
    }
    return true;
}

// U+00E9 becomes 0x80 and vanishes from the text, while U+03B1 becomes a visible '?'. Line breaks
// pass through unchanged, which the line loops depend on.
unsigned char VBitmapFont::CodePageByte(char16_t c) {
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    // In the code page but above 0x7F: no glyph and no width. Anything else is unknown.
    if ((c >= 0xA0 && c <= 0xFF) ||
        std::find(std::begin(kWindows1252High), std::end(kWindows1252High), c) !=
            std::end(kWindows1252High))
        return 0x80;
    return '?';
}

std::string VBitmapFont::ToCodePage(const String& text) {
    std::string bytes;
    const char16_t* chars = text.GetText();
    const int length = int(text.GetLength());
    bytes.reserve(size_t(length));
    for (int i = 0; i < length; ++i) {
        // A surrogate pair is one character.
        if (chars[i] >= 0xD800 && chars[i] < 0xDC00 && i + 1 < length && chars[i + 1] >= 0xDC00 &&
            chars[i + 1] < 0xE000)
            ++i;
        // After a pair, i stands on its second half, which yields a single '?'. The bytes can
        // therefore be fewer than the UTF-16 units, and indexes into the two don't match.
        bytes += char(CodePageByte(chars[i]));
    }
    return bytes;
}

// The extra column is the gap after a glyph, counted after the last one too: glyphs 3 and 2 wide
// measure 4 + 3 = 7. The range test guards the 128-entry table.
int VBitmapFont::ByteWidth(unsigned char c) const {
    if (c >= 128 || m_glyphs[c].width == 0)
        return 0;
    return m_glyphs[c].width + 1;
}

int VBitmapFont::LineWidthAt(const std::string& bytes, size_t start) const {
    int width = 0;
    for (size_t i = start; i < bytes.size() && bytes[i] != '\n'; ++i)
        width += ByteWidth(static_cast<unsigned char>(bytes[i]));
    return width;
}

int VBitmapFont::LineWidth(const String& text) const {
    return LineWidthAt(ToCodePage(text), 0);
}

int VBitmapFont::MaxLineWidth(const String& text) const {
    const std::string bytes = ToCodePage(text);
    int widest = 0;
    int width = 0;
    for (char c : bytes) {
        if (c == '\n') {
            widest = std::max(widest, width);
            width = 0;
        } else {
            width += ByteWidth(static_cast<unsigned char>(c));
        }
    }
    // The last line has no break after it and is compared here.
    return std::max(widest, width);
}

int VBitmapFont::TextHeight(const String& text) const {
    int lines = 1;
    const char16_t* chars = text.GetText();
    for (unsigned i = 0; i < text.GetLength(); ++i)
        if (chars[i] == u'\n')
            ++lines;
    return m_cellHeight * lines;
}

// Breaks replace characters, so the length stays the same and a hyphen chosen for a break
// disappears. A word wider than the limit stays whole. With every character 4 wide and a limit of
// 10, "ab cd ef" is found too wide at the second space (20), breaks at the first, then at the end
// breaks at the second.
void VBitmapFont::WrapText(String& text, int width) const {
    std::u16string chars(text.GetText(), size_t(text.GetLength()));
    // One code-page byte per character; the second half of a surrogate pair adds nothing.
    auto charWidth = [&](size_t i) -> int {
        const char16_t c = chars[i];
        if (c >= 0xDC00 && c < 0xE000 && i > 0 && chars[i - 1] >= 0xD800 && chars[i - 1] < 0xDC00)
            return 0;
        return ByteWidth(CodePageByte(c));
    };
    int running = 0;
    size_t candidate = std::u16string::npos;
    for (size_t i = 0; i < chars.size(); ++i) {
        const char16_t c = chars[i];
        if (c == u' ' || c == u'-') {
            if (running >= width) {
                // Without an earlier space or hyphen on this line, the break falls on the current
                // one. Going back to it measures the moved word again as part of the new line;
                // each return uses up one candidate, so the loop ends.
                const size_t at = candidate != std::u16string::npos ? candidate : i;
                chars[at] = u'\n';
                running = 0;
                candidate = std::u16string::npos;
                i = at; // go on right after the break
            } else {
                candidate = i;
                running += charWidth(i);
            }
        } else if (c == u'\n') {
            // A line exactly as wide as the limit stays whole here. After a break the scan returns
            // to the candidate and meets this line break again with a fresh count.
            if (running > width && candidate != std::u16string::npos) {
                chars[candidate] = u'\n';
                i = candidate;
            }
            running = 0;
            candidate = std::u16string::npos;
        } else {
            running += charWidth(i);
        }
    }
    // One break is enough: the part before the candidate was below the limit, and the part after
    // it has no further place to break.
    if (running > width && candidate != std::u16string::npos)
        chars[candidate] = u'\n';
    text = String(chars.c_str());
}

void VBitmapFont::DrawLines(VGifCanvas& canvas, const String& text, int x, int y, int align,
                            bool vertical) const {
    const std::string bytes = ToCodePage(text);
    auto lineStart = [&](size_t at) {
        const int width = LineWidthAt(bytes, at);
        const int origin = vertical ? y : x;
        if (align == ALIGN_CENTRE)
            return vertical ? origin + width / 2 : origin - width / 2;
        if (align == ALIGN_RIGHT)
            return vertical ? origin + width : origin - width;
        return origin;
    };
    int start = lineStart(0);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            if (vertical)
                x += m_cellHeight;
            else
                y += m_cellHeight;
            start = lineStart(i + 1);
            continue;
        }
        // Skipped without advancing, just as ByteWidth counts them as 0.
        if (c >= 128 || m_glyphs[c].width == 0)
            continue;
        const Glyph& glyph = m_glyphs[c];
        // Stored rows are taken from the second highest down to row 0, so a line paints one pixel
        // row less than the cell height.
        for (int r = 1; r < m_cellHeight; ++r) {
            const uint8_t* row = &m_strip[size_t(m_cellHeight - 1 - r) * m_stripWidth];
            for (int k = 0; k < glyph.width; ++k) {
                if (!row[glyph.offset + k])
                    continue;
                if (vertical)
                    canvas.SetPixel(x + r - 1, start - k);
                else
                    canvas.SetPixel(start + k, y + r - 1);
            }
        }
        start += vertical ? -(glyph.width + 1) : glyph.width + 1;
    }
}

void VBitmapFont::DrawText(VGifCanvas& canvas, const String& text, int x, int y, int align) const {
    DrawLines(canvas, text, x, y, align, false);
}

void VBitmapFont::DrawTextVertical(VGifCanvas& canvas, const String& text, int x, int y,
                                   int align) const {
    DrawLines(canvas, text, x, y, align, true);
}

const VBitmapFont& GetChartFont() {
    // Built on the first call and shared by all later ones.
    static const VBitmapFont font(kChartFontImage, kChartFontImageSize);
    return font;
}
