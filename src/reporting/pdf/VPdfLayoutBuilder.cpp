#include "reporting/pdf/VPdfLayoutBuilder.h"

#include "base/Printf.h"
#include "reporting/pdf/VPdfDocument.h"
#include "reporting/pdf/VReportLayout.h"

#include <algorithm>

using namespace Vantrel::Reporting;
using Vantrel::String;

namespace {

constexpr VPdfFontSpec kTitleFont{14, 700};
constexpr VPdfFontSpec kHeaderItemFont{10, 400};
constexpr VPdfFontSpec kColumnHeadingFont{10, 700};
constexpr VPdfFontSpec kGroupTitleFont{9, 700};
constexpr VPdfFontSpec kGroupFooterFont{9, 700};
constexpr VPdfFontSpec kDataRowFont{9, 400};
// The grand totals stand out from the group totals as the column headings do: bold.
constexpr VPdfFontSpec kRootFooterFont{10, 700};

void WalkRenderNode(VPdfDocument& document, VPdfTextBlock* text, VPdfGraphicsBlock* graphics, int x,
                    int y, const RenderNode& node) {
    switch (node.GetKind()) {
    case 0: {
        const auto& layout = static_cast<const LayoutRenderNode&>(node);
        x += layout.xOffset;
        y += layout.yOffset;
        break;
    }
    case 1: {
        const auto& shown = static_cast<const TextRenderNode&>(node);
        text->SetFont(shown.size, shown.weight);
        text->ShowTextAt(x, y, shown.text);
        break;
    }
    case 2: {
        VPdfPage& page = document.NewPage();
        text = &page.BeginText(9);
        graphics = &page.NewGraphics();
        graphics->SetLineCap(1);
        break;
    }
    case 3: {
        const auto& line = static_cast<const HorizontalLineRenderNode&>(node);
        graphics->SetStrokeColor(line.colour);
        graphics->SetLineWidth(line.lineWidth);
        graphics->DrawLine(x, y, x + line.length, y);
        break;
    }
    }
    for (const auto& child : node.children)
        WalkRenderNode(document, text, graphics, x, y, *child);
}

} // namespace

VPdfLayoutBuilder::VPdfLayoutBuilder(const VPdfPageSettings& settings, const VReportLayout& layout)
    : m_settings(settings), m_layout(layout) {}

std::vector<std::shared_ptr<PageRenderNode>> VPdfLayoutBuilder::Build() {
    const int top = m_settings.height - m_settings.top;
    m_pageRowBase = -m_settings.bands;
    m_pages.clear();
    m_cursor = {m_settings.left, top, m_settings.left, 14, 5, top};
    BreakPage();
    Place(m_pageRowBase, TextBlock(m_layout.GetTitle(), kTitleFont), true);
    Place(m_pageRowBase, HeaderBlock(), true);
    m_cursor.y -= m_cursor.lineStep;
    PlaceColumnHeadings();
    PlaceGroup(m_layout.GetRoot(), 0);
    return m_pages;
}

void VPdfLayoutBuilder::BreakPage() {
    m_pageRowBase += m_settings.bands;
    m_cursor.x = m_cursor.left;
    m_cursor.y = m_cursor.top - m_cursor.lineStep;
    if (!m_pages.empty()) {
        m_freshPage = true;
        PlaceColumnHeadings();
    }
    m_freshPage = true;
}

PageRenderNode& VPdfLayoutBuilder::GetPageNode(int index) {
    while (static_cast<int>(m_pages.size()) <= index)
        m_pages.push_back(
            std::make_shared<PageRenderNode>(m_settings.left, m_settings.height - m_settings.top));
    return *m_pages[static_cast<size_t>(index)];
}

void VPdfLayoutBuilder::Place(int base, const NodePtr& node, bool advance, int height) {
    if (height < 0)
        height = node->height;
    if (!m_freshPage && (m_cursor.top < m_cursor.y || m_cursor.y - height < m_settings.bottom)) {
        BreakPage();
        base += m_settings.bands;
    }
    GetPageNode(base).GetContent().AddChild(node, m_cursor.x, m_cursor.y);
    m_freshPage = false;
    if (advance) {
        m_cursor.x = m_cursor.left;
        m_cursor.y -= node->height + 4;
    }
}

VPdfLayoutBuilder::NodePtr VPdfLayoutBuilder::TextBlock(const String& text, VPdfFontSpec font) {
    auto block = std::make_shared<LayoutRenderNode>();
    m_metrics.SetFont(font.size, font.weight);
    block->AddChild(std::make_shared<TextRenderNode>(text, font.size, font.weight,
                                                     m_metrics.GetWidth(text) / 20),
                    0, 0);
    return block;
}

VPdfLayoutBuilder::NodePtr VPdfLayoutBuilder::HeaderItemsBlock(int list) {
    auto block = std::make_shared<LayoutRenderNode>();
    int y = 0;
    for (const VReportHeaderItem& item : m_layout.GetHeaderItems(list)) {
        const String text =
            Vantrel::FormatString(u"%s %s", item.label.GetText(), item.value.GetText());
        block->AddChild(TextBlock(text, kHeaderItemFont), 0, y);
        y -= m_cursor.lineStep;
    }
    return block;
}

