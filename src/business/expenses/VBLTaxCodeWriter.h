// One TaxCode row, written as the tax code editor fills it: the caller fills the name, formula
// and disabled flag into Fields() of a new or found code and saves. A code that expense types
// use is to stay enabled; IsUsedByExpenseTypes answers that.
#pragma once

#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

class ISQLDatabase;
class Row;

class VBLTaxCodeWriter {
public:
    explicit VBLTaxCodeWriter(ISQLDatabase* database);

    // A new code.
    void StartNew();
    // The stored code with the Id: false unless there is exactly one.
    bool Find(const VSQLDatum& id);
    // The held code's row (StartNew or a successful Find first).
    Row& Fields();

    // Some expense type has the held code as one of its five tax codes.
    bool IsUsedByExpenseTypes();

    // Inserts a new code or writes the found one back; the database's refusal (a name that is
    // already taken) goes on up as it is.
    void Save();

private:
    VSQLRowSet m_rows;
    bool m_new = false;
};
