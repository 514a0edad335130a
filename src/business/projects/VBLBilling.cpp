/*
 * Keeps a project's billing rates and the billing types its users, departments and everybody may
 * book with, and writes them back. The data falls into parts, each with a loaded mark and a
 * changed mark: getters and setters load their part on first use, setters mark it changed, and
 * Save writes the changed parts. A new project gets defaults instead of rows, marked changed so
 * that they are stored later. Rates have to be saved before types, because the type rows carry the
 * Ids of the rates.
 */
#include "business/projects/VBLBilling.h"

#include "business/base/VBLClock.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/projects/VBLProject.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

namespace {

VSQLDatum NullRef() {
    return VSQLReference(SQL_NULLABLE);
}

VSQLDatum Ref(uint32_t value) {
    return VSQLReference::VSQLReferenceFromValue(value);
}

// One entry: the amount from the minimum date.
VBLRateHistory HistoryFromStart(ISQLDatabase* database, const VBLMoney& rate,
                                const Vantrel::String& description = Vantrel::String()) {
    VBLRateHistory history(database);
    VBLRateEntry entry(rate, VSQLDatum::MinDate());
    entry.SetDescription(description);
    history.AddHistoricalObject(entry);
    return history;
}

void ThrowEmptySet(const char16_t* text) {
    throw VBLObjectSoftException(VBLErrorCode::EMPTY_SET, text);
}

} // namespace

// The three kinds of member rates share one set of functions, driven by these records: the part
// whose marks apply, the view the rates are read from, the table that links a member to its rate,
// and the member's key column, which has the same name in both.
const VBLBilling::MemberKind VBLBilling::roleKind{ROLE_RATES, u"ListOfProjectRoleRates",
                                                  u"ProjectRoleRate", u"ProjectRoleId"};
const VBLBilling::MemberKind VBLBilling::userKind{USER_RATES, u"ListOfProjectUserRates",
                                                  u"ProjectUserRate", u"UserId"};
const VBLBilling::MemberKind VBLBilling::departmentKind{DEPARTMENT_RATES, u"ListOfProjectUnitRates",
                                                        u"ProjectUnitRate", u"UnitId"};

// The project is held by pointer and asked for its Id, roles and assignments in later calls, so it
// must outlive this object. Nothing is read here.
VBLBilling::VBLBilling(VBLProject* project)
    : m_database(project->GetDatabase()), m_project(project), m_projectRate(m_database),
      m_projectHistory(m_database), m_roleRates(m_database), m_userRates(m_database),
      m_departmentRates(m_database), m_allTypes(m_database) {}

// Takes over the rates, types and both marks of each part, but not the database or the project:
// the target stays with its own project, which Copy relies on.
VBLBilling& VBLBilling::operator=(const VBLBilling& other) {
    if (this == &other)
        return *this;
    m_projectRate = other.m_projectRate;
    m_projectHistory = other.m_projectHistory;
    m_roleRates = other.m_roleRates;
    m_userRates = other.m_userRates;
    m_departmentRates = other.m_departmentRates;
    m_userTypes = other.m_userTypes;
    m_departmentTypes = other.m_departmentTypes;
    m_allTypes = other.m_allTypes;
    for (int i = 0; i < PARTS; ++i) {
        m_loaded[i] = other.m_loaded[i];
        m_changed[i] = other.m_changed[i];
    }
    return *this;
}

VBLBilling::~VBLBilling() = default;

// Any part other than the role and user rates yields the department rates, so only the three
// member kinds may be passed.
VBLMemberRateSet& VBLBilling::Rates(const MemberKind& kind) {
    if (kind.part == ROLE_RATES)
        return m_roleRates;
    return kind.part == USER_RATES ? m_userRates : m_departmentRates;
}

// --- Loading ---

void VBLBilling::LoadAll() {
    LoadProjectRate();
    LoadRoleRates();
    LoadMemberRates(userKind);
    LoadMemberRates(departmentKind);
    LoadUserTypes();
    LoadDepartmentTypes();
    LoadAllTypes();
}

