// Prints a list of text lines into a document, 12-point text wrapped to the page width, page
// after page; used to deliver error texts as a PDF.
#pragma once

#include "reporting/pdf/VTextMetrics.h"

#include <vector>

class VPdfDocument;

class VPdfPlainListing {
public:
    void AddLine(const Vantrel::String& text) { m_lines.push_back(text); }
    void Print(VPdfDocument& document);

private:
    std::vector<Vantrel::String> m_lines;
    VTextMetrics m_metrics;
};
