/*
 * Keeps the parts of a user that hang on the timesheet configuration row or on small tables of
 * their own: period level, approval paths, supervisors, unit, employee type, rates, overtime and
 * timesheet rules, and holiday calendar. The VBLUser operations at the end fetch the loaded part
 * of a kind, read or replace its public field and mark it changed; the database sees nothing until
 * the part's Write runs in a save. The configuration row is shared: it holds the employee type and
 * names the three rate records, so those parts load it first and write through it. When that row
 * is first inserted, it creates the rate records itself, which is why the configuration and rate
 * parts must be changed together. MakeUserConfigurationPart ties each kind to its class and
 * tables.
 */
#include "business/people/VBLUserConfiguration.h"

#include "business/base/VBLClock.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/money/VBLRateBase.h"
#include "business/organisation/VBLDepartment.h"
#include "business/organisation/VBLHolidayCalendar.h"
#include "business/organisation/VBLUnit.h"
#include "business/people/VBLUser.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLSortOrder.h"

#include <memory>
#include <vector>

namespace {

// Brings an Id of whatever column type to a nullable reference, so that Ids from rows, callers and
// objects are held and compared in one form. A null Id stays null instead of becoming the value 0.
VSQLDatum Reference(const VSQLDatum& id) {
    if (id.IsNull())
        return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    return VSQLReference::VSQLReferenceFromValue(id.Value(), SQL_NULLABLE);
}

// A stored range: a null start is the minimum date, a null end the maximum date.
VBLDateRange StoredRange(const Row& row, const char16_t* start, const char16_t* end) {
    VBLDateRange range;
    const VSQLDatum& from = row.GetField(start);
    const VSQLDatum& to = row.GetField(end);
    // Open ends become real limits here, so lookups by date need no null checks. For example, a
    // row with no start and a given end covers every date from the minimum date up to that end.
    range.AssignDates(from.IsNull() ? VSQLDatum::MinDate() : from,
                      to.IsNull() ? VSQLDatum::MaxDate() : to);
    return range;
}

VSQLDatum Today() {
    return VSQLDate::VSQLDateFromValue(VBLClock::Today());
}

// A new rate record of the part's kind.
std::unique_ptr<VBLRateBase> NewRate(VBLUserPartKind kind, ISQLDatabase* database) {
    // Every kind other than the task and cost rate falls to the payroll rate, so call this only
    // with one of the three rate kinds. StoredRate, GetColumn and RecordExists choose in the same
    // way and must stay in step with it.
    switch (kind) {
    case VBLUserPartKind::TaskRate:
        return std::make_unique<VBLTaskRate>(database);
    case VBLUserPartKind::CostRate:
        return std::make_unique<VBLCostRate>(database);
    default:
        return std::make_unique<VBLPayrollRate>(database);
    }
}

// The same choice for an existing record. Read may pass a null Id, when the configuration row
// names no record; Write has ruled that out before it calls this.
std::unique_ptr<VBLRateBase> StoredRate(VBLUserPartKind kind, ISQLDatabase* database,
                                        const VSQLDatum& id) {
    switch (kind) {
    case VBLUserPartKind::TaskRate:
        return std::make_unique<VBLTaskRate>(database, id);
    case VBLUserPartKind::CostRate:
        return std::make_unique<VBLCostRate>(database, id);
    default:
        return std::make_unique<VBLPayrollRate>(database, id);
    }
}

// The order is table read, table written, Id column, start column, end column. The parts keep a
// pointer to these constants instead of a copy.
const VBLUserHistoryTables supervisorTables{u"UserHierarchy", u"UserHierarchy", u"SupervisorId",
                                            u"StartDate", u"EndDate"};
// The null start column is what marks a history as undated: Read, MakeRead and Write all branch on
// it.
const VBLUserHistoryTables unitTables{u"UserUnit", u"UserUnit", u"UnitId", nullptr, nullptr};
const VBLUserHistoryTables overtimeTables{u"UserOvertimeRule", u"UserOvertimeRule",
                                          u"OvertimeRuleId", u"EffectiveDate", u"EndDate"};
// The view shows the rows of UserValidationRule whose rule is a timesheet rule.
const VBLUserHistoryTables timesheetRuleTables{u"UserTimesheetValidationRule",
                                               u"UserValidationRule", u"ValidationRuleId",
                                               u"EffectiveDate", u"EndDate"};

// Going through GetPart loads the row on first use, so what is returned has a row 0 to read and
// change.
VBLUserConfigurationPart& Configuration(VBLUser& user) {
    return user.GetPart<VBLUserConfigurationPart>(VBLUserPartKind::TimesheetConfiguration);
}

} // namespace

// --- Assignments ---

VBLUserDatedAssignment::VBLUserDatedAssignment(ISQLDatabase* database, const VSQLDatum& id,
                                               const VBLDateRange& range)
    : m_database(database), m_range(range) {
    m_id = Reference(id);
}

// The database is left out of the comparison: two assignments are equal when Id and range agree.
bool VBLUserDatedAssignment::operator==(const VBLUserDatedAssignment& other) const {
    return m_id == other.m_id && m_range == other.m_range;
}