// A stored project's history comes from the rate its row names. A new project gets one default
// amount from the minimum date, and the changed mark makes Save create a rate for it even if
// nobody sets one.
void VBLBilling::LoadProjectRate() {
    if (m_loaded[PROJECT_RATE_PART])
        return;
    if (m_project->IsNew()) {
        m_projectHistory = HistoryFromStart(m_database, VBLMoney(m_database));
        m_changed[PROJECT_RATE_PART] = 1;
    } else {
        m_projectRate = VBLTaskRate(m_database, m_project->GetTaskRateId());
        m_projectHistory = m_projectRate.GetHistoricalRateSet();
    }
    m_loaded[PROJECT_RATE_PART] = 1;
}

// Adds the stored rates of one member kind to its set and leaves them unmarked, so that saving
// skips them until a history is set. For a new project it adds nothing and only sets the loaded
// mark.
void VBLBilling::LoadMemberRates(const MemberKind& kind) {
    if (m_loaded[kind.part])
        return;
    VBLMemberRateSet& rates = Rates(kind);
    if (!m_project->IsNew()) {
        // One row per rate entry, grouped by the member; a group's rate is its first row's.
        VSQLRowSet rows(m_database, kind.view);
        // The grouping below compares each row only with the group before it, so the rows of a
        // member must be adjacent.
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(kind.keyColumn)});
        rows.Select(WhereEqual(u"ProjectId", m_project->GetId()), &order);
        VBLRateHistory history(m_database);
        VSQLDatum key, rateId;
        // Ends a group: the collected entries become the history of the member's rate, and the
        // history is emptied so that the next member does not inherit them.
        auto close = [&] {
            VBLTaskRate rate(m_database, rateId);
            rate.SetHistoricalRateSet(history);
            rates.Add(VBLMemberRate(m_database, key, rate));
            history.RemoveAll();
        };
        // A change of key closes the group before it. With the keys 3, 3, 7 the third row closes
        // member 3 with two entries, and the call after the loop closes member 7 with one.
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            const VSQLDatum rowKey = row.GetField(kind.keyColumn);
            if (i == 0) {
                key = rowKey;
                rateId = row.GetField(u"TaskRateId");
            } else if (rowKey.Value() != key.Value()) {
                close();
                key = rowKey;
                rateId = row.GetField(u"TaskRateId");
            }
            VSQLDateMin effective;
            effective.Assign(row.GetField(u"EffectiveDate"));
            const VBLCurrency currency(m_database, row.GetField(u"CurrencyId"));
            history.AddHistoricalObject(
                VBLRateEntry(VBLMoney(currency, row.GetField(u"HourlyRate")), effective));
        }
        // The last group has no following row to close it; without rows there is no group and no
        // key to add.
        if (rows.GetRowCount() > 0)
            close();
    }
    m_loaded[kind.part] = 1;
}

// For a new project each of its roles starts with the role's own rate from the minimum date. A
// stored project takes the common path, which sets the loaded mark itself. Callers must use this
// function for roles, since LoadMemberRates alone would leave a new project's roles without rates.
void VBLBilling::LoadRoleRates() {
    if (m_loaded[ROLE_RATES])
        return;
    if (!m_project->IsNew())
        return LoadMemberRates(roleKind);
    VBLRoleSet roles = m_project->GetRoleSet();
    for (unsigned int i = 0; i < roles.GetCount(); ++i) {
        VBLRole& role = roles.GetObjectAt(i);
        VBLMemberRate rate(m_database, role.GetId());
        rate.GetRate().SetHistoricalRateSet(HistoryFromStart(m_database, role.GetRate()));
        rate.SetChanged(true);
        m_roleRates.Add(rate);
        m_changed[ROLE_RATES] = 1;
    }
    m_loaded[ROLE_RATES] = 1;
}

