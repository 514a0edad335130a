// The rows of a dashboard table or view that a chart draws: at most a given number, filtered
// by a where-clause text (field names of that table only; constants in the reader's formats)
// and by a second one that limits them to what the reader may see, and ordered by an order
// text. Whether the table is one that charts may read is the caller's decision.
#pragma once

#include "base/StringT.h"
#include "data/VSQLRowSet.h"

class ISQLDatabase;
class Row;
class VFormatProvider;

class VBLDashboardRows {
public:
    // Reads the rows at once; whereText, orderText and limitText may be null (all rows, stored
    // order). A row is read only when it meets both conditions.
    VBLDashboardRows(ISQLDatabase* database, const Vantrel::String& table,
                     const Vantrel::String* whereText, const Vantrel::String* orderText, int count,
                     const VFormatProvider& formats, const Vantrel::String* limitText = nullptr);
    VBLDashboardRows(const VBLDashboardRows&) = delete;
    VBLDashboardRows& operator=(const VBLDashboardRows&) = delete;

    int GetCount() const { return m_rows.GetRowCount(); }
    // The column's position in each row; a column the table lacks is refused as the row set
    // refuses it.
    int GetFieldIndex(const char16_t* name) const { return m_rows.GetFieldIndex(name); }
    const Row& GetRow(int index) const { return m_rows.GetRow(index); }

private:
    VSQLRowSet m_rows;
};
