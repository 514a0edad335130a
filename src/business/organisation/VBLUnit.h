// A unit of the organisation trees in table Unit: the department tree (its root allows unit
// assignments) and the client tree (its root is billable). A unit has a name, a code,
// comments, a unit head, and a disabled state inherited down the tree: its own setting
// (DisabledSetting, 1 = disabled, 0 = as its parent) and the effective state (Disabled).
//
// Each unit has one timesheet configuration row (TimesheetUnitConfig) that links it to its
// billing-rate history (a task rate) and a cost rate. A new unit gets, when it is first
// validated, a billing rate of 0 in the base currency from the minimum date, a cost rate of
// the same form and the row linking both.
//
// Validate checks the unit and writes it, its configuration and its rates in one action. When
// a unit's setting changed, its save also rewrites the effective state of every unit below it
// (each validated in turn) in the same transaction: a refused unit below leaves none of the
// writes.
//
// Departments and clients (VBLDepartment.h) are units of one tree or the other: a new one
// places itself under its tree's root when it loads, and keeps twelve user-defined fields in
// the row's Info1..Info12.
//
// Load, save and delete refusals are those of the tree item (VBLHierarchyItem.h).
#pragma once

#include "business/configuration/VBLUserDefinedField.h"
#include "business/money/VBLRateEntry.h"
#include "business/organisation/VBLHierarchyItem.h"

#include <memory>

class VBLRateBase;

class VBLUnit : public VBLHierarchyItem {
public:
    explicit VBLUnit(ISQLDatabase* database);
    VBLUnit(ISQLDatabase* database, const VSQLDatum& id);
    // The unit, its configuration and rate history as far as they were read, and the flags;
    // user-defined field values are read again from the row when asked.
    VBLUnit(const VBLUnit& other);
    VBLUnit& operator=(const VBLUnit& other);
    ~VBLUnit() override;

    void CopyFrom(const VBLUnit& other) { *this = other; }

    Vantrel::String GetName();
    Vantrel::String GetCode();
    Vantrel::String GetComments();
    void SetName(const Vantrel::String& name);
    void SetCode(const Vantrel::String& code);
    void SetComments(const Vantrel::String& comments);
    // The user heading the unit; null when none does.
    VSQLDatum GetUnitHeadId();
    void SetUnitHeadId(const VSQLDatum& userId);
    bool GetUnitAssignmentAllowed();
    bool GetBillable();

    bool GetDisabledSetting();
    bool GetDisabled();
    // The unit's own setting; the effective state becomes disabled, or the parent's state.
    // Nothing changes when the setting is the one the unit has.
    void SetDisabledSetting(bool disabled);

    // The tree item's move; a unit that follows its parent takes the new parent's state,
    // passed down on save like a changed setting.
    void SetParent(VBLHierarchyItem& parent) override;

    // The parent (a unit with a null Id for a top unit) and the root of the unit's tree.
    VBLUnit GetParent();
    VBLUnit GetRoot();
    // Which tree the unit belongs to, by its root; a new unit counts as both.
    bool IsDepartment();
    bool IsClient();

    // 622 "VBLUnit::Validate - Name is not defined." for an empty name; otherwise saves the
    // unit, its configuration and its rates in one action. A department or client writes its
    // user-defined fields into the row first.
    virtual void Validate();

    // The configuration row: a new unit gets an empty one to be inserted by the first save;
    // a stored unit without one is refused with 600 "VBLUnit::LoadTimesheetUnitConfig -
    // Record does not exist.".
    void LoadTimesheetUnitConfig();
    // Inserts the configuration of a new unit, with its new billing and cost rates; 601
    // "VBLUnit::SaveTimesheetUnitConfig - Record already exists." when the database refuses
    // the row.
    void SaveTimesheetUnitConfig();
    // The billing-rate history: a new unit's is 0 in the base currency from the minimum date,
    // a stored unit's that of its task rate.
    void LoadHistoricalRateSet();
    // Writes a changed history into the unit's task rate.
    void SaveHistoricalRateSet();
    // A copy of the history (loaded first).
    VBLRateHistory GetHistoricalRateSet();
    // Replaces the history, written by the next Validate; 611 "VBLUnit::SetHistoricalRateSet -
    // Set is empty." for an empty one, and the unit keeps its history.
    void SetHistoricalRateSet(const VBLRateHistory& history);
    // The configuration's rates (null until the configuration is stored).
    VSQLDatum GetTaskRateId();
    VSQLDatum GetCostRateId();

    std::function<void()> CaptureState() override;

protected:
    // The trees a unit may belong to: any (a plain unit), or the tree whose root it is placed
    // under when it is new.
    enum class Tree { Any, Department, Client };
    VBLUnit(ISQLDatabase* database, Tree tree);
    VBLUnit(ISQLDatabase* database, const VSQLDatum& id, Tree tree);

    // The user-defined fields of departments and clients, which make them public: 616
    // "<VBLDepartment|VBLClient>::GetUserDefinedFieldValue - Invalid index." (or
    // SetUserDefinedFieldValue) above 11; a value the field's definition refuses changes
    // nothing. Validate writes them into the row.
    VBLUserDefinedFieldValue& GetUserDefinedFieldValue(unsigned int index);
    void SetUserDefinedFieldValue(unsigned int index, const VBLUserDefinedFieldValue& value);

    // A unit of the class by the Id, a new one for a null Id.
    template <class Unit>
    static Unit ById(ISQLDatabase* database, const VSQLDatum& id) {
        return id.IsNull() ? Unit(database) : Unit(database, id);
    }

    void SetDefaults(Row& row) override;
    void ReadRow(const Row& row) override;
    void WriteRow(Row& row) override;
    void SaveParts() override;

private:
    // Rewrites the effective state of every unit below this one, from the top down.
    void UpdateChildrenDisabled();
    // A new unit of a tree goes under the tree's root (600 when the tree has none).
    void PlaceUnderRoot(Row& row);
    // A new rate of the kind holding the history, saved; its Id.
    VSQLDatum SaveNewRate(VBLRateBase& rate, const VBLRateHistory& history);
    // 0 in the base currency from the minimum date.
    VBLRateHistory ZeroHistory() const;
    VBLUserDefinedFieldValues& Values();

    Vantrel::String m_name;
    Vantrel::String m_code;
    Vantrel::String m_comments;
    VSQLDatum m_unitHeadId;
    bool m_unitAssignmentAllowed = false;
    bool m_billable = false;
    bool m_disabledSetting = false;
    bool m_disabled = false;
    bool m_disabledChangePending = false;
    Tree m_tree = Tree::Any;
    VSQLRowSet m_config;
    VBLRateHistory m_rates;
    std::unique_ptr<VBLUserDefinedFieldValues> m_values;
    bool m_configLoaded = false;
    bool m_ratesLoaded = false;
    bool m_configNew = false;
    bool m_ratesChanged = false;
};