// Turns a stored rate type into a billing type. The role Id matters for role rates only, and a
// type outside the three kinds adds nothing.
void VBLBilling::AddTypeOfRow(VBLBillingTypeSet& set, int rateType, const VSQLDatum& roleId) {
    if (rateType == PROJECT_RATE)
        set.Add(VBLBillingTypeProjectRate(m_database));
    else if (rateType == USER_RATE)
        set.Add(VBLBillingTypeUserRate(m_database));
    else if (rateType == ROLE_RATE)
        set.Add(VBLBillingTypeRoleRate(VBLRole(m_database, roleId)));
}

namespace {

// Reads rate-type rows into per-member sets: Member is VBLUser or VBLDepartment, Set the
// matching billing type set.
template <class Member, class Set, class Sets, class AddType>
void ReadTypeRows(ISQLDatabase* database, const char16_t* table, const char16_t* column,
                  const VSQLQuery& condition, Sets& sets, AddType addType) {
    VSQLRowSet rows(database, table);
    const VSQLSortOrder order = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(column)});
    rows.Select(condition, &order);
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const VSQLDatum id = row.GetField(column);
        // A member's set is created at its first row, so a member without rows has no set at all.
        // The set is looked up again for each row and filled in place.
        if (!sets.ContainsKey(id))
            sets.Add(Set(Member(database, id)));
        Set* set = sets.Find(static_cast<int>(id.Value()));
        addType(*set, row.GetField(u"RateTypeId").Value(), row.GetField(u"ProjectRoleId"));
    }
}

} // namespace

// Loads the types of each user with rows for the project, assigned or not. For a new project each
// assigned user starts with the project rate as the only type.
void VBLBilling::LoadUserTypes() {
    if (m_loaded[USER_TYPES])
        return;
    auto addType = [this](VBLBillingTypeSet& set, int type, const VSQLDatum& role) {
        AddTypeOfRow(set, type, role);
    };
    if (m_project->IsNew()) {
        VBLUserAssignmentSet users = m_project->GetAssignmentSet().GetUserAssignmentSet();
        for (unsigned int i = 0; i < users.GetCount(); ++i) {
            VBLUserBillingTypeSet set(users.GetObjectAt(i).GetUser());
            set.Add(VBLBillingTypeProjectRate(m_database));
            m_userTypes.Add(set);
            m_changed[USER_TYPES] = 1;
        }
    } else {
        ReadTypeRows<VBLUser, VBLUserBillingTypeSet>(m_database, u"ProjectUserRateType", u"UserId",
                                                     WhereEqual(u"ProjectId", m_project->GetId()),
                                                     m_userTypes, addType);
    }
    m_loaded[USER_TYPES] = 1;
}

// Reads one user at a time, so types stored for users who are no longer assigned are left out. It
// sets the same mark as LoadUserTypes: whichever runs first decides what the object holds, and the
// other then does nothing.
void VBLBilling::LoadAssignedUserTypes() {
    if (m_loaded[USER_TYPES])
        return;
    if (m_project->IsNew())
        return LoadUserTypes();
    auto addType = [this](VBLBillingTypeSet& set, int type, const VSQLDatum& role) {
        AddTypeOfRow(set, type, role);
    };
    VBLUserAssignmentSet users = m_project->GetAssignmentSet().GetUserAssignmentSet();
    for (unsigned int i = 0; i < users.GetCount(); ++i) {
        const VSQLQuery condition = WhereAnd(WhereEqual(u"ProjectId", m_project->GetId()),
                                             WhereEqual(u"UserId", users.GetObjectAt(i).GetId()));
        ReadTypeRows<VBLUser, VBLUserBillingTypeSet>(m_database, u"ProjectUserRateType", u"UserId",
                                                     condition, m_userTypes, addType);
    }
    m_loaded[USER_TYPES] = 1;
}

