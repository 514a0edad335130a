#include "reporting/output/VReportWriter.h"

#include "reporting/VReportContext.h"
#include "reporting/VReportDefinition.h"
#include "reporting/output/VReportPdfWriter.h"
#include "reporting/output/VReportStreamWriter.h"

using Vantrel::String;

int GetReportFormatCode(const String& name) {
    const char16_t* const names[] = {u"html", u"csv", u"msowcxml", u"pdf"};
    for (int code = 0; code < 4; ++code)
        if (name.EqualsText(names[code]))
            return code;
    return -1;
}

VReportWriter::VReportWriter(const VReportDefinition& definition)
    : VReportOutput(definition), m_summaryOnly(definition.IsConsolidated() != 0) {}

std::unique_ptr<VReportWriter> CreateReportWriter(VReportContext& context,
                                                  const VReportDefinition& definition, int mode,
                                                  int formatCode, const String& csvUnicode) {
    if (mode == 0) {
        std::unique_ptr<VReportValueFormatter> values =
            CreateValueFormatter(context, definition, formatCode);
        if (!values)
            return nullptr;
        return std::make_unique<VReportVariableWriter>(context, std::move(values), formatCode);
    }
    if (mode != 1)
        return nullptr;
    if (formatCode == REPORT_FORMAT_HTML) {
        const bool interleaved =
            context.GetReportVariable(String(u"Report.ShowInterleavedColor")).EqualsText(u"1");
        return std::make_unique<VReportStreamWriter>(
            context,
            std::make_unique<VReportHtmlLineFormatter>(
                CreateValueFormatter(context, definition, formatCode), interleaved),
            false);
    }
    if (formatCode == REPORT_FORMAT_CSV)
        return std::make_unique<VReportStreamWriter>(
            context,
            std::make_unique<VReportCsvLineFormatter>(
                CreateValueFormatter(context, definition, formatCode)),
            !csvUnicode.EqualsText(u"1"));
    if (formatCode == REPORT_FORMAT_PDF)
        return std::make_unique<VReportPdfWriter>(
            std::make_unique<VReportLayoutWriter>(
                CreateValueFormatter(context, definition, formatCode)),
            true, false, CreateReportByteSink(context).release(), true);
    return nullptr;
}
