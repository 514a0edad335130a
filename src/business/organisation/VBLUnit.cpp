#include "business/organisation/VBLUnit.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/money/VBLRateBase.h"
#include "data/DatumValues.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/sources/VDSException.h"

using Vantrel::String;

namespace {

VSQLDatum NullReference() {
    return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
}

} // namespace

VBLUnit::VBLUnit(ISQLDatabase* database) : VBLUnit(database, Tree::Any) {}

VBLUnit::VBLUnit(ISQLDatabase* database, const VSQLDatum& id) : VBLUnit(database, id, Tree::Any) {}

VBLUnit::VBLUnit(ISQLDatabase* database, Tree tree)
    : VBLHierarchyItem(database, u"Unit"), m_unitHeadId(NullReference()), m_tree(tree),
      m_config(database, u"TimesheetUnitConfig"), m_rates(database) {}

VBLUnit::VBLUnit(ISQLDatabase* database, const VSQLDatum& id, Tree tree)
    : VBLHierarchyItem(database, u"Unit", id), m_unitHeadId(NullReference()), m_tree(tree),
      m_config(database, u"TimesheetUnitConfig"), m_rates(database) {}

// The configuration's table is the other's: a copy need not find it by name again.
VBLUnit::VBLUnit(const VBLUnit& other)
    : VBLHierarchyItem(other), m_config(other.GetDatabase(), other.m_config.GetTable()),
      m_rates(other.GetDatabase()) {
    *this = other;
}

VBLUnit& VBLUnit::operator=(const VBLUnit& other) {
    if (this == &other)
        return *this;
    VBLHierarchyItem::operator=(other);
    m_name = other.m_name;
    m_code = other.m_code;
    m_comments = other.m_comments;
    m_unitHeadId = other.m_unitHeadId;
    m_unitAssignmentAllowed = other.m_unitAssignmentAllowed;
    m_billable = other.m_billable;
    m_disabledSetting = other.m_disabledSetting;
    m_disabled = other.m_disabled;
    m_disabledChangePending = other.m_disabledChangePending;
    m_tree = other.m_tree;
    m_config.Assign(other.m_config);
    m_rates = other.m_rates;
    // The values are read again from the copied row when asked.
    m_values.reset();
    m_configLoaded = other.m_configLoaded;
    m_ratesLoaded = other.m_ratesLoaded;
    m_configNew = other.m_configNew;
    m_ratesChanged = other.m_ratesChanged;
    return *this;
}

VBLUnit::~VBLUnit() = default;

String VBLUnit::GetName() {
    Load();
    return m_name;
}

String VBLUnit::GetCode() {
    Load();
    return m_code;
}

String VBLUnit::GetComments() {
    Load();
    return m_comments;
}

void VBLUnit::SetName(const String& name) {
    Load();
    // Blanks around a name only make two names look alike.
    m_name = name.Trim();
    MarkDirty();
}

void VBLUnit::SetCode(const String& code) {
    Load();
    m_code = code;
    MarkDirty();
}

void VBLUnit::SetComments(const String& comments) {
    Load();
    m_comments = comments;
    MarkDirty();
}

VSQLDatum VBLUnit::GetUnitHeadId() {
    Load();
    return m_unitHeadId;
}

void VBLUnit::SetUnitHeadId(const VSQLDatum& userId) {
    Load();
    if (userId.IsNull())
        m_unitHeadId = NullReference();
    else
        m_unitHeadId = VSQLReference::VSQLReferenceFromValue(userId.Value(), SQL_NULLABLE);
    MarkDirty();
}

bool VBLUnit::GetUnitAssignmentAllowed() {
    Load();
    return m_unitAssignmentAllowed;
}

bool VBLUnit::GetBillable() {
    Load();
    return m_billable;
}

bool VBLUnit::GetDisabledSetting() {
    Load();
    return m_disabledSetting;
}

bool VBLUnit::GetDisabled() {
    Load();
    return m_disabled;
}

void VBLUnit::SetDisabledSetting(bool disabled) {
    Load();
    if (disabled == m_disabledSetting)
        return;
    const bool effective = disabled || GetParent().GetDisabled();
    m_disabledSetting = disabled;
    m_disabled = effective;
    m_disabledChangePending = true;
    MarkDirty();
}