// Works as LoadUserTypes does, with the departments of the project's assignments; the department
// object is made from the assignment's Id.
void VBLBilling::LoadDepartmentTypes() {
    if (m_loaded[DEPARTMENT_TYPES])
        return;
    auto addType = [this](VBLBillingTypeSet& set, int type, const VSQLDatum& role) {
        AddTypeOfRow(set, type, role);
    };
    if (m_project->IsNew()) {
        VBLDepartmentAssignmentSet departments =
            m_project->GetAssignmentSet().GetDepartmentAssignmentSet();
        for (unsigned int i = 0; i < departments.GetCount(); ++i) {
            VBLDepartmentBillingTypeSet set(
                VBLDepartment(m_database, departments.GetObjectAt(i).GetId()));
            set.Add(VBLBillingTypeProjectRate(m_database));
            m_departmentTypes.Add(set);
            m_changed[DEPARTMENT_TYPES] = 1;
        }
    } else {
        ReadTypeRows<VBLDepartment, VBLDepartmentBillingTypeSet>(
            m_database, u"ProjectUnitRateType", u"UnitId",
            WhereEqual(u"ProjectId", m_project->GetId()), m_departmentTypes, addType);
    }
    m_loaded[DEPARTMENT_TYPES] = 1;
}

// For a new project the project rate is allowed to everybody only if the project has an everybody
// assignment; otherwise the set stays as it is and the part is not marked changed.
void VBLBilling::LoadAllTypes() {
    if (m_loaded[ALL_TYPES])
        return;
    if (m_project->IsNew()) {
        if (m_project->GetAssignmentSet().GetAllAssignmentSet().GetCount() > 0) {
            m_allTypes.RemoveAll();
            m_allTypes.Add(VBLBillingTypeProjectRate(m_database));
            m_changed[ALL_TYPES] = 1;
        }
    } else {
        VSQLRowSet rows(m_database, u"ProjectAllRateType");
        rows.Select(WhereEqual(u"ProjectId", m_project->GetId()));
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            // Everybody has no rate of its own: a user rate row is not read back.
            const int type = row.GetField(u"RateTypeId").Value();
            if (type != USER_RATE)
                AddTypeOfRow(m_allTypes, type, row.GetField(u"ProjectRoleId"));
        }
    }
    m_loaded[ALL_TYPES] = 1;
}

// --- Rates ---

VBLRateHistory VBLBilling::GetProjectHistoricalRateSet() {
    LoadProjectRate();
    return m_projectHistory;
}

// The load has to come first: it fetches the stored rate whose history is to be replaced, and a
// load after the assignment would overwrite the new history.
void VBLBilling::SetProjectHistoricalRateSet(const VBLRateHistory& history) {
    LoadProjectRate();
    m_projectHistory = history;
    m_changed[PROJECT_RATE_PART] = 1;
}

// The Id is null for a new project until SaveProjectRate has stored the rate.
VSQLDatum VBLBilling::GetProjectRateId() {
    // A stored project names its rate itself: the rate's history is read when it is asked for.
    if (!m_loaded[PROJECT_RATE_PART] && !m_project->IsNew())
        return m_project->GetTaskRateId();
    LoadProjectRate();
    return m_projectRate.GetId();
}

// A member without a rate gives an empty history, not an error; callers test for a count of 0 to
// decide whether a starting rate is needed.
VBLRateHistory VBLBilling::GetMemberHistory(const MemberKind& kind, const VSQLDatum& id) {
    kind.part == ROLE_RATES ? LoadRoleRates() : LoadMemberRates(kind);
    VBLMemberRate* rate = Rates(kind).FindMember(id);
    return rate ? rate->GetHistoricalRateSet() : VBLRateHistory(m_database);
}