VBLUserSupervisorAssignment::VBLUserSupervisorAssignment(const VBLUser& supervisor,
                                                         const VBLDateRange& range)
    : VBLUserDatedAssignment(supervisor.GetDatabase(), supervisor.GetId(), range) {}

// Makes a fresh user object on each call. A null Id gives a new user, so the caller can test the
// result with IsNull.
VBLUser VBLUserSupervisorAssignment::GetSupervisor() const {
    if (GetId().IsNull())
        return VBLUser(GetDatabase());
    return VBLUser(GetDatabase(), GetId());
}

// --- Timesheet configuration ---

VBLUserConfigurationPart::VBLUserConfigurationPart(ISQLDatabase* database)
    : m_rows(database, u"TimesheetUserConfig") {}

std::unique_ptr<VBLUserPart> VBLUserConfigurationPart::Clone() const {
    auto copy = std::make_unique<VBLUserConfigurationPart>(m_rows.GetDatabase());
    copy->AssignFrom(*this);
    // AssignFrom rebuilds these four from the row, but the setters change only the fields and the
    // row follows at the save. Copying them again keeps changes in the clone that are not yet
    // saved.
    copy->level = level;
    copy->timesheetPathId = timesheetPathId;
    copy->expensePathId = expensePathId;
    copy->timeOffPathId = timeOffPathId;
    return copy;
}

void VBLUserConfigurationPart::AssignFrom(const VBLUserPart& source) {
    const auto& other = static_cast<const VBLUserConfigurationPart&>(source);
    CopyFlags(other);
    m_rows.Assign(other.m_rows);
    m_stored = other.m_stored;
    // Starts from the values of an unloaded part, so nothing of the target's earlier state
    // survives when the source has no row to read.
    level = 3;
    timesheetPathId.Null();
    expensePathId.Null();
    timeOffPathId.Null();
    // ReadFields takes row 0, so it may run only when the source was loaded and has a row.
    if (other.IsLoaded() && m_rows.GetRowCount() > 0)
        ReadFields();
}

// Builds the row of a user who has none: the first employee type found, the system's period level
// and the system's approval paths. The row is marked as not stored and changed, so the next save
// inserts it.
void VBLUserConfigurationPart::SetDefaults(VBLUser& user) {
    ISQLDatabase* database = m_rows.GetDatabase();
    VSQLRowSet types(database, u"EmployeeType");
    types.Select(nullptr, nullptr, 0, 1);
    // The configuration row must name an employee type, so a database without one cannot give a
    // user defaults. The check comes before the held rows are dropped.
    if (types.GetRowCount() == 0)
        ThrowBLSoft(VBLErrorCode::RECORD_MISSING, u"VBLUser", u"LoadTimesheetUserConfig",
                    u"There are no employee types for this user.");
    m_rows.RemoveAllRows();
    Row& row = *m_rows.AddRow();
    // The general defaults go in first, because they would otherwise overwrite the values set
    // below.
    user.FillRowDefaults(row);
    m_stored = false;
    row.GetField(u"EmployeeTypeId").Assign(types.GetRow(0).GetField(u"Id"));
    row.GetField(u"RPTypeLevel").SetValue(3u);
    // The system's default approval paths.
    VSQLRowSet system(database, u"SystemInformation");
    system.Select(nullptr, nullptr, 0, 1);
    // Without a system row the path columns keep what FillRowDefaults gave them.
    if (system.GetRowCount() > 0) {
        const Row& defaults = system.GetRow(0);
        row.GetField(u"TSApprPathId").Assign(defaults.GetField(u"DftTSApprPathId"));
        row.GetField(u"ExpApprPathId").Assign(defaults.GetField(u"DftExpApprPathId"));
        row.GetField(u"TimeOffReqApprPathId").Assign(defaults.GetField(u"DftTimeOffReqApprPathId"));
    }
    // The fields must follow the new row, since the getters answer from the fields and a save
    // copies them back over the row.
    ReadFields();
    MarkChanged();
}

void VBLUserConfigurationPart::Read(VBLUser& user) {
    m_rows.RemoveAllRows();
    m_rows.Select(WhereEqual(u"UserId", user.GetId()));
    // From here on a loaded part has a row 0 in either case, which GetColumn, SetColumn and Write
    // count on. Only m_stored tells whether the next write inserts or updates.
    if (m_rows.GetRowCount() == 0) {
        // A stored user without a row (one made by a script, or the built-in accounts) follows
        // the company's defaults; saving the user stores them.
        SetDefaults(user);
        return;
    }
    m_stored = true;
    ReadFields();
}

void VBLUserConfigurationPart::ReadFields() {
    const Row& row = m_rows.GetRow(0);
    const VSQLDatum& stored = row.GetField(u"RPTypeLevel");
    // A null level becomes 0, which is none of the three levels: GetTimesheetPeriodDefinitionSet
    // refuses it with INVALID_ARGUMENT, and a save of the changed part writes 0 in place of the
    // null.
    level = stored.IsNull() ? 0 : stored.ValueInt();
    timesheetPathId = Reference(row.GetField(u"TSApprPathId"));
    expensePathId = Reference(row.GetField(u"ExpApprPathId"));
    timeOffPathId = Reference(row.GetField(u"TimeOffReqApprPathId"));
}

