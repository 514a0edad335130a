/*
 * Collects report lines into a layout tree and turns the finished tree into a PDF.
 * VReportLayoutWriter opens a group at each head, puts detail rows into the innermost open group
 * and hangs a group on its parent at its tail. VReportPdfWriter holds that writer, and its Finish
 * builds the document once and writes it to a byte sink. Nothing reaches the sink before Finish,
 * which the destructor can call if asked to.
 */
#include "reporting/output/VReportPdfWriter.h"

#include "base/Exception.h"
#include "base/VOutputStream.h"
#include "reporting/VReportCellRow.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportDefinition.h"
#include "reporting/output/VReportHeadings.h"
#include "reporting/output/VReportLineFormatter.h"
#include "reporting/pdf/VPdfDocument.h"
#include "reporting/pdf/VPdfLayoutBuilder.h"

#include <exception>

using Vantrel::String;

namespace {

// Passes bytes straight on to the context's output and buffers nothing itself, so Flush has
// nothing to do. The context must outlive the sink.
class ReportByteSink : public VOutputStream {
public:
    explicit ReportByteSink(VReportContext& context) : m_context(context) {}
    void WriteChar(char16_t c) override {
        // Only the low byte is sent. Text goes through WriteText, which encodes it as UTF-8.
        const char byte = static_cast<char>(c);
        m_context.WriteOutput(std::string_view(&byte, 1));
    }
    void WriteBytes(const void* data, unsigned int count) override {
        m_context.WriteOutput(std::string_view(static_cast<const char*>(data), count));
    }
    void WriteText(const Vantrel::StringT<char16_t>& text) override {
        m_context.WriteOutput(Vantrel::WideToUtf8(text).GetText());
    }
    void Flush() override {}

private:
    VReportContext& m_context;
};

} // namespace

std::unique_ptr<VOutputStream> CreateReportByteSink(VReportContext& context) {
    return std::make_unique<ReportByteSink>(context);
}

int GetColumnAlignment(int code) {
    // Returns 2 for right, 1 for centre and 0 for left. The ranges match IsRightCode of the HTML
    // lines.
    if (code == 2 || (code >= 10 && code <= 16) || (code >= 21 && code <= 24) ||
        (code >= 31 && code <= 34) || (code >= 41 && code <= 44) || (code >= 61 && code <= 64) ||
        (code >= 71 && code <= 74))
        return 2;
    return code == 3 ? 1 : 0;
}

// The base is initialised before m_values, so values is still filled when its definition is read.
VReportLayoutWriter::VReportLayoutWriter(std::unique_ptr<VReportValueFormatter> values)
    : VReportWriter(values->GetDefinition()), m_values(std::move(values)) {}

VReportLayout& VReportLayoutWriter::GetLayout() {
    // The heading, with its database queries, is made on the first call only. The flag is set
    // before the work, so a failed attempt is not repeated and items are not added twice. The
    // other methods use m_layout directly and do not trigger it.
    if (!m_headed) {
        m_headed = true;
        BuildReportHeading(m_values->GetContext(), GetDefinition(), m_layout);
    }
    return m_layout;
}

void VReportLayoutWriter::Begin() {
    VReportLayoutGroup& root = m_layout.GetRoot();
    // A summary has one extra blank column in front for the group labels; GroupTail and GrandTotal
    // each add a matching first entry.
    if (IsSummaryOnly())
        root.AddColumnHeading(String(u"                "), 0);
    const VReportDefinition& definition = GetDefinition();
    for (int i = definition.GetGroupFieldCount(); i < definition.GetFieldCount(); ++i) {
        const VReportField& field = definition.GetField(i);
        root.AddColumnHeading(field.heading, GetColumnAlignment(field.format));
    }
}

String VReportLayoutWriter::FormatCell(const VReportCellRow& row, int column) const {
    return m_values->FormatCell(row, column);
}

String VReportLayoutWriter::TotalCell(const VReportCellRow& row, int column) const {
    const int kind = row.GetCell(column).kind;
    // These kinds have no total, and their empty text keeps the column in place. The HTML lines
    // leave the same kinds blank on totals.
    if (kind == 0 || kind == 4 || kind == 5)
        return String();
    return m_values->FormatCell(row, column);
}

VReportTexts VReportLayoutWriter::TotalsLine(const VReportCellRow& row) const {
    VReportTexts line;
    const VReportDefinition& definition = GetDefinition();
    for (int i = definition.GetGroupFieldCount(); i < definition.GetFieldCount(); ++i)
        line.push_back(TotalCell(row, i));
    return line;
}

