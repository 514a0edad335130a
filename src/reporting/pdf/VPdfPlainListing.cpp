/*
 * Wraps each stored line to the page width and writes the pieces downward, opening a new page once
 * the current one is full. The first page is opened before the list is checked, so an empty list
 * still leaves one page.
 */
#include "reporting/pdf/VPdfPlainListing.h"

#include "reporting/pdf/VPdfDocument.h"

namespace {

VPdfTextBlock& StartPage(VPdfDocument& document) {
    VPdfPage& page = document.NewPage();
    VPdfTextBlock& text = page.BeginText(12);
    text.SetLeading(14);
    text.SetTextMatrix(72, page.GetHeight() - 72);
    return text;
}

} // namespace

void VPdfPlainListing::Print(VPdfDocument& document) {
    VPdfTextBlock* text = &StartPage(document);
    if (m_lines.empty())
        return;
    const int height = document.GetPageHeight();
    int y = height - 72;
    VTextLineList wrapped;
    int widestLine = 0, widestWord = 0;
    for (const Vantrel::String& line : m_lines) {
        // Two 72-point margins come off the page width, and twips are 20 to a point.
        m_metrics.WrapText(line, (document.GetPageWidth() - 144) * 20, 0, 400, 12, wrapped,
                           widestLine, widestWord);
        for (const auto& part : wrapped) {
            text->ShowLine(part->text);
            // With a height of 842, y starts at 770 and the 50th line brings it to 70, which ends
            // the page.
            y -= 14;
            // A page filled by the last line is followed by an empty one.
            if (y <= 72) {
                text = &StartPage(document);
                y = height - 72;
            }
        }
    }
}