VSQLDatum VBLUserConfigurationPart::GetColumn(const char16_t* name) const {
    return m_rows.GetRow(0).GetField(name);
}

void VBLUserConfigurationPart::SetEmployeeTypeId(const VSQLDatum& id) {
    SetColumn(u"EmployeeTypeId", id);
}

// Changes the row directly, which suits the employee type and the rate Ids. The level and the
// paths must be changed through their fields instead, because Save and Write copy the fields over
// those columns.
void VBLUserConfigurationPart::SetColumn(const char16_t* name, const VSQLDatum& id) {
    m_rows.GetRow(0).GetField(name).Assign(id);
    MarkChanged();
}

void VBLUserConfigurationPart::Save(VBLUser& user) {
    // Loading first makes sure that there is a row to put the level into. The paths follow in
    // Write.
    Load(user);
    m_rows.GetRow(0).GetField(u"RPTypeLevel").SetValue(static_cast<int32_t>(level));
    VBLUserPart::Save(user);
}

// Writes the one configuration row, by insert or update. The user must already have an Id, since
// the row is tied to it, so the user's own row has to be saved before this part.
void VBLUserConfigurationPart::Write(VBLUser& user) {
    if (user.IsNull())
        Vantrel::ThrowNeverHere();
    Row& row = m_rows.GetRow(0);
    // A path that is null in the field is written as the reference 0, not as a null.
    for (auto [column, id] :
         {std::pair{u"TSApprPathId", &timesheetPathId}, std::pair{u"ExpApprPathId", &expensePathId},
          std::pair{u"TimeOffReqApprPathId", &timeOffPathId}})
        row.GetField(column).Assign(id->IsNull() ? VSQLReference::VSQLReferenceFromValue(0u)
                                                 : VSQLDatum(*id));
    try {
        // On the first insert the three rate parts are loaded, and each one with entries gets its
        // record before the row goes out, so one insert carries all the rate Ids.
        if (!m_stored) {
            // The user's rate records are written with the row that names them. A stored user
            // whose row is written only now has no rates: its rate records are made when it
            // is given some.
            for (VBLUserPartKind kind : {VBLUserPartKind::TaskRate, VBLUserPartKind::CostRate,
                                         VBLUserPartKind::PayrollRate})
                if (user.HasPart(kind)) {
                    auto& rate = user.GetPart<VBLUserRatePart>(kind);
                    // An empty history makes no record and leaves its rate column as it is.
                    if (rate.history.GetCount() == 0)
                        continue;
                    row.GetField(rate.GetColumn()).Assign(rate.CreateRecord());
                    // The record has just been saved, so the rate part must not count as changed
                    // any more.
                    rate.ClearChanged();
                }
            row.GetField(u"UserId").SetValue(user.GetId().Value());
            m_rows.Insert();
            // Set only after the insert has succeeded: a failed insert leaves the part ready to
            // insert again, while the next write after a good one updates.
            m_stored = true;
        } else {
            m_rows.Update();
        }
    } catch (const VSoftException&) {
        ThrowBLSoft(VBLErrorCode::ALREADY_EXISTS, u"VBLUser", u"SaveTimesheetUserConfig",
                    u"Record already exists.");
    }
}

// Turns a copied row into one for a new user. Employee type, level and paths stay, but the rate
// Ids are cleared: with them the copy would share the original's rate records, and a rate change
// for one user would reach the other. Write then creates records from the copied histories.
void VBLUserConfigurationPart::MakeNew() {
    m_stored = false;
    Row& row = m_rows.GetRow(0);
    for (const char16_t* column : {u"TaskRateId", u"CostRateId", u"PayrollRateId"})
        row.GetField(column).Null();
}

// --- Histories ---

VBLUserHistoryPart::VBLUserHistoryPart(ISQLDatabase* database, const VBLUserHistoryTables& tables)
    : history(database), m_tables(&tables) {}

std::unique_ptr<VBLUserPart> VBLUserHistoryPart::Clone() const {
    // The clone shares the table description by pointer, so that description must outlive every
    // part made from it. The constants above do.
    auto copy = std::make_unique<VBLUserHistoryPart>(history.GetDatabase(), *m_tables);
    copy->AssignFrom(*this);
    return copy;
}

// The tables are not taken over, so the source must be a part of the same kind; otherwise the
// entries would later be written to the wrong table.
void VBLUserHistoryPart::AssignFrom(const VBLUserPart& source) {
    const auto& other = static_cast<const VBLUserHistoryPart&>(source);
    CopyFlags(other);
    history = other.history;
}

// The select of the user's dated assignments, oldest first: Read makes it alone, ReadAlong
// sends it with other reads.
class VBLUserHistoryPart::DatedRead : public VBLUserPartRead {
public:
    // The sort uses the start column, so this may be made only for dated tables. Read and MakeRead
    // both test startColumn first.
    DatedRead(VBLUserHistoryPart& part, const VBLUser& user)
        : VBLUserPartRead(part), m_part(part),
          m_rows(part.history.GetDatabase(), part.m_tables->readTable),
          m_ofUser(WhereEqual(u"UserId", user.GetId())),
          m_order(
              VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(part.m_tables->startColumn)})) {
    }

    // Hands out pointers to this object's own members, so the object must stay alive until the
    // select has been carried out.
    ISQLDatabase::TogetherSelect Select() override { return {&m_rows, &m_ofUser, &m_order}; }