// Loads first, so that the history goes into the member's stored rate if there is one. An added
// member has a rate without an Id, and that is how SaveMemberRates knows that a link row is
// needed.
void VBLBilling::SetMemberHistory(const MemberKind& kind, const VSQLDatum& id,
                                  const VBLRateHistory& history) {
    kind.part == ROLE_RATES ? LoadRoleRates() : LoadMemberRates(kind);
    VBLMemberRateSet& rates = Rates(kind);
    if (VBLMemberRate* rate = rates.FindMember(id)) {
        rate->GetRate().SetHistoricalRateSet(history);
        rate->SetChanged(true);
    } else {
        VBLMemberRate added(m_database, id);
        added.GetRate().SetHistoricalRateSet(history);
        added.SetChanged(true);
        rates.Add(added);
    }
    m_changed[kind.part] = 1;
}

// Unlike GetMemberHistory this throws when the member has no rate. A rate set but not yet saved is
// found, with an Id that is still null.
VSQLDatum VBLBilling::GetMemberRateId(const MemberKind& kind, const VSQLDatum& id) {
    kind.part == ROLE_RATES ? LoadRoleRates() : LoadMemberRates(kind);
    // No member (a line without role, a user without unit) has no member rate either.
    VBLMemberRate* rate = id.IsNull() ? nullptr : Rates(kind).FindMember(id);
    if (!rate)
        ThrowObjectSetOutOfRange(false);
    return rate->GetRate().GetId();
}

VBLRateHistory VBLBilling::GetUserHistoricalRateSet(const VBLUser& user) {
    return GetMemberHistory(userKind, user.GetId());
}
void VBLBilling::SetUserHistoricalRateSet(const VBLUser& user, const VBLRateHistory& history) {
    SetMemberHistory(userKind, user.GetId(), history);
}
VSQLDatum VBLBilling::GetUserRateId(const VBLUser& user) {
    return GetMemberRateId(userKind, user.GetId());
}
VBLRateHistory VBLBilling::GetDepartmentHistoricalRateSet(const VBLDepartment& department) {
    return GetMemberHistory(departmentKind, department.GetId());
}
void VBLBilling::SetDepartmentHistoricalRateSet(const VBLDepartment& department,
                                                const VBLRateHistory& history) {
    SetMemberHistory(departmentKind, department.GetId(), history);
}
VSQLDatum VBLBilling::GetDepartmentRateId(const VBLDepartment& department) {
    return GetMemberRateId(departmentKind, department.GetId());
}
VBLRateHistory VBLBilling::GetRoleHistoricalRateSet(const VBLRole& role) {
    return GetMemberHistory(roleKind, role.GetId());
}
void VBLBilling::SetRoleHistoricalRateSet(const VBLRole& role, const VBLRateHistory& history) {
    SetMemberHistory(roleKind, role.GetId(), history);
}
VSQLDatum VBLBilling::GetRoleRateId(const VBLRole& role) {
    return GetMemberRateId(roleKind, role.GetId());
}

// The project rate in force today as a history of its own. With 50 from the minimum date and 60
// from 1 March, a call on 10 April gives the single entry 60 from the minimum date, with the
// description of that entry.
VBLRateHistory VBLBilling::TodaysProjectRateFromStart() {
    LoadProjectRate();
    VSQLDateMin today;
    today.SetValue(VBLClock::Today());
    const VBLRateEntry& current =
        m_projectHistory.ElementAt(m_projectHistory.GetHistoricalObject(today));
    return HistoryFromStart(m_database, current.GetRate(), current.GetDescription());
}

// --- Billing types ---

VBLBillingTypeSet VBLBilling::GetAllBillingTypeSet() {
    LoadAllTypes();
    return m_allTypes;
}

void VBLBilling::SetAllBillingTypeSet(const VBLBillingTypeSet& set) {
    LoadAllTypes();
    // An empty set is refused before anything is replaced, so the former types stay and the part
    // is not marked changed.
    if (set.GetCount() == 0)
        ThrowEmptySet(u"VBLBilling::SetAllBillingTypeSet - Set is empty.");
    m_allTypes = set;
    m_changed[ALL_TYPES] = 1;
}

