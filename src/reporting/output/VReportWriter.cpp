#include "reporting/output/VReportWriter.h"

#include "reporting/VReportDefinition.h"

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

std::unique_ptr<VReportWriter> CreateReportWriter(VReportContext&, const VReportDefinition&, int,
                                                  int, const String&) {
    return nullptr;
}
