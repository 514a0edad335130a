// The text of one report cell by its field's display format code: plain and grouped numbers,
// percentages, amounts in one of the row's four currencies, amounts per currency and wrapped
// texts; one formatter per output format.
#pragma once

#include "base/StringT.h"

#include <memory>

class VReportCellRow;
class VReportContext;
class VReportDefinition;
struct VReportField;

class VReportValueFormatter {
public:
    VReportValueFormatter(VReportContext& context, const VReportDefinition& definition,
                          const char16_t* separator, const char16_t* lineSeparator);
    virtual ~VReportValueFormatter() = default;
    VReportValueFormatter(const VReportValueFormatter&) = delete;
    VReportValueFormatter& operator=(const VReportValueFormatter&) = delete;

    // entry is the amount of a per-currency cell (codes 51-54) to show.
    virtual Vantrel::String FormatCell(const VReportCellRow& row, int column,
                                       const VReportField& field, int entry) const;
    // With the field's own record.
    Vantrel::String FormatCell(const VReportCellRow& row, int column) const;
    // The cell as the format code shows it, whatever its field's code.
    Vantrel::String FormatCellAs(const VReportCellRow& row, int column, int code) const;
    const VReportDefinition& GetDefinition() const { return m_definition; }
    VReportContext& GetContext() const { return m_context; }

protected:
    // The amount text of the codes 31-34, 41-44, 61-64 and 71-74, grouped where the format
    // groups it.
    Vantrel::String AmountText(const VReportCellRow& row, int column, const VReportField& field,
                               bool grouped) const;
    // Codes 51-54: the non-zero amounts with their currencies, one a line.
    Vantrel::String CurrencyList(const VReportCellRow& row, int column, int code, bool html) const;

    VReportContext& m_context;
    const VReportDefinition& m_definition;
    const char16_t* m_separator;
    const char16_t* m_lineSeparator;
};

class VReportHtmlValueFormatter : public VReportValueFormatter {
public:
    VReportHtmlValueFormatter(VReportContext& context, const VReportDefinition& definition,
                              int commentWrapLength);
    Vantrel::String FormatCell(const VReportCellRow& row, int column, const VReportField& field,
                               int entry) const override;

private:
    int m_wrap;
};

class VReportCsvValueFormatter : public VReportValueFormatter {
public:
    VReportCsvValueFormatter(VReportContext& context, const VReportDefinition& definition);
    Vantrel::String FormatCell(const VReportCellRow& row, int column, const VReportField& field,
                               int entry) const override;
};

// Texts for the PDF layout: plain text, separated by spaces, lines by carriage returns.
class VReportPdfValueFormatter : public VReportValueFormatter {
public:
    VReportPdfValueFormatter(VReportContext& context, const VReportDefinition& definition);
    Vantrel::String FormatCell(const VReportCellRow& row, int column, const VReportField& field,
                               int entry) const override;
};

// The formatter of the format code (html 0, csv 1, the rowset 2, pdf 3); none for others.
std::unique_ptr<VReportValueFormatter>
CreateValueFormatter(VReportContext& context, const VReportDefinition& definition, int formatCode);

// Digits of the whole part in groups of three ("-1234567.891" gives "-1,234,567.891").
Vantrel::String GroupReportDigits(const Vantrel::String& text);
// Lines of less than length characters, cut after spaces, hyphens and line feeds; a word
// longer than a line is cut with a hyphen.
Vantrel::String WrapReportComment(const Vantrel::String& text, int length);
// Report text as HTML: every character escaped, the mail links of the report's own cells
// (and their non-breaking spaces) the only markup kept.
Vantrel::String EncodeReportHtml(const Vantrel::String& text);
// The same, handing a text that needs no escaping on without a copy.
Vantrel::String EncodeReportHtml(Vantrel::String&& text);