protected:
    void Take() override {
        // Emptied first because TakeDated only adds, and a second read would otherwise double the
        // entries.
        m_part.history.RemoveAll();
        m_part.TakeDated(m_rows);
    }

private:
    VBLUserHistoryPart& m_part;
    VSQLRowSet m_rows;
    VSQLQuery m_ofUser;
    VSQLSortOrder m_order;
};

// A dated history goes through DatedRead, so it is filled in the same way whether it is read alone
// or with others. An undated one takes at most one row and gives it a default range, as its table
// has no dates.
void VBLUserHistoryPart::Read(VBLUser& user) {
    if (m_tables->startColumn) {
        DatedRead read(*this, user);
        const ISQLDatabase::TogetherSelect select = read.Select();
        select.rows->Select(select.condition, select.order);
        read.Finish();
        return;
    }
    ISQLDatabase* database = history.GetDatabase();
    VSQLRowSet rows(database, m_tables->readTable);
    history.RemoveAll();
    rows.Select(WhereEqual(u"UserId", user.GetId()), nullptr, 0, 1);
    if (rows.GetRowCount() > 0)
        history.AddHistoricalObject(
            VBLUserDatedAssignment(database, rows.GetRow(0).GetField(m_tables->idColumn), {}));
}

std::unique_ptr<VBLUserPartRead> VBLUserHistoryPart::MakeRead(VBLUser& user) {
    // An undated history offers no shared read, so the caller gets null and must load the part in
    // the usual way.
    if (!m_tables->startColumn)
        return nullptr;
    return std::make_unique<DatedRead>(*this, user);
}

void VBLUserHistoryPart::TakeDated(const VSQLRowSet& rows) {
    ISQLDatabase* database = history.GetDatabase();
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        history.AddHistoricalObject(
            VBLUserDatedAssignment(database, row.GetField(m_tables->idColumn),
                                   StoredRange(row, m_tables->startColumn, m_tables->endColumn)));
    }
}

// Replaces what is stored with what is held. A supervisor history cut from three entries to two
// deletes three rows and inserts two; an emptied one only deletes. Between the two steps the rows
// are gone, so this relies on the transaction of the user's save.
void VBLUserHistoryPart::Write(VBLUser& user) {
    std::vector<VSQLDatum> ids;
    // The Ids are collected in history order, so ids[i] belongs to element i in the loop below.
    for (unsigned int i = 0; i < history.GetCount(); ++i)
        ids.push_back(history.ElementAt(i).GetId());
    if (!m_tables->startColumn) {
        RewriteUserRows(user, m_tables->writeTable, m_tables->idColumn, ids);
        return;
    }
    ISQLDatabase* database = history.GetDatabase();
    database->DeleteWhere(m_tables->writeTable, WhereEqual(u"UserId", user.GetId()));
    VSQLRowSet rows(database, m_tables->writeTable);
    for (unsigned int i = 0; i < history.GetCount(); ++i) {
        const VBLDateRange range = history.ElementAt(i).GetDateRange();
        Row& row = *rows.AddRow();
        row.GetField(u"UserId").Assign(user.GetId());
        row.GetField(m_tables->idColumn).Assign(ids[i]);
        row.GetField(m_tables->startColumn).Assign(range.GetStartDate());
        row.GetField(m_tables->endColumn).Assign(range.GetEndDate());
    }
    // With an empty history the delete was the whole change, and there is nothing to insert.
    if (rows.GetRowCount() > 0)
        rows.Insert();
}

// --- Employee type ---

std::unique_ptr<VBLUserPart> VBLUserEmployeeTypePart::Clone() const {
    auto copy = std::make_unique<VBLUserEmployeeTypePart>(history.GetDatabase());
    copy->AssignFrom(*this);
    return copy;
}

void VBLUserEmployeeTypePart::AssignFrom(const VBLUserPart& source) {
    const auto& other = static_cast<const VBLUserEmployeeTypePart&>(source);
    CopyFlags(other);
    history = other.history;
}

// The employee type has no table of its own: it is a column of the configuration row, shown as a
// history of one entry with a default range. Callers can thus use it like the other assignments.
void VBLUserEmployeeTypePart::Read(VBLUser& user) {
    history.RemoveAll();
    history.AddHistoricalObject(VBLUserDatedAssignment(
        history.GetDatabase(), Configuration(user).GetColumn(u"EmployeeTypeId"), {}));
}

// Puts the type into the configuration row and saves that part at once. SetEmployeeTypeId marks it
// changed, so the row is written even when the configuration was saved earlier in the same action.
void VBLUserEmployeeTypePart::Write(VBLUser& user) {
    VBLUserConfigurationPart& configuration = Configuration(user);
    for (unsigned int i = 0; i < history.GetCount(); ++i)
        configuration.SetEmployeeTypeId(history.ElementAt(i).GetId());
    configuration.Save(user);
}

