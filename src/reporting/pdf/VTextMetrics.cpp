/*
 * Adds up character widths from the Helvetica tables and uses them to break text into positioned
 * lines. WrapText sets the font first, then takes one word at a time together with the delimiter
 * before it, and either joins both to the pending line or ends that line. A line is written out
 * when a word or a carriage return breaks it or when the text runs out, so the pending text, its
 * width and its word count have to change together.
 */
#include "reporting/pdf/VTextMetrics.h"

#include "reporting/pdf/VPdfEncoding.h"

#include <algorithm>
#include <cstdint>

using Vantrel::String;

// Generated at build time from the fonts' metric files, in 1/1000 of the font size.
extern const uint16_t kHelveticaWidths[256];
extern const uint16_t kHelveticaBoldWidths[256];
extern const int kHelveticaHeight;
extern const int kHelveticaBoldHeight;

namespace {

bool IsWhiteSpace(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u' ';
}

// Tabs and newlines are not delimiters: they stay inside a word and are measured with it.
bool IsDelimiter(char16_t c) {
    return c == u' ' || c == u'@' || c == u'\r';
}

} // namespace

void VTextMetrics::SetFont(int size, int weight) {
    m_size = size;
    m_weight = weight;
}

int VTextMetrics::Width(std::u16string_view text) const {
    const uint16_t* widths = m_weight == 700 ? kHelveticaBoldWidths : kHelveticaWidths;
    // The sum is rounded once, so a whole can differ from its parts: at size 12 one character of
    // width 556 is 133 twips, but two together are 267, not 266.
    int64_t sum = 0;
    for (char16_t c : text)
        sum += widths[static_cast<unsigned char>(PdfAnsiByte(c))];
    // 20 twips a point, widths in 1/1000 of the size; rounded to the nearest twip.
    return static_cast<int>((sum * m_size * 20 + 500) / 1000);
}

VTextExtent VTextMetrics::Measure(const String& text) const {
    const int height = m_weight == 700 ? kHelveticaBoldHeight : kHelveticaHeight;
    return {Width({text.GetText(), text.GetLength()}), (height * m_size * 20 + 500) / 1000};
}

void VTextMetrics::WrapText(const String& text, int width, int alignment, int weight, int size,
                            VTextLineList& lines, int& widestLine, int& widestWord) {
    SetFont(size, weight);
    lines.clear();
    widestLine = 0;
    widestWord = 0;
    const std::u16string_view all(text.GetText(), text.GetLength());
    std::u16string line;
    int lineWidth = 0, words = 0, emitted = 0, top = 0, height = 0;

    auto emit = [&](int measured) {
        int x = 0;
        if (alignment == 1)
            x = (width - measured) / 2;
        else if (alignment == 2)
            x = width - measured;
        auto entry = std::make_unique<VTextLine>();
        entry->text = String(line.c_str());
        entry->x = x / 20;
        entry->y = top / 20;
        lines.push_back(std::move(entry));
    };

    // Every word of one font and size is as high as the font's line.
    const int tokenHeight = Measure(String()).height;
    size_t pos = 0;
    while (pos < all.size()) {
        while (pos < all.size() && IsDelimiter(all[pos]))
            ++pos;
        if (pos == all.size())
            break;
        size_t end = pos;
        while (end < all.size() && !IsDelimiter(all[end]))
            ++end;
        const std::u16string_view token = all.substr(pos, end - pos);
        const int tokenWidth = Width(token);
        // The delimiter just before the word, once a word has been placed.
        const bool hasDelimiter = (emitted > 0 || words > 0) && pos > 0;
        // Only the last delimiter of a run is looked at, so several spaces between two words
        // become one.
        const char16_t delimiter = hasDelimiter ? all[pos - 1] : 0;
        const int delimiterWidth = hasDelimiter ? Width({&delimiter, 1}) : 0;
        height = std::max(height, tokenHeight);
        widestWord =
            std::max(widestWord,
                     tokenWidth + (hasDelimiter && !IsWhiteSpace(delimiter) ? delimiterWidth : 0));
        // A line that would exactly fill the width breaks as well: 600 + 340 + 60 is not below
        // 1000.
        const bool breaks = (hasDelimiter && delimiter == u'\r') ||
                            lineWidth + tokenWidth + (words > 0 ? delimiterWidth : 0) >= width;
        if (!breaks) {
            if (hasDelimiter && (words > 0 || delimiter != u' ')) {
                line.push_back(delimiter);
                lineWidth += delimiterWidth;
            }
            line.append(token);
            lineWidth += tokenWidth;
            ++words;
        } else if (words > 0) {
            emit(lineWidth);
            widestLine = std::max(widestLine, lineWidth);
            top += height;
            height = 0;
            // A space or carriage return is dropped at the break, but "@" moves down with its
            // word: "ab@cd" becomes "ab" and "@cd".
            if (delimiter == u'\r' || delimiter == u' ' || !hasDelimiter) {
                line.assign(token);
                lineWidth = tokenWidth;
            } else {
                line.assign(1, delimiter);
                line.append(token);
                lineWidth = delimiterWidth + tokenWidth;
            }
            // A word wider than the block can also land here; its width alone makes the next word
            // break, so it still ends up by itself.
            words = 1;
        } else {
            line.append(token);
            emit(tokenWidth);
            widestLine = std::max(widestLine, tokenWidth);
            top += height;
            height = 0;
            if (!hasDelimiter || delimiter == u'\r' || delimiter == u' ') {
                line.clear();
                lineWidth = 0;
            } else {
                line.assign(1, delimiter);
                lineWidth = delimiterWidth;
            }
            words = 0;
        }
        if (breaks)
            ++emitted;
        pos = end;
    }
    // The last line has not been through a break, so its width is counted here.
    widestLine = std::max(widestLine, lineWidth);
    // An over-wide last word leaves nothing behind it: no empty line after it (an empty text
    // still gives its one empty line).
    if (line.empty() && emitted > 0)
        return;
    emit(lineWidth);
}