// Returns a copy, so changes to it take effect only through SetUserBillingTypeSet. A user without
// stored types gets an empty set made for that user, which is not kept here.
VBLUserBillingTypeSet VBLBilling::GetUserBillingTypeSet(const VBLUser& user) {
    LoadUserTypes();
    if (VBLUserBillingTypeSet* set = m_userTypes.Find(static_cast<int>(user.GetId().Value())))
        return *set;
    return VBLUserBillingTypeSet(user);
}

// Replaces the user's types. If they include the user rate, the user also needs a rate in this
// project, since writing that type looks up the rate's Id; a user without one starts with today's
// project rate.
void VBLBilling::SetUserBillingTypeSet(const VBLUserBillingTypeSet& set) {
    LoadUserTypes();
    if (set.GetCount() == 0)
        ThrowEmptySet(u"VBLBilling::SetUserBillingTypeSet - Set is empty.");
    // Adding does not replace an element with the same key, so the former set has to go first.
    m_userTypes.Remove(set);
    m_userTypes.Add(set);
    m_changed[USER_TYPES] = 1;
    VBLUserBillingTypeSet held(set);
    if (held.ContainsKind(USER_RATE)) {
        // Marked even if the user already has a history, because Save looks for users without a
        // rate only when this part is changed.
        m_changed[USER_RATES] = 1;
        const VBLUser user = set.GetUser();
        if (GetUserHistoricalRateSet(user).GetCount() == 0)
            SetUserHistoricalRateSet(user, TodaysProjectRateFromStart());
    }
}

VBLDepartmentBillingTypeSet
VBLBilling::GetDepartmentBillingTypeSet(const VBLDepartment& department) {
    LoadDepartmentTypes();
    if (VBLDepartmentBillingTypeSet* set =
            m_departmentTypes.Find(static_cast<int>(department.GetId().Value())))
        return *set;
    return VBLDepartmentBillingTypeSet(department);
}

// Follows the same steps as SetUserBillingTypeSet. USER_RATE here means the department's own rate,
// kept among the department rates.
void VBLBilling::SetDepartmentBillingTypeSet(const VBLDepartmentBillingTypeSet& set) {
    LoadDepartmentTypes();
    if (set.GetCount() == 0)
        ThrowEmptySet(u"VBLBilling::SetDepartmentBillingTypeSet - Set is empty.");
    m_departmentTypes.Remove(set);
    m_departmentTypes.Add(set);
    m_changed[DEPARTMENT_TYPES] = 1;
    VBLDepartmentBillingTypeSet held(set);
    if (held.ContainsKind(USER_RATE)) {
        m_changed[DEPARTMENT_RATES] = 1;
        const VBLDepartment department = set.GetDepartment();
        if (GetDepartmentHistoricalRateSet(department).GetCount() == 0)
            SetDepartmentHistoricalRateSet(department, TodaysProjectRateFromStart());
    }
}

// --- Saving ---

void VBLBilling::SaveProjectRate() {
    if (!m_changed[PROJECT_RATE_PART])
        return;
    m_project->LoadProject();
    m_projectRate.SetHistoricalRateSet(m_projectHistory);
    m_projectRate.Save();
    if (m_project->IsNew())
        m_project->SetTaskRateId(m_projectRate.GetId());
    m_project->MarkRowDirty();
    m_changed[PROJECT_RATE_PART] = 0;
}