// The innermost open group, or the root when none is open: the place where the next row or
// finished group belongs.
VReportLayoutGroup& VReportLayoutWriter::Top() {
    return m_open.empty() ? m_layout.GetRoot() : *m_open.back();
}

void VReportLayoutWriter::WriteLine(VReportCellRow& row, VReportLineKind kind, int level,
                                    const String& groupText) {
    const VReportDefinition& definition = GetDefinition();
    switch (kind) {
    case GroupHead: {
        auto group = std::make_unique<VReportLayoutGroup>();
        group->SetTitle(TotalCell(row, level));
        m_open.push_back(std::move(group));
        break;
    }
    case GroupTail:
        if (IsSummaryOnly()) {
            String label;
            for (int i = 0; i < level; ++i)
                label += u"\t\t\t";
            // In a summary the tail is a plain row of the root, and its depth shows only in the
            // tabs: level 1 with "Design" and "Total" gives three tabs and "Design Total".
            VReportTexts line{label + groupText + u" " + definition.GetTotalText()};
            for (String& text : TotalsLine(row))
                line.push_back(std::move(text));
            m_layout.GetRoot().AppendRow(std::move(line));
        } else {
            // A tail needs an open head; back() on an empty vector would be undefined.
            if (m_open.empty())
                throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
            std::unique_ptr<VReportLayoutGroup> group = std::move(m_open.back());
            // Removed before Top() is called below, so that Top() gives the parent and not the
            // group itself.
            m_open.pop_back();
            group->SetFooter(definition.GetTotalText());
            group->SetTotals(TotalsLine(row));
            Top().AppendChild(std::move(*group));
        }
        break;
    case GrandTotal: {
        VReportTexts line;
        if (IsSummaryOnly())
            line.emplace_back();
        for (String& text : TotalsLine(row))
            line.push_back(std::move(text));
        m_layout.GetRoot().SetFooter(definition.GetGrandTotalText());
        m_layout.GetRoot().SetTotals(line);
        break;
    }
    case DetailLine: {
        VReportTexts line;
        for (int i = definition.GetGroupFieldCount(); i < definition.GetFieldCount(); ++i)
            line.push_back(IsBucketKeyed(row.GetCell(i))
                               ? m_values->GetContext().GetReportText(String(u"NA"))
                               : m_values->FormatCell(row, i));
        Top().AppendRow(std::move(line));
        break;
    }
    }
}

// The definition is read from layout before the pointer is moved into m_layout. The sink is
// deleted here only if ownsSink is set; otherwise it must outlive the writer, whose destructor may
// still write to it.
VReportPdfWriter::VReportPdfWriter(std::unique_ptr<VReportLayoutWriter> layout,
                                   bool finishWhenDestroyed, bool landscape, VOutputStream* sink,
                                   bool ownsSink)
    : VReportWriter(layout->GetDefinition()), m_layout(std::move(layout)),
      m_finishWhenDestroyed(finishWhenDestroyed), m_landscape(landscape), m_sink(sink),
      m_ownsSink(ownsSink) {}

VReportPdfWriter::~VReportPdfWriter() {
    // A run that ends normally has finished the writer. One that fails leaves it unfinished:
    // no half report goes out ahead of the error document, and a destructor never throws.
    if (m_finishWhenDestroyed && !m_finished && std::uncaught_exceptions() == 0) {
        try {
            Finish();
        } catch (...) {
        }
    }
    // Comes last, because Finish above writes to the sink.
    if (m_ownsSink)
        delete m_sink;
}

void VReportPdfWriter::Finish() {
    if (m_finished)
        return;
    // Set before the work, so if building or writing throws, the destructor does not try a second
    // time.
    m_finished = true;
    const std::unique_ptr<VPdfDocument> document =
        BuildReportPdf(m_layout->GetLayout(), m_landscape);
    document->Write(*m_sink);
}

// Needs no report lines: the heading, one unnamed column and the message as its total make up the
// document, which is written when the object is destroyed unless Finish was called before. The
// stream is not owned and must live until then.
VReportNoDataPdfWriter::VReportNoDataPdfWriter(VReportContext& context,
                                               const VReportDefinition& definition,
                                               VOutputStream& out)
    : VReportPdfWriter(std::make_unique<VReportLayoutWriter>(
                           std::make_unique<VReportPdfValueFormatter>(context, definition)),
                       true, false, &out, false) {
    // This call already builds the heading. If it throws, the base destructor runs during the
    // unwinding and writes nothing.
    VReportLayoutGroup& root = GetLayoutWriter().GetLayout().GetRoot();
    root.AddColumnHeading(String(), 0);
    root.SetTotals({context.GetReportText(String(u"Error.NoData"))});
}