// --- Rates ---

std::unique_ptr<VBLUserPart> VBLUserRatePart::Clone() const {
    // The kind goes in through the constructor, because AssignFrom copies only the flags and the
    // history.
    auto copy = std::make_unique<VBLUserRatePart>(history.GetDatabase(), m_kind);
    copy->AssignFrom(*this);
    return copy;
}

void VBLUserRatePart::AssignFrom(const VBLUserPart& source) {
    const auto& other = static_cast<const VBLUserRatePart&>(source);
    CopyFlags(other);
    history = other.history;
}

// The configuration column that names this part's record. It must match the kind of record that
// NewRate and StoredRate make.
const char16_t* VBLUserRatePart::GetColumn() const {
    switch (m_kind) {
    case VBLUserPartKind::TaskRate:
        return u"TaskRateId";
    case VBLUserPartKind::CostRate:
        return u"CostRateId";
    default:
        return u"PayrollRateId";
    }
}

VSQLDatum VBLUserRatePart::CreateRecord() {
    // Before its first rate a user without one had none, which a record holds as 0 from the
    // first day on (a record is defined at every date).
    if (history.GetCount() > 0 && !history.IsDefinedAt(VSQLDatum::MinDate()))
        history.AddHistoricalObject(
            VBLRateEntry(VBLMoney(history.GetDatabase()), VSQLDatum::MinDate()));
    std::unique_ptr<VBLRateBase> rate = NewRate(m_kind, history.GetDatabase());
    rate->SetHistoricalRateSet(history);
    rate->Save();
    // The caller must put this Id into the configuration row, since nothing else links the new
    // record to the user.
    return rate->GetId();
}

// A configuration row can hold no rate Id or one whose record is gone. Both count as missing, so
// Write creates a new record instead of saving to one that is not there.
bool VBLUserRatePart::RecordExists(const VSQLDatum& id) const {
    if (id.IsNull())
        return false;
    const char16_t* table = m_kind == VBLUserPartKind::TaskRate   ? u"TaskRate"
                            : m_kind == VBLUserPartKind::CostRate ? u"CostRate"
                                                                  : u"PayrollRate";
    VSQLRowSet rows(history.GetDatabase(), table);
    const VSQLQuery condition = WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(id.Value()));
    return history.GetDatabase()->Count(rows, &condition) > 0;
}

void VBLUserRatePart::SetDefaults(VBLUser& user) {
    // Called for its effect, not its result: it loads the configuration part, whose row will have
    // to name this rate's record.
    Configuration(user);
    history.RemoveAll();
    // One entry of 0 from the minimum date, so that a new user's rate is defined on every date.
    history.AddHistoricalObject(
        VBLRateEntry(VBLMoney(history.GetDatabase()), VSQLDatum::MinDate()));
    MarkChanged();
}

void VBLUserRatePart::Read(VBLUser& user) {
    // The record is found through the configuration row, so that part is loaded first if it was
    // not yet.
    const VSQLDatum id = Configuration(user).GetColumn(GetColumn());
    history = StoredRate(m_kind, history.GetDatabase(), id)->GetHistoricalRateSet();
}

// Ends in one of three ways: a missing record is created and named in the configuration row, an
// unchanged history is left alone, and a changed one is saved into the existing record. For
// example, a stored user with a null CostRateId who is given 25 from some day gets a record with 0
// and then 25, and CostRateId is set to its Id.
void VBLUserRatePart::Write(VBLUser& user) {
    VBLUserConfigurationPart& configuration = Configuration(user);
    const VSQLDatum id = configuration.GetColumn(GetColumn());
    // No record yet (or one that is gone): a new one, named by the configuration row.
    if (!RecordExists(id)) {
        // No record and no entries: there is nothing to store, so no empty record is made.
        if (history.GetCount() == 0)
            return;
        configuration.SetColumn(GetColumn(), CreateRecord());
        // The row may already have been written in this save, so it is saved again; otherwise the
        // new record's Id would stay in memory only.
        configuration.Save(user);
        return;
    }
    std::unique_ptr<VBLRateBase> rate = StoredRate(m_kind, history.GetDatabase(), id);
    // A history set again as it is stored keeps its entries (and their Ids).
    if (!id.IsNull() && SameRateEntries(rate->GetHistoricalRateSet(), history))
        return;
    rate->SetHistoricalRateSet(history);
    rate->Save();
}

// --- Calendar ---

std::unique_ptr<VBLUserPart> VBLUserCalendarPart::Clone() const {
    // Read and Write take the database from the user, so the clone needs none of its own.
    auto copy = std::make_unique<VBLUserCalendarPart>(nullptr);
    copy->AssignFrom(*this);
    return copy;
}

void VBLUserCalendarPart::AssignFrom(const VBLUserPart& source) {
    const auto& other = static_cast<const VBLUserCalendarPart&>(source);
    CopyFlags(other);
    calendarId = other.calendarId;
}