void VBLUnit::SetParent(VBLHierarchyItem& parent) {
    VBLHierarchyItem::SetParent(parent);
    if (m_disabledSetting)
        return;
    const bool inherited = GetParent().GetDisabled();
    if (inherited != m_disabled) {
        m_disabled = inherited;
        m_disabledChangePending = true;
        MarkDirty();
    }
}

VBLUnit VBLUnit::GetParent() {
    return ById<VBLUnit>(GetDatabase(), GetParentId());
}

VBLUnit VBLUnit::GetRoot() {
    return ById<VBLUnit>(GetDatabase(), GetRootId());
}

bool VBLUnit::IsDepartment() {
    return IsNull() || GetRoot().GetUnitAssignmentAllowed();
}

bool VBLUnit::IsClient() {
    return IsNull() || GetRoot().GetBillable();
}

void VBLUnit::Validate() {
    if (m_tree != Tree::Any)
        Values().Write(GetDatabase(), GetRow());
    Load();
    if (IsNull()) {
        LoadTimesheetUnitConfig();
        LoadHistoricalRateSet();
    }
    if (m_name.IsEmpty())
        ThrowBLSoft(VBLErrorCode::NAME_MISSING, u"VBLUnit", u"Validate", u"Name is not defined.");
    RunBusinessAction(GetDatabase(), [&] {
        VBLTransaction::Record(*this);
        Save();
        SaveTimesheetUnitConfig();
        SaveHistoricalRateSet();
    });
}

void VBLUnit::LoadTimesheetUnitConfig() {
    if (m_configLoaded)
        return;
    m_config.RemoveAllRows();
    if (IsNull()) {
        m_config.AddRow();
        m_configNew = true;
    } else {
        m_config.Select(WhereEqual(u"UnitId", GetId()));
        if (m_config.GetRowCount() == 0)
            ThrowBLSoft(VBLErrorCode::RECORD_MISSING, u"VBLUnit", u"LoadTimesheetUnitConfig",
                        u"Record does not exist.");
    }
    m_configLoaded = true;
}

void VBLUnit::SaveTimesheetUnitConfig() {
    LoadTimesheetUnitConfig();
    if (!m_configNew)
        return;
    VBLTransaction action(GetDatabase());
    VBLTransaction::Record(*this);
    Row& row = m_config.GetRow(0);
    try {
        if (row.GetField(u"UnitId").IsNull()) {
            LoadHistoricalRateSet();
            VBLTaskRate taskRate(GetDatabase());
            const VSQLDatum taskRateId = SaveNewRate(taskRate, m_rates);
            m_ratesChanged = false;
            VBLCostRate costRate(GetDatabase());
            const VSQLDatum costRateId = SaveNewRate(costRate, ZeroHistory());
            row.GetField(u"UnitId").SetValue(GetId().Value());
            row.GetField(u"TaskRateId").SetValue(taskRateId.Value());
            row.GetField(u"CostRateId").SetValue(costRateId.Value());
            m_config.Insert();
        } else {
            m_config.Update();
        }
    } catch (const Vantrel::Database::VDSSoftException& e) {
        // As for the unit's own row: only a refused key is reported as such.
        if (e.GetCode() != Vantrel::Database::DS_INTEGRITY)
            throw;
        ThrowBLSoft(VBLErrorCode::ALREADY_EXISTS, u"VBLUnit", u"SaveTimesheetUnitConfig",
                    u"Record already exists.");
    }
    m_configNew = false;
    action.Commit();
}

void VBLUnit::LoadHistoricalRateSet() {
    if (m_ratesLoaded)
        return;
    LoadTimesheetUnitConfig();
    if (IsNull()) {
        m_rates = ZeroHistory();
        m_ratesChanged = true;
    } else {
        VBLTaskRate rate(GetDatabase(), m_config.GetRow(0).GetField(u"TaskRateId"));
        m_rates = rate.GetHistoricalRateSet();
    }
    m_ratesLoaded = true;
}

