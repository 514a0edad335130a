// One fetched report row as column-name-to-text pairs, kept sorted by upper-cased name so that
// each read is a binary search; and the display texts and running totals of its cells.
#pragma once

#include "base/StringT.h"

#include <string_view>
#include <vector>

class VFormatProvider;
class VReportContext;
struct VReportField;

class VReportRow {
public:
    explicit VReportRow(const VFormatProvider& formats) : m_formats(&formats) {}

    void Set(const Vantrel::String& name, const Vantrel::String& value);
    void Set(const Vantrel::String& name, Vantrel::String&& value);
    // As Set for the value of a row's column: the rows of a run have the same columns, so the
    // place the column's name took in the row before is tried first.
    void SetColumn(int column, const Vantrel::String& name, Vantrel::String&& value);
    // The value; empty when the name is absent.
    Vantrel::String Get(const Vantrel::String& name) const;
    Vantrel::String Get(const char16_t* name) const;
    bool Has(const Vantrel::String& name) const;
    // 0 when empty, else the value read as a real number under the provider's format; read
    // once per value set.
    double GetNumber(const Vantrel::String& name) const;
    double GetNumber(const char16_t* name) const;
    // The value's leading decimal digits (0 when none).
    int GetInteger(const Vantrel::String& name) const;
    // The value of the key column of the field's user-defined field type.
    Vantrel::String GetKeyColumnValue(const VReportField& field) const;
    int GetCount() const { return static_cast<int>(m_names.size()); }
    // The stored value, or null when the name is absent.
    const Vantrel::String* Find(const Vantrel::String& name) const;
    const Vantrel::String* Find(const char16_t* name) const;

private:
    size_t Position(std::u16string_view name) const;
    bool IsAt(size_t at, std::u16string_view name) const;
    size_t Locate(std::u16string_view name) const;
    double NumberAt(size_t at) const;
    void Assign(size_t at, const Vantrel::String& value);
    void Assign(size_t at, Vantrel::String&& value);
    size_t Insert(size_t at, const Vantrel::String& name);

    const VFormatProvider* m_formats;
    std::vector<Vantrel::String> m_names;
    std::vector<Vantrel::String> m_values;
    // Each value read as a number, once it has been asked for.
    mutable std::vector<double> m_numbers;
    mutable std::vector<uint8_t> m_numberRead;
    std::vector<size_t> m_columnPlaces;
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
