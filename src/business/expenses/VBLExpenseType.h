// Expense types (table ExpenseType): the kinds of expense users enter on expense sheets. A
// type has a name, code, description, disabled flag, five information texts, a net formula
// ("$gross"), up to five tax codes each with the type's own tax formula ("$net"), and, for a
// rated type, a unit label and an effective-dated rate kept in a task rate (TaskRateId). A
// flat type has no task rate; its unit label is stored but has no use.
//
// The type loads lazily, once. Reading a stored type checks its net formula and every tax
// formula by their trial evaluation, so a stored formula that fails it makes the load fail
// with the formula's message. Tax codes are stored in ascending Id order in the slots
// TaxCodeId1..5 with their formulas in Formula1..5; empty slots hold null and an empty text.
//
// A stored type's rated flag follows its TaskRateId; a new type is rated when built as a
// VBLRatedExpenseType. Saving a new rated type first stores a task rate with the type's
// history (one rate of 0 in the base currency from the minimum date unless another was
// given); saving a stored rated type rewrites its task rate's history. Every setter marks the
// type changed, the unit label and the rates included, and Save writes only a changed type,
// as one action (a failed save leaves the type as it was: Id and flags).
//
// VBLExpenseTypeSet holds types by Id, in ascending Id order (the types allowed on a project).
#pragma once

#include "business/base/VBLObject.h"
#include "business/base/VBLObjectSet.h"
#include "business/expenses/VBLExpenseFormula.h"
#include "business/expenses/VBLTaxCode.h"
#include "business/money/VBLRateEntry.h"

class VBLExpenseType : public VBLObject {
public:
    static constexpr unsigned int infoCount = 5;
    static constexpr unsigned int maxTaxCodes = 5;

    // A new flat type.
    explicit VBLExpenseType(ISQLDatabase* database);
    // A stored type, loaded on first use (600 "VBLExpenseType::Load - Record does not
    // exist." when its row is gone).
    VBLExpenseType(ISQLDatabase* database, const VSQLDatum& id);
    VBLExpenseType(const VBLExpenseType&) = default;
    VBLExpenseType& operator=(const VBLExpenseType&) = default;
    ~VBLExpenseType() override;

    Vantrel::String GetName();
    Vantrel::String GetDescription();
    Vantrel::String GetCode();
    bool IsDisabled();
    // Kept without the blanks around it.
    void SetName(const Vantrel::String& name);
    void SetDescription(const Vantrel::String& description);
    void SetCode(const Vantrel::String& code);
    void SetDisabled(bool disabled);

    VBLExpenseFormula GetNetFormula();
    // Takes the formula as it is (a formula built from text has passed its trial already).
    void SetNetFormula(const VBLExpenseFormula& formula);
    // Information text 0 to 4; 616 "VBLExpenseType::SetInfoField - Invalid index." above,
    // before anything is read.
    void SetInfoField(unsigned int index, const Vantrel::String& text);

    Vantrel::String GetExpenseUnitLabel();
    void SetExpenseUnitLabel(const Vantrel::String& label);
    // A copy of the rate history (read first).
    VBLRateHistory GetExpenseHistoricalRateSet();
    // 611 "VBLExpenseType::SetExpenseHistoricalRateSet - Set is empty." for an empty history.
    // A history that does not start at the minimum date is refused by the save (610).
    void SetExpenseHistoricalRateSet(const VBLRateHistory& history);
    // The type is rate-based (read first).
    bool HasTaskRate();

    VBLExpenseTypeTaxCodeSet GetTaxCodeSet();
    // 616 "VBLExpenseType::SetTaxCodeSet - Too many tax codes." for more than five, keeping
    // the held set.
    void SetTaxCodeSet(const VBLExpenseTypeTaxCodeSet& taxCodes);

    void LoadRates();
    // SaveExpenseType as one action.
    void Save();
    // Writes the type when it is changed; nothing otherwise.
    void SaveExpenseType();
    // 602 "VBLExpenseType::Delete - Cannot delete a null ExpenseType." for a new type; a type
    // still allowed on a project or used by an expense is refused by the table's delete
    // rules. The type becomes new.
    using VBLObject::Delete;

protected:
    VBLExpenseType(ISQLDatabase* database, bool rated);
    VBLExpenseType(ISQLDatabase* database, const VSQLDatum& id, bool rated);

    void SetDefaults(Row& row) override;
    void ReadRow(const Row& row) override;
    void WriteRow(Row& row) override;
    void PrepareInsert(Row& row) override;
    void DoUpdate() override;

private:
    // 601 "Record already exists." when another type holds the name, whatever its case;
    // checked before the row is written.
    void RefuseSharedName(const Row& row);

    bool m_rated;
    bool m_ratesLoaded = false;
    VBLRateHistory m_rates;
    VBLExpenseTypeTaxCodeSet m_taxCodes;
    VBLExpenseFormula m_netFormula{VBLExpenseFormula::NET};
    Vantrel::String m_name;
    Vantrel::String m_description;
    Vantrel::String m_code;
    bool m_disabled = false;
    Vantrel::String m_unitLabel;
    Vantrel::String m_info[infoCount];
};

// An expense type whose expenses are counted in units at a rate.
class VBLRatedExpenseType : public VBLExpenseType {
public:
    // A new rated type.
    explicit VBLRatedExpenseType(ISQLDatabase* database) : VBLExpenseType(database, true) {}
    // A stored type: rated as its row says once read.
    VBLRatedExpenseType(ISQLDatabase* database, const VSQLDatum& id)
        : VBLExpenseType(database, id, true) {}
};

class VBLExpenseTypeSet {
public:
    explicit VBLExpenseTypeSet(ISQLDatabase* database) : m_database(database) {}

    ISQLDatabase* GetDatabase() const { return m_database; }
    // Stores a copy under the type's Id; an Id already held keeps its type. A null Id raises
    // the datum's 269 "VSQLDatum::Value: is null".
    void AddObject(const VBLExpenseType& type) { m_types.Add(type); }
    void RemoveObject(const VBLExpenseType& type) { m_types.Remove(type); }
    bool Contains(const VBLExpenseType& type) { return m_types.Contains(type); }
    // A copy of the type at the position in ascending Id order; 616
    // "VBLObjectSet<Object>::GetObject - Out of range." past the end.
    VBLExpenseType GetObjectAt(unsigned int position) { return m_types.GetObject(position); }
    unsigned int GetCount() { return m_types.GetCount(); }
    void RemoveAll() { m_types.RemoveAll(); }

private:
    ISQLDatabase* m_database;
    VBLObjectSet<VBLExpenseType> m_types;
};