void VBLUserCalendarPart::Read(VBLUser& user) {
    VSQLRowSet rows(user.GetDatabase(), u"UserCalendar");
    rows.Select(WhereEqual(u"UserId", user.GetId()), nullptr, 0, 1);
    if (rows.GetRowCount() > 0)
        calendarId = Reference(rows.GetRow(0).GetField(u"CalendarId"));
}

void VBLUserCalendarPart::Write(VBLUser& user) {
    std::vector<VSQLDatum> ids;
    // A null calendar passes an empty list and a set one a list of one, so the user ends up with
    // at most one calendar row.
    if (!calendarId.IsNull())
        ids.push_back(calendarId);
    RewriteUserRows(user, u"UserCalendar", u"CalendarId", ids);
}

// Answers null for kinds that are not built here, so the caller must be ready for that. Four kinds
// share VBLUserHistoryPart and differ only in their tables; the three rates share one class that
// keeps its kind.
std::unique_ptr<VBLUserPart> MakeUserConfigurationPart(VBLUserPartKind kind,
                                                       ISQLDatabase* database) {
    switch (kind) {
    case VBLUserPartKind::TimesheetConfiguration:
        return std::make_unique<VBLUserConfigurationPart>(database);
    case VBLUserPartKind::Supervisors:
        return std::make_unique<VBLUserHistoryPart>(database, supervisorTables);
    case VBLUserPartKind::Units:
        return std::make_unique<VBLUserHistoryPart>(database, unitTables);
    case VBLUserPartKind::EmployeeTypes:
        return std::make_unique<VBLUserEmployeeTypePart>(database);
    case VBLUserPartKind::TaskRate:
    case VBLUserPartKind::CostRate:
    case VBLUserPartKind::PayrollRate:
        return std::make_unique<VBLUserRatePart>(database, kind);
    case VBLUserPartKind::OvertimeRules:
        return std::make_unique<VBLUserHistoryPart>(database, overtimeTables);
    case VBLUserPartKind::TimesheetRules:
        return std::make_unique<VBLUserHistoryPart>(database, timesheetRuleTables);
    case VBLUserPartKind::Calendar:
        return std::make_unique<VBLUserCalendarPart>(database);
    default:
        return nullptr;
    }
}

// --- The user's operations ---

namespace {

// The cast behind GetPart is unchecked. Use this only for the kinds the factory makes as a
// VBLUserHistoryPart: supervisors, units, overtime rules and timesheet rules.
VBLUserHistoryPart& History(VBLUser& user, VBLUserPartKind kind) {
    return user.GetPart<VBLUserHistoryPart>(kind);
}

// The Id held on the date in the history, or null.
VSQLDatum HeldOn(const VBLUserAssignmentHistory& history, const VSQLDatum& date) {
    // GetHistoricalObject gives the index of the entry in effect, so it is asked only for a date
    // that an entry covers. A gap or an empty history answers null.
    if (!history.IsDefinedAt(date))
        return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    return history.ElementAt(history.GetHistoricalObject(date)).GetId();
}

// Looks at element 0 without checking that there is one, so callers must rule out an empty history
// first.
bool OpenAtBothEnds(const VBLUserAssignmentHistory& history) {
    const VBLDateRange range = history.ElementAt(0).GetDateRange();
    return range.IsStartOpen() && range.IsEndOpen();
}

} // namespace

int VBLUser::GetRPTypeLevel() {
    return Configuration(*this).level;
}

void VBLUser::SetRPTypeLevel(int level) {
    VBLUserConfigurationPart& configuration = Configuration(*this);
    // Any number is accepted here. A level other than 1, 2 or 3 is refused only when the period
    // definitions are asked for.
    configuration.level = level;
    configuration.MarkChanged();
}

VSQLDatum VBLUser::GetTimesheetApprovalPathId() {
    return Configuration(*this).timesheetPathId;
}

VSQLDatum VBLUser::GetExpenseApprovalPathId() {
    return Configuration(*this).expensePathId;
}

VSQLDatum VBLUser::GetTimeOffRequestApprovalPathId() {
    return Configuration(*this).timeOffPathId;
}

namespace {

// One body for the three path setters, with the field chosen by a member pointer. Only the field
// changes here; Write carries it into the row.
void SetPath(VBLUser& user, VSQLReference VBLUserConfigurationPart::*path, const VSQLDatum& id) {
    VBLUserConfigurationPart& configuration = Configuration(user);
    configuration.*path = Reference(id);
    configuration.MarkChanged();
}

} // namespace

void VBLUser::SetTimesheetApprovalPathId(const VSQLDatum& id) {
    SetPath(*this, &VBLUserConfigurationPart::timesheetPathId, id);
}

void VBLUser::SetExpenseApprovalPathId(const VSQLDatum& id) {
    SetPath(*this, &VBLUserConfigurationPart::expensePathId, id);
}

void VBLUser::SetTimeOffRequestApprovalPathId(const VSQLDatum& id) {
    SetPath(*this, &VBLUserConfigurationPart::timeOffPathId, id);
}