// Stores new and changed rates of one kind and adds a link row for each new one. Unchanged rates
// are skipped, and a changed rate with an Id needs no link row because its member is linked
// already.
void VBLBilling::SaveMemberRates(const MemberKind& kind) {
    if (!m_changed[kind.part])
        return;
    VBLTransaction action(m_database);
    VBLMemberRateSet& rates = Rates(kind);
    VSQLRowSet links(m_database, kind.linkTable);
    for (unsigned int i = 0; i < rates.GetCount(); ++i) {
        VBLMemberRate& rate = rates.GetObjectAt(i);
        if (rate.GetRate().IsNull()) {
            // The rate is saved before its link row is filled, since the save gives it the Id that
            // goes into TaskRateId.
            rate.GetRate().Save();
            Row& row = *links.AddRow();
            row.GetField(u"ProjectId").Assign(m_project->GetId());
            row.GetField(kind.keyColumn).Assign(rate.GetKey());
            row.GetField(u"TaskRateId").Assign(rate.GetRate().GetId());
        } else if (rate.IsChanged()) {
            rate.GetRate().Save();
        }
        rate.SetChanged(false);
    }
    if (links.GetRowCount() > 0)
        links.Insert();
    action.Commit();
    // Cleared after the commit, so that a save that throws leaves the part marked and a later Save
    // writes it again.
    m_changed[kind.part] = 0;
}

// Fills the project, the rate type, the role and the rate of a row; the member's column is left to
// the caller. Only role rates have a role Id. A user rate without a memberRate function, as for
// everybody, is written with a null rate.
void VBLBilling::FillTypeRow(Row& row, const VBLBillingType& type,
                             const std::function<VSQLDatum()>& memberRate) {
    row.GetField(u"ProjectId").Assign(m_project->GetId());
    row.GetField(u"RateTypeId").Assign(Ref(type.GetKind()));
    VSQLDatum roleId = NullRef();
    VSQLDatum rateId = NullRef();
    switch (type.GetKind()) {
    case PROJECT_RATE:
        rateId = GetProjectRateId();
        break;
    case USER_RATE:
        if (memberRate)
            rateId = memberRate();
        break;
    case ROLE_RATE: {
        const VBLRole role = VBLBillingTypeRoleRate(type).GetRole();
        roleId = role.GetId();
        // Throws if the project has no rate for the role, so a role type can be written only when
        // its role has a rate.
        rateId = GetRoleRateId(role);
        break;
    }
    default:
        break;
    }
    row.GetField(u"ProjectRoleId").Assign(roleId);
    row.GetField(u"TaskRateId").Assign(rateId);
}

// Replaces the type rows of each member in the set by deleting them and inserting the present
// ones. Rows of members that are not in the set stay as they are.
template <class Sets>
void VBLBilling::WriteMemberTypes(Sets& sets, Part part, const char16_t* table,
                                  const MemberKind& kind) {
    if (!m_changed[part])
        return;
    VBLTransaction action(m_database);
    for (unsigned int i = 0; i < sets.GetCount(); ++i) {
        auto& set = sets.GetObjectAt(i);
        const VSQLDatum memberId = set.GetId();
        m_database->DeleteWhere(table, WhereAnd(WhereEqual(u"ProjectId", m_project->GetId()),
                                                WhereEqual(kind.keyColumn, memberId)));
        VSQLRowSet rows(m_database, table);
        for (unsigned int t = 0; t < set.GetCount(); ++t) {
            Row& row = *rows.AddRow();
            row.GetField(kind.keyColumn).Assign(memberId);
            // The member's rate is looked up through a function because only a user rate needs it;
            // a direct lookup would throw for a member that books at the project rate and has no
            // rate of its own.
            FillTypeRow(row, set.GetObjectAt(t), [&] { return GetMemberRateId(kind, memberId); });
        }
        if (rows.GetRowCount() > 0)
            rows.Insert();
    }
    action.Commit();
    m_changed[part] = 0;
}

