// A unit of the organisation trees in table Unit: the department tree (its root allows unit
// assignments) and the client tree (its root is billable). A unit has a name, a code,
// comments, a unit head, and a disabled state inherited down the tree: its own setting
// (DisabledSetting, 1 = disabled, 0 = as its parent) and the effective state (Disabled).
//
// Validate checks the unit and writes it in one action. When a unit's setting changed, its
// save also rewrites the effective state of every unit below it (each validated in turn) in
// the same transaction: a refused unit below leaves none of the writes.
//
// Load, save and delete refusals are those of the tree item (VBLHierarchyItem.h).
#pragma once

#include "business/VBLHierarchyItem.h"

class VBLUnit : public VBLHierarchyItem {
public:
    explicit VBLUnit(ISQLDatabase* database);
    VBLUnit(ISQLDatabase* database, const VSQLDatum& id);
    VBLUnit(const VBLUnit& other) = default;
    VBLUnit& operator=(const VBLUnit& other) = default;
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
    // unit and its parts in one action.
    virtual void Validate();

    std::function<void()> CaptureState() override;

protected:
    void SetDefaults(Row& row) override;
    void ReadRow(const Row& row) override;
    void WriteRow(Row& row) override;
    void SaveParts() override;

private:
    // Rewrites the effective state of every unit below this one, from the top down.
    void UpdateChildrenDisabled();

    Vantrel::String m_name;
    Vantrel::String m_code;
    Vantrel::String m_comments;
    VSQLDatum m_unitHeadId;
    bool m_unitAssignmentAllowed = false;
    bool m_billable = false;
    bool m_disabledSetting = false;
    bool m_disabled = false;
    bool m_disabledChangePending = false;
};