void VBLUnit::SaveHistoricalRateSet() {
    if (!m_ratesChanged)
        return;
    VBLTransaction action(GetDatabase());
    VBLTransaction::Record(*this);
    LoadTimesheetUnitConfig();
    VBLTaskRate rate(GetDatabase(), m_config.GetRow(0).GetField(u"TaskRateId"));
    rate.SetHistoricalRateSet(m_rates);
    rate.Save();
    m_ratesChanged = false;
    action.Commit();
}

VBLRateHistory VBLUnit::GetHistoricalRateSet() {
    LoadHistoricalRateSet();
    return m_rates;
}

void VBLUnit::SetHistoricalRateSet(const VBLRateHistory& history) {
    if (history.GetCount() == 0)
        ThrowBLSoft(VBLErrorCode::EMPTY_SET, u"VBLUnit", u"SetHistoricalRateSet", u"Set is empty.");
    m_rates = history;
    m_ratesLoaded = true;
    m_ratesChanged = true;
}

VSQLDatum VBLUnit::GetTaskRateId() {
    LoadTimesheetUnitConfig();
    return m_config.GetRow(0).GetField(u"TaskRateId");
}

VSQLDatum VBLUnit::GetCostRateId() {
    LoadTimesheetUnitConfig();
    return m_config.GetRow(0).GetField(u"CostRateId");
}

VSQLDatum VBLUnit::SaveNewRate(VBLRateBase& rate, const VBLRateHistory& history) {
    rate.SetHistoricalRateSet(history);
    rate.Save();
    return rate.GetId();
}

VBLRateHistory VBLUnit::ZeroHistory() const {
    VBLRateHistory history(GetDatabase());
    history.AddHistoricalObject(VBLRateEntry(VBLMoney(GetDatabase()), VSQLDatum::MinDate()));
    return history;
}

VBLUserDefinedFieldValues& VBLUnit::Values() {
    if (!m_values) {
        // A plain unit has no fields of its own; those of its tree's kind are read.
        const bool client = m_tree == Tree::Client;
        m_values = std::make_unique<VBLUserDefinedFieldValues>(
            client ? UDF_CLIENT : UDF_DEPARTMENT, client ? u"VBLClient" : u"VBLDepartment");
    }
    return *m_values;
}

VBLUserDefinedFieldValue& VBLUnit::GetUserDefinedFieldValue(unsigned int index) {
    VBLUserDefinedFieldValues& values = Values();
    return values.Get(GetDatabase(), GetRow(), index);
}

void VBLUnit::SetUserDefinedFieldValue(unsigned int index, const VBLUserDefinedFieldValue& value) {
    VBLUserDefinedFieldValues& values = Values();
    values.Set(GetDatabase(), GetRow(), index, value);
    MarkDirty();
}

std::function<void()> VBLUnit::CaptureState() {
    auto config = std::make_shared<VSQLRowSet>(GetDatabase(), u"TimesheetUnitConfig");
    config->Assign(m_config);
    return [this, base = VBLHierarchyItem::CaptureState(), pending = m_disabledChangePending,
            config, rates = m_rates, configLoaded = m_configLoaded, ratesLoaded = m_ratesLoaded,
            configNew = m_configNew, ratesChanged = m_ratesChanged] {
        base();
        m_disabledChangePending = pending;
        m_config.Assign(*config);
        m_rates = rates;
        m_configLoaded = configLoaded;
        m_ratesLoaded = ratesLoaded;
        m_configNew = configNew;
        m_ratesChanged = ratesChanged;
    };
}

void VBLUnit::SetDefaults(Row& row) {
    VBLHierarchyItem::SetDefaults(row);
    row.GetField(u"UnitAssignmentAllowed").SetBit(m_tree != Tree::Client);
    row.GetField(u"Billable").SetBit(m_tree == Tree::Client);
    row.GetField(u"Comments").SetValue(u"");
    row.GetField(u"DisabledSetting").SetBit(0);
    row.GetField(u"Disabled").SetBit(0);
    if (m_tree != Tree::Any)
        PlaceUnderRoot(row);
}