VPdfLayoutBuilder::NodePtr VPdfLayoutBuilder::HeaderBlock() {
    auto block = std::make_shared<LayoutRenderNode>();
    const NodePtr left = HeaderItemsBlock(0);
    const NodePtr right = HeaderItemsBlock(1);
    const int x2 = (m_settings.UsableWidth() - m_settings.left) / 2;
    block->AddChild(left, 0, 0);
    block->AddChild(right, x2, 0);
    block->AddChild(HeaderItemsBlock(2), 0, -std::max(left->height, right->height) - 4);
    return block;
}

VPdfLayoutBuilder::NodePtr VPdfLayoutBuilder::CellBlock(const String& text, VPdfFontSpec font,
                                                        const VPdfColumn& column) {
    auto block = std::make_shared<LayoutRenderNode>();
    VTextLineList lines;
    int widestLine = 0, widestWord = 0;
    m_metrics.WrapText(text, column.width, column.alignment, font.weight, font.size, lines,
                       widestLine, widestWord);
    int y = 0;
    for (const auto& line : lines) {
        block->AddChild(std::make_shared<TextRenderNode>(line->text, font.size, font.weight,
                                                         column.width / 20 - line->x),
                        line->x, y);
        y -= m_cursor.lineStep;
    }
    return block;
}

template <typename MakePart>
int VPdfLayoutBuilder::PlaceAcrossBands(MakePart makePart) {
    std::vector<std::pair<int, NodePtr>> nodes; // band, node
    for (size_t j = 0; j < m_settings.columns.size(); ++j) {
        const VPdfColumn& column = m_settings.columns[j];
        if (nodes.empty() || nodes.back().first != column.band)
            nodes.emplace_back(column.band, std::make_shared<LayoutRenderNode>());
        int x = column.x;
        NodePtr part = makePart(j, column, x);
        if (part)
            nodes.back().second->AddChild(part, x, 0);
    }
    // The parts of one row stay in one page row: the tallest decides the page break.
    int tallest = 0;
    for (const auto& band : nodes)
        tallest = std::max(tallest, band.second->height);
    bool first = true;
    for (const auto& [band, node] : nodes) {
        Place(m_pageRowBase + band, node, false, first ? tallest : 0);
        first = false;
    }
    return tallest;
}

void VPdfLayoutBuilder::PlaceColumnHeadings() {
    const VReportLayoutGroup& root = m_layout.GetRoot();
    const bool fresh = m_freshPage;
    const int tallest = PlaceAcrossBands([&](size_t j, const VPdfColumn& column, int&) {
        return CellBlock(root.GetColumnHeading(j).text, kColumnHeadingFont, column);
    });
    m_cursor.x = m_cursor.left;
    m_cursor.y -= tallest + 4;
    m_freshPage = fresh;
}

void VPdfLayoutBuilder::PlaceRow(const VReportTexts& texts, VPdfFontSpec font, int depth) {
    const int tallest = PlaceAcrossBands([&](size_t j, const VPdfColumn& column, int& x) {
        if (j >= texts.size())
            return NodePtr();
        if (j == 0 && column.alignment == 0)
            x += m_cursor.indentStep * depth;
        return CellBlock(texts[j], font, column);
    });
    m_cursor.x = m_cursor.left;
    m_cursor.y -= tallest + 4;
}

void VPdfLayoutBuilder::PlaceRule() {
    m_cursor.y += 2;
    PlaceAcrossBands([&](size_t, const VPdfColumn& column, int&) {
        auto block = std::make_shared<LayoutRenderNode>();
        block->AddChild(std::make_shared<HorizontalLineRenderNode>(column.width / 20), 0, 0);
        return block;
    });
    m_cursor.x = m_cursor.left;
    m_cursor.y -= 16;
}

void VPdfLayoutBuilder::PlaceGroup(const VReportLayoutGroup& group, int depth) {
    const int indent = depth >= 2 ? m_cursor.indentStep * (depth - 1) : 0;
    if (depth > 0) {
        m_cursor.x += indent;
        Place(m_pageRowBase, TextBlock(group.GetTitle(), kGroupTitleFont), true);
    }
    for (size_t r = 0; r < group.GetRowCount(); ++r)
        PlaceRow(group.GetRow(r), kDataRowFont, depth);
    for (size_t c = 0; c < group.GetChildCount(); ++c)
        PlaceGroup(group.GetChild(c), depth + 1);
    VPdfFontSpec footer = kGroupFooterFont;
    if (depth == 0) {
        if (group.GetRowCount() > 0 || group.GetChildCount() > 0)
            PlaceRule();
        footer = kRootFooterFont;
    }
    m_cursor.x += indent;
    Place(m_pageRowBase, TextBlock(group.GetFooter(), footer), false);
    m_cursor.x = m_cursor.left;
    PlaceRow(group.GetTotals(), footer, 0);
}

std::unique_ptr<VPdfDocument> BuildReportPdf(const VReportLayout& layout, bool landscape) {
    VColumnMeasurer measurer;
    const std::unique_ptr<VPdfPageSettings> settings =
        FitColumnsToPage(layout, measurer, landscape);
    std::vector<std::shared_ptr<PageRenderNode>> pages;
    {
        VPdfLayoutBuilder builder(*settings, layout);
        pages = builder.Build();
    }
    auto document = std::make_unique<VPdfDocument>();
    document->SetPageSize(settings->width, settings->height);
    for (const auto& page : pages)
        WalkRenderNode(*document, nullptr, nullptr, 0, 0, *page);
    return document;
}
