// Tax codes (table TaxCode): a name, a disabled flag and a default tax formula. The tax code
// administration page writes them; the business layer only reads them. A stored default
// formula is taken as it is, without a trial evaluation.
//
// An expense type picks up to five tax codes and keeps a tax formula of its own for each
// (VBLExpenseTypeTaxCode), in a set keyed by the tax code's Id (VBLExpenseTypeTaxCodeSet),
// iterated in ascending Id order.
#pragma once

#include "business/base/VBLObject.h"
#include "business/base/VBLObjectSet.h"
#include "business/expenses/VBLExpenseFormula.h"

class VBLTaxCode : public VBLObject {
public:
    // A tax code not stored: an empty name and formula, not disabled.
    explicit VBLTaxCode(ISQLDatabase* database);
    // A stored tax code, read on first use (600 "VBLTaxCode::Load - Record does not exist."
    // when its row is gone).
    VBLTaxCode(ISQLDatabase* database, const VSQLDatum& id);
    VBLTaxCode(const VBLTaxCode&) = default;
    VBLTaxCode& operator=(const VBLTaxCode&) = default;

    Vantrel::String GetName();
    bool IsDisabled();
    // The default tax formula.
    VBLExpenseFormula GetFormula();

protected:
    void SetDefaults(Row& row) override;
    void ReadRow(const Row& row) override;

private:
    Vantrel::String m_name;
    bool m_disabled = false;
    VBLExpenseFormula m_formula{VBLExpenseFormula::TAX};
};

// A tax code as an expense type uses it, with the type's own tax formula for it.
class VBLExpenseTypeTaxCode : public VBLTaxCode {
public:
    // The tax code with an empty formula of the type's own.
    explicit VBLExpenseTypeTaxCode(const VBLTaxCode& taxCode);
    VBLExpenseTypeTaxCode(const VBLTaxCode& taxCode, const VBLExpenseFormula& formula);
    VBLExpenseTypeTaxCode(const VBLExpenseTypeTaxCode&) = default;
    VBLExpenseTypeTaxCode& operator=(const VBLExpenseTypeTaxCode&) = default;

    VBLTaxCode GetTaxCode() const { return *this; }
    // The expense type's formula for this tax code (the tax code's default formula is
    // GetTaxCode().GetFormula()).
    VBLExpenseFormula GetFormula() const { return m_typeFormula; }

private:
    VBLExpenseFormula m_typeFormula;
};

// An expense type's tax codes by tax code Id. The set has no limit of its own; the expense
// type accepts five.
class VBLExpenseTypeTaxCodeSet {
public:
    explicit VBLExpenseTypeTaxCodeSet(ISQLDatabase* database) : m_database(database) {}

    ISQLDatabase* GetDatabase() const { return m_database; }
    // Stores a copy under the tax code's Id; an Id already held keeps its entry. A null Id
    // raises the datum's 269 "VSQLDatum::Value: is null".
    void AddObject(const VBLExpenseTypeTaxCode& entry) { m_entries.Add(entry); }
    // Removes the entry of the same tax code, if held.
    void RemoveObject(const VBLExpenseTypeTaxCode& entry) { m_entries.Remove(entry); }
    bool Contains(const VBLExpenseTypeTaxCode& entry) { return m_entries.Contains(entry); }
    // A copy of the entry at the position in ascending Id order; 616
    // "VBLObjectSet<Object>::GetObject - Out of range." past the end.
    VBLExpenseTypeTaxCode GetObjectAt(unsigned int position) {
        return m_entries.GetObject(position);
    }
    unsigned int GetCount() { return m_entries.GetCount(); }
    void RemoveAll() { m_entries.RemoveAll(); }

private:
    ISQLDatabase* m_database;
    VBLObjectSet<VBLExpenseTypeTaxCode> m_entries;
};
