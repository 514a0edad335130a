// One TaxCode row, written as the tax code editor fills it: the caller sets the name, formula
// and disabled flag of a new or found code and saves. A code that expense types use stays
// enabled: Save refuses to disable it and writes nothing.
#pragma once

#include "business/base/VBLObjectException.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

class ISQLDatabase;
class Row;

// Save's refusal to disable a code that an expense type uses.
class VBLTaxCodeInUseException : public VBLObjectSoftException {
public:
    VBLTaxCodeInUseException();
    ~VBLTaxCodeInUseException() override;
};

class VBLTaxCodeWriter {
public:
    explicit VBLTaxCodeWriter(ISQLDatabase* database);

    // A new code (enabled until SetDisabled says otherwise).
    void StartNew();
    // The stored code with the Id: false unless there is exactly one.
    bool Find(const VSQLDatum& id);

    void SetName(const Vantrel::String& name);
    void SetFormula(const Vantrel::String& formula);
    void SetDisabled(bool disabled);
    const VSQLDatum& GetField(const char16_t* name);

    // Some expense type has the held code as one of its five tax codes.
    bool IsUsedByExpenseTypes();

    // Inserts a new code or writes the found one back. Disabling a code in use throws
    // VBLTaxCodeInUseException with nothing written; the database's refusal (a name that is
    // already taken) goes on up as it is.
    void Save();

private:
    Row& Fields();

    VSQLRowSet m_rows;
    bool m_new = false;
};
