// Lays a collected report out into pages of render nodes and writes them into a PDF document.
// The title and header block open the first page; the column headings open every page row;
// each column band of a page row is a page of its own.
#pragma once

#include "reporting/pdf/VPdfColumnFitting.h"
#include "reporting/pdf/VRenderNode.h"
#include "reporting/pdf/VReportLayout.h"
#include "reporting/pdf/VTextMetrics.h"

#include <memory>
#include <vector>

class VPdfDocument;

struct VPdfLayoutCursor {
    int x = 0;
    int y = 0; // the baseline of the next line, page coordinates
    int left = 0;
    int lineStep = 14;
    int indentStep = 5;
    int top = 0;
};

struct VPdfFontSpec {
    int size;
    int weight;
};

class VPdfLayoutBuilder {
public:
    VPdfLayoutBuilder(const VPdfPageSettings& settings, const VReportLayout& layout);
    // The page nodes, page row by page row and band by band within a row.
    std::vector<std::shared_ptr<Vantrel::Reporting::PageRenderNode>> Build();

private:
    using NodePtr = std::shared_ptr<Vantrel::Reporting::LayoutRenderNode>;

    void BreakPage();
    Vantrel::Reporting::PageRenderNode& GetPageNode(int index);
    // Breaks the page first when a node of the height (the node's own when negative) does not
    // fit below the cursor.
    void Place(int base, const NodePtr& node, bool advance, int height = -1);
    NodePtr TextBlock(const Vantrel::String& text, VPdfFontSpec font);
    NodePtr HeaderItemsBlock(int list);
    NodePtr HeaderBlock();
    NodePtr CellBlock(const Vantrel::String& text, VPdfFontSpec font, const VPdfColumn& column);
    // Places one part per column, a node per band; returns the tallest band node.
    template <typename MakePart>
    int PlaceAcrossBands(MakePart makePart);
    void PlaceColumnHeadings();
    void PlaceRow(const VReportTexts& texts, VPdfFontSpec font, int depth);
    void PlaceRule();
    void PlaceGroup(const VReportLayoutGroup& group, int depth);

    const VPdfPageSettings& m_settings;
    const VReportLayout& m_layout;
    VTextMetrics m_metrics;
    VPdfLayoutCursor m_cursor;
    int m_pageRowBase = 0;
    // Nothing but the column headings on the page row yet: a node too tall for the page is
    // placed there anyway, so that placement never loops.
    bool m_freshPage = false;
    std::vector<std::shared_ptr<Vantrel::Reporting::PageRenderNode>> m_pages;
};

// The finished report as a document owned by the caller.
std::unique_ptr<VPdfDocument> BuildReportPdf(const VReportLayout& layout, bool landscape);
