// One fetched report row as column-name-to-text pairs, kept sorted by upper-cased name so that
// each read is a binary search; and the display texts and running totals of its cells.
#pragma once

#include "base/StringT.h"

#include <vector>

class VFormatProvider;
class VReportContext;
struct VReportField;

class VReportRow {
public:
    explicit VReportRow(const VFormatProvider& formats) : m_formats(&formats) {}

    void Set(const Vantrel::String& name, const Vantrel::String& value);
    // The value; empty when the name is absent.
    Vantrel::String Get(const Vantrel::String& name) const;
    bool Has(const Vantrel::String& name) const;
    // 0 when empty, else the value read as a real number under the provider's format.
    double GetNumber(const Vantrel::String& name) const;
    // The value's leading decimal digits (0 when none).
    int GetInteger(const Vantrel::String& name) const;
    // The value of the key column of the field's user-defined field type.
    Vantrel::String GetKeyColumnValue(const VReportField& field) const;
    int GetCount() const { return static_cast<int>(m_names.size()); }
    // The stored value, or null when the name is absent.
    const Vantrel::String* Find(const Vantrel::String& name) const;

private:
    size_t Position(const Vantrel::String& name) const;

    const VFormatProvider* m_formats;
    std::vector<Vantrel::String> m_names;
    std::vector<Vantrel::String> m_values;
};

// The display text of a cell: task names indented by level, periods, e-mail links (the HTML
// output turns the markers "{_{" and "}_}" into tag brackets after escaping), month names,
// notification codes and the levels of multi-level fields; else the value.
Vantrel::String FormatReportCellText(const VReportRow& row, const Vantrel::String& column,
                                     const Vantrel::String& outputFormat,
                                     const VReportContext& context);
// Adds the row's value of the field to its running total per task and client (a page
// variable), stores the total in totalOut when given, and returns the row's value of the
// column the field's formula names.
double AddRunningTotal(VReportContext& context, const VReportField& field, const VReportRow& row,
                       double* totalOut);