// Saves in two passes for a new project. The first pass loads the defaults and stores only the
// project rate, whose Id the project row needs; the other parts keep their changed marks and are
// written by a Save made once the project is no longer new.
void VBLBilling::Save() {
    if (m_project->IsNew())
        LoadAll();
    SaveProjectRate();
    // The remaining rows carry the ProjectId, so they wait until the project is stored.
    if (m_project->IsNew())
        return;
    SaveMemberRates(roleKind);

    if (m_changed[USER_RATES]) {
        // A user who may book at the user rate and has no project rate gets the user's own
        // billing rate history.
        for (unsigned int i = 0; i < m_userTypes.GetCount(); ++i) {
            VBLUserBillingTypeSet& set = m_userTypes.GetObjectAt(i);
            if (!set.ContainsKind(USER_RATE))
                continue;
            VBLUser user = set.GetUser();
            if (GetUserHistoricalRateSet(user).GetCount() == 0)
                SetUserHistoricalRateSet(user, user.GetTaskHistoricalRateSet());
        }
    }
    SaveMemberRates(userKind);

    // A department that may book at its own rate and has no history gets one default amount from
    // the minimum date, so that the type rows written below find a rate.
    if (m_changed[DEPARTMENT_RATES]) {
        for (unsigned int i = 0; i < m_departmentTypes.GetCount(); ++i) {
            VBLDepartmentBillingTypeSet& set = m_departmentTypes.GetObjectAt(i);
            if (!set.ContainsKind(USER_RATE))
                continue;
            const VBLDepartment department = set.GetDepartment();
            if (GetDepartmentHistoricalRateSet(department).GetCount() == 0)
                SetDepartmentHistoricalRateSet(department,
                                               HistoryFromStart(m_database, VBLMoney(m_database)));
        }
    }
    SaveMemberRates(departmentKind);

    // Comes after the member rates are saved: the rows take their TaskRateId from those rates, and
    // before that a new rate has a null Id.
    WriteMemberTypes(m_userTypes, USER_TYPES, u"ProjectUserRateType", userKind);
    WriteMemberTypes(m_departmentTypes, DEPARTMENT_TYPES, u"ProjectUnitRateType", departmentKind);

    // Everybody has a single set, so the project's rows are deleted and written anew in one
    // transaction, with no member column and no member rate.
    if (m_changed[ALL_TYPES]) {
        VBLTransaction action(m_database);
        m_database->DeleteWhere(u"ProjectAllRateType",
                                WhereEqual(u"ProjectId", m_project->GetId()));
        VSQLRowSet rows(m_database, u"ProjectAllRateType");
        for (unsigned int t = 0; t < m_allTypes.GetCount(); ++t)
            FillTypeRow(*rows.AddRow(), m_allTypes.GetObjectAt(t), nullptr);
        if (rows.GetRowCount() > 0)
            rows.Insert();
        action.Commit();
        m_changed[ALL_TYPES] = 0;
    }
}

// Takes over the source's rates and types for this project. The source is loaded completely first,
// because the assignment copies its loaded marks too and a part not read would otherwise be read
// later for this project.
void VBLBilling::Copy(VBLBilling& source) {
    source.LoadProjectRate();
    source.LoadRoleRates();
    source.LoadMemberRates(userKind);
    source.LoadMemberRates(departmentKind);
    source.LoadAssignedUserTypes();
    source.LoadDepartmentTypes();
    source.LoadAllTypes();
    *this = source;
    // A fresh rate without an Id, so that saving creates one for this project and leaves the
    // source's rate alone. The amounts are not lost: m_projectHistory was copied and is put into
    // the rate by SaveProjectRate.
    m_projectRate = VBLTaskRate(m_database);
    for (VBLMemberRateSet* rates : {&m_roleRates, &m_userRates, &m_departmentRates}) {
        // Each member rate is rebuilt with the same key and history but no Id. SaveMemberRates
        // then stores a new rate and links it to this project, which needs no changed mark on the
        // member.
        VBLMemberRateSet fresh(m_database);
        for (unsigned int i = 0; i < rates->GetCount(); ++i) {
            VBLMemberRate& old = rates->GetObjectAt(i);
            VBLMemberRate copy(m_database, old.GetKey());
            copy.GetRate().SetHistoricalRateSet(old.GetHistoricalRateSet());
            fresh.Add(copy);
        }
        *rates = fresh;
    }
    // The assignment copied the source's marks, which are unset for parts the source has already
    // saved; here each part still has to be written.
    for (int i = 0; i < PARTS; ++i)
        m_changed[i] = 1;
}