// The part holds plain assignments, so each entry is rebuilt as a supervisor assignment with the
// same Id and range. The caller gets a copy, and changing it does not touch the user.
VBLUserSupervisorHistory VBLUser::GetSupervisorSet() {
    const VBLUserAssignmentHistory& held = History(*this, VBLUserPartKind::Supervisors).history;
    VBLUserSupervisorHistory out(GetDatabase());
    for (unsigned int i = 0; i < held.GetCount(); ++i) {
        const VBLUserDatedAssignment& element = held.ElementAt(i);
        out.AddHistoricalObject(
            VBLUserSupervisorAssignment(GetDatabase(), element.GetId(), element.GetDateRange()));
    }
    return out;
}

void VBLUser::SetSupervisorSet(const VBLUserSupervisorHistory& supervisors) {
    // The part is loaded before its history is replaced. If it were still unloaded, a later first
    // load would run Read and overwrite the new entries.
    VBLUserHistoryPart& part = History(*this, VBLUserPartKind::Supervisors);
    // Filled on the side and assigned whole, so the held history is unchanged if an entry cannot
    // be added.
    VBLUserAssignmentHistory copy(GetDatabase());
    for (unsigned int i = 0; i < supervisors.GetCount(); ++i)
        copy.AddHistoricalObject(supervisors.ElementAt(i));
    part.history = copy;
    part.MarkChanged();
}

VBLUser VBLUser::GetSupervisor() {
    return GetSupervisor(Today());
}

VBLUser VBLUser::GetSupervisor(const VSQLDatum& date) {
    const VSQLDatum id = HeldOn(History(*this, VBLUserPartKind::Supervisors).history, date);
    return id.IsNull() ? VBLUser(GetDatabase()) : VBLUser(GetDatabase(), id);
}

bool VBLUser::HasSupervisor(const VSQLDatum& date) {
    return History(*this, VBLUserPartKind::Supervisors).history.IsDefinedAt(date);
}

VBLUserAssignmentHistory VBLUser::GetHistoricalUnitSet() {
    return History(*this, VBLUserPartKind::Units).history;
}

void VBLUser::SetHistoricalUnitSet(const VBLUserAssignmentHistory& units) {
    VBLUserHistoryPart& part = History(*this, VBLUserPartKind::Units);
    // Checked before the part changes, so a refused set leaves the old unit in place. An empty
    // history passes, because a user may be in no unit.
    if (units.GetCount() > 0 && !OpenAtBothEnds(units))
        ThrowBLSoft(VBLErrorCode::INVALID_TIME_OFF, u"VBLUser", u"SetHistoricalUnitSet",
                    u"Invalid date range.");
    part.history = units;
    part.MarkChanged();
}

VSQLDatum VBLUser::GetUnitId() {
    return GetUnitId(Today());
}

VSQLDatum VBLUser::GetUnitId(const VSQLDatum& date) {
    return HeldOn(History(*this, VBLUserPartKind::Units).history, date);
}

bool VBLUser::HasUnit() {
    return !GetUnitId().IsNull();
}

VBLUserAssignmentHistory VBLUser::GetHistoricalEmployeeTypeSet() {
    return GetPart<VBLUserEmployeeTypePart>(VBLUserPartKind::EmployeeTypes).history;
}

void VBLUser::SetHistoricalEmployeeTypeSet(const VBLUserAssignmentHistory& types) {
    auto& part = GetPart<VBLUserEmployeeTypePart>(VBLUserPartKind::EmployeeTypes);
    // Unlike a unit, the type cannot be taken away, since the configuration row has to name one.
    // This test must also come before OpenAtBothEnds, which reads element 0.
    if (types.GetCount() == 0)
        ThrowBLSoft(VBLErrorCode::EMPTY_SET, u"VBLUser", u"SetHistoricalEmployeeTypeSet",
                    u"Set is empty.");
    if (!OpenAtBothEnds(types))
        ThrowBLSoft(VBLErrorCode::INVALID_TIME_OFF, u"VBLUser", u"SetHistoricalEmployeeTypeSet",
                    u"Invalid date range.");
    part.history = types;
    part.MarkChanged();
}

VSQLDatum VBLUser::GetEmployeeTypeId() {
    return GetEmployeeTypeId(Today());
}

VSQLDatum VBLUser::GetEmployeeTypeId(const VSQLDatum& date) {
    return HeldOn(GetPart<VBLUserEmployeeTypePart>(VBLUserPartKind::EmployeeTypes).history, date);
}

VBLTimesheetPeriodDefinitionSet VBLUser::GetTimesheetPeriodDefinitionSet() {
    using Set = VBLTimesheetPeriodDefinitionSet;
    switch (GetRPTypeLevel()) {
    case Set::UnitLevel: {
        const VSQLDatum unitId = GetUnitId();
        // Without a unit there is no department to ask, so the answer is a department-level set
        // made without a department.
        if (unitId.IsNull())
            return Set(GetDatabase(), Set::UnitLevel);
        VBLUnit unit(GetDatabase(), unitId);
        // A user placed in a client unit has no department, so no department definitions.
        if (!unit.IsDepartment())
            return Set(GetDatabase(), Set::UnitLevel);
        return Set(VBLDepartment(unit));
    }
    case Set::EmployeeTypeLevel:
        // Uses the employee type in effect today.
        return Set(GetDatabase(), Set::EmployeeTypeLevel, GetEmployeeTypeId());
    case Set::SystemLevel:
        return Set(GetDatabase());
    default:
        // Also reached by a user whose stored level is null, since ReadFields turns that into 0.
        ThrowBLSoft(VBLErrorCode::INVALID_ARGUMENT, u"VBLUser", u"GetTimesheetPeriodDefinitionSet",
                    u"Invalid type.");
    }
}