void VBLUnit::PlaceUnderRoot(Row& row) {
    const bool client = m_tree == Tree::Client;
    VSQLRowSet roots(GetDatabase(), u"Unit");
    const VSQLQuery condition = WhereAnd(WhereIsNull(u"ParentId"),
                                         WhereEqual(client ? u"Billable" : u"UnitAssignmentAllowed",
                                                    VSQLBit::VSQLBitFromValue(true)));
    const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Id")});
    roots.Select(condition, &order);
    if (roots.GetRowCount() == 0) {
        if (client)
            ThrowBLSoft(VBLErrorCode::RECORD_MISSING, u"VBLClient", u"LoadHierarchyItem",
                        u"Root client does not exist.");
        ThrowBLSoft(VBLErrorCode::RECORD_MISSING, u"VBLDepartment", u"LoadHierarchyItem",
                    u"Root department does not exist.");
    }
    const Row& root = roots.GetRow(0);
    VBLHierarchyItem parent(GetDatabase(), u"Unit", root.GetField(u"Id"));
    row.GetField(u"ParentId").SetValue(root.GetField(u"Id").Value());
    row.GetField(u"RootId").SetValue(root.GetField(u"RootId").Value());
    row.GetField(u"HierarchyLevel").SetValue(GetNextHierarchyLevel(parent));
    // A unit under a disabled root is disabled, as one moved there would be.
    row.GetField(u"Disabled").SetBit(BitOrFalse(root.GetField(u"Disabled")));
    MarkDirty();
}

void VBLUnit::ReadRow(const Row& row) {
    VBLHierarchyItem::ReadRow(row);
    m_name = TextOrEmpty(row.GetField(u"Name"));
    m_code = TextOrEmpty(row.GetField(u"Code"));
    m_comments = TextOrEmpty(row.GetField(u"Comments"));
    const VSQLDatum& head = row.GetField(u"UnitHeadId");
    m_unitHeadId = head.IsNull()
                       ? NullReference()
                       : VSQLReference::VSQLReferenceFromValue(head.Value(), SQL_NULLABLE);
    m_unitAssignmentAllowed = BitOrFalse(row.GetField(u"UnitAssignmentAllowed"));
    m_billable = BitOrFalse(row.GetField(u"Billable"));
    m_disabled = BitOrFalse(row.GetField(u"Disabled"));
    m_disabledSetting = BitOrFalse(row.GetField(u"DisabledSetting"));
}

void VBLUnit::WriteRow(Row& row) {
    row.GetField(u"Name").SetValue(m_name);
    row.GetField(u"Code").SetValue(m_code);
    row.GetField(u"Comments").SetValue(m_comments);
    VSQLDatum& head = row.GetField(u"UnitHeadId");
    if (m_unitHeadId.IsNull())
        head.Null();
    else
        head.SetValue(m_unitHeadId.Value());
    row.GetField(u"UnitAssignmentAllowed").SetBit(m_unitAssignmentAllowed);
    row.GetField(u"Billable").SetBit(m_billable);
    row.GetField(u"DisabledSetting").SetBit(m_disabledSetting);
    row.GetField(u"Disabled").SetBit(m_disabled);
    VBLHierarchyItem::WriteRow(row);
}

void VBLUnit::SaveParts() {
    VBLHierarchyItem::SaveParts();
    // A name names one unit of its tree (one department, one client), whatever its case.
    VSQLRowSet same(GetDatabase(), u"Unit");
    same.Select(WhereAnd(WhereAnd(WhereEqual(u"RootId", GetRow().GetField(u"RootId")),
                                  WhereEqual(u"Name", GetRow().GetField(u"Name"))),
                         WhereNotEqual(u"Id", GetId())),
                nullptr, 0, 1);
    if (same.GetRowCount() > 0)
        ThrowBLSoft(VBLErrorCode::ALREADY_EXISTS, u"VBLUnit", u"Save", u"Record already exists.");
    if (m_disabledChangePending) {
        UpdateChildrenDisabled();
        m_disabledChangePending = false;
    }
}

void VBLUnit::UpdateChildrenDisabled() {
    VSQLRowSet children(GetDatabase(), u"Unit");
    children.Select(WhereEqual(u"ParentId", GetId()));
    for (int i = 0; i < children.GetRowCount(); ++i) {
        VBLUnit child(GetDatabase(), children.GetRow(i).GetField(u"Id"));
        child.Load();
        child.m_disabled = child.m_disabledSetting || m_disabled;
        child.MarkDirty();
        child.VBLUnit::Validate();
        child.UpdateChildrenDisabled();
    }
}