VBLRateHistory VBLUser::GetTaskHistoricalRateSet() {
    return GetPart<VBLUserRatePart>(VBLUserPartKind::TaskRate).history;
}

VBLRateHistory VBLUser::GetCostHistoricalRateSet() {
    return GetPart<VBLUserRatePart>(VBLUserPartKind::CostRate).history;
}

VBLRateHistory VBLUser::GetPayrollHistoricalRateSet() {
    return GetPart<VBLUserRatePart>(VBLUserPartKind::PayrollRate).history;
}

namespace {

// 611 "VBLUser::<method> - Set is empty." for an empty history; else replaces the rate's.
void SetRates(VBLUser& user, VBLUserPartKind kind, const char16_t* method,
              const VBLRateHistory& rates) {
    // Tested before the part is fetched, so a refused call neither loads nor changes anything.
    if (rates.GetCount() == 0)
        ThrowBLSoft(VBLErrorCode::EMPTY_SET, u"VBLUser", method, u"Set is empty.");
    auto& part = user.GetPart<VBLUserRatePart>(kind);
    part.history = rates;
    part.MarkChanged();
}

} // namespace

void VBLUser::SetCostHistoricalRateSet(const VBLRateHistory& rates) {
    // A negative cost would turn the hours worked into income on every cost figure.
    for (unsigned int i = 0; i < rates.GetCount(); ++i) {
        const VSQLMoney amount = rates.ElementAt(i).GetRate().GetAmount();
        // A null amount and 0 both pass. With entries of 30 and -5 the second one is refused, and
        // as SetRates has not run yet, the 30 is not taken over either. An empty history skips the
        // loop and is refused by SetRates.
        if (!amount.IsNull() && amount.ValueNumeric().Value() < 0)
            ThrowBLSoft(VBLErrorCode::BELOW_MINIMUM, u"VBLUser", u"SetCostHistoricalRateSet",
                        u"Value less than minimum.");
    }
    SetRates(*this, VBLUserPartKind::CostRate, u"SetCostHistoricalRateSet", rates);
}

void VBLUser::SetPayrollHistoricalRateSet(const VBLRateHistory& rates) {
    SetRates(*this, VBLUserPartKind::PayrollRate, u"SetPayrollHistoricalRateSet", rates);
}

VBLUserAssignmentHistory VBLUser::GetOvertimeRuleSet() {
    return History(*this, VBLUserPartKind::OvertimeRules).history;
}

VBLUserAssignmentHistory
VBLUser::GetOvertimeRuleSet(const ISQLDatabase::TogetherSelect& alongside) {
    // Takes the part through Slot and not GetPart, which would load it with a read of its own and
    // leave nothing to combine with the other select.
    VBLUserPart& part = *Slot(VBLUserPartKind::OvertimeRules);
    part.LoadWith(*this, alongside);
    return static_cast<VBLUserHistoryPart&>(part).history;
}

void VBLUser::SetOvertimeRuleSet(const VBLUserAssignmentHistory& rules) {
    VBLUserHistoryPart& part = History(*this, VBLUserPartKind::OvertimeRules);
    part.history = rules;
    part.MarkChanged();
}

VSQLDatum VBLUser::GetOvertimeRuleId() {
    return GetOvertimeRuleId(Today());
}

VSQLDatum VBLUser::GetOvertimeRuleId(const VSQLDatum& date) {
    // Rules carry dates, so the answer can differ from day to day and is null in a gap between two
    // rules.
    return HeldOn(History(*this, VBLUserPartKind::OvertimeRules).history, date);
}

VBLUserAssignmentHistory VBLUser::GetTimesheetRuleSet() {
    return History(*this, VBLUserPartKind::TimesheetRules).history;
}

void VBLUser::SetTimesheetRuleSet(const VBLUserAssignmentHistory& rules) {
    VBLUserHistoryPart& part = History(*this, VBLUserPartKind::TimesheetRules);
    part.history = rules;
    part.MarkChanged();
}

VSQLDatum VBLUser::GetHolidayCalendarId() {
    return GetPart<VBLUserCalendarPart>(VBLUserPartKind::Calendar).calendarId;
}

VBLHolidayCalendar VBLUser::GetHolidayCalendar() {
    return VBLHolidayCalendar(GetDatabase(), GetHolidayCalendarId());
}

void VBLUser::SetHolidayCalendar(const VBLHolidayCalendar& calendar) {
    auto& part = GetPart<VBLUserCalendarPart>(VBLUserPartKind::Calendar);
    // Only the Id is kept, not the calendar's contents. A calendar whose Id is null therefore
    // leaves the user without one at the next save.
    part.calendarId = Reference(calendar.GetId());
    part.MarkChanged();
}
