// A company database for the timesheet building blocks: a project with a task tree (root
// "Apollo", "Phase 1" under it, "Design" under that), two clients, a project role and a
// time-off type, and a small sheet kind (TestGrid) whose period is a ReportPeriod Id and five
// user-defined values of the period held in memory.
#pragma once

#include "business/CompanyContext.h"
#include "business/RefusalCheck.h"
#include "business/TaskDbFixture.h"
#include "business/approval/VBLApprovalTables.h"
#include "business/timesheet/VBLTimesheetGrid.h"
#include "data/VSQLSortOrder.h"

#include <memory>
#include <string>
#include <vector>

// Supplies an in-memory timesheet grid and a database fixture that feeds it. TimesheetDb::SetUp
// inserts the task tree, role and time-off types, opens a system context and keeps one of its
// proxies in tdb. A TestGrid is built on a database pointer, gets its columns from AddDays and has
// its rows marked as stored by Store. WriteAudit then sends the recorded changes to the
// TSModifyDetail table, and Audit reads them back as AuditRow values. Status and user-defined
// period values live in the TestGrid object alone, while the approval hooks return nulls or do
// nothing.
class TestGrid : public VBLTimesheetGrid {
public:
    // The sheet Id and the period Id are the same number here, and the owner is user 1, who is
    // also the first user of the modifying pair.
    TestGrid(ISQLDatabase* database, uint32_t periodId, int accessMode = ADMINISTRATOR)
        : VBLTimesheetGrid(database, Ref(periodId),
                           VBLModifyingUser(VBLUser(database, Ref(1)), VBLUser(database, Ref(2))),
                           accessMode),
          m_owner(database, Ref(1)), m_periodId(Ref(periodId)) {
        // Slot i holds the value of the period field with index i. PeriodUserDefinedFieldValue
        // relies on all five being present, so this count and its upper limit of 4 go together.
        for (unsigned int i = 0; i < 5; ++i)
            m_values.push_back(
                VBLUserDefinedField::GetNewUserDefinedField(database, UDF_REPORT_PERIOD, i)
                    ->CreateValue(Vantrel::String()));
    }

    // Day columns from 16 March 2026 on, linked as loading links them.
    void AddDays(int count) {
        // Day d falls on 16 + d March, so AddDays(3) makes the 16th, 17th and 18th. The day number
        // does not roll into April, which limits count to 16. A second call starts at the 16th
        // again.
        for (int d = 0; d < count; ++d)
            LinkColumn(CreateColumn(VSQLDate(2026, 3, 16 + d)));
    }
    VBLTimesheetColumn& Day(int index) {
        return *GetTimesheetColumnSequence().GetObject(static_cast<unsigned int>(index));
    }
    // Marks the row as stored under the Id.
    void Store(VBLTimesheetRow& row, uint32_t id) {
        // The Id is set on the row and then mapped to the row's unique key, so the grid can get
        // from a stored Id to the row. Any row type other than TASK is mapped as time off.
        row.SetId(Ref(id));
        if (row.GetRowType() == VBLTimesheetRowType::TASK)
            MapTaskRowId(Ref(id), row.GetUniqueKey());
        else
            MapTimeOffRowId(Ref(id), row.GetUniqueKey());
    }
    // Records additions and removals, re-binds, prunes and writes, as a save does.
    void WriteAudit() {
        // Additions and removals are recorded first so that the refresh and the pruning work on
        // them too.
        RecordAddedAndRemovedLines();
        RefreshModifyDetails();
        PruneModifyDetails();
        // The time is fixed at 10:00 on 16 March 2026, so the written rows do not depend on the
        // clock.
        WriteModifyDetails(
            VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, 16, 10, 0, 0)));
        // Clearing comes after the write, so a second WriteAudit starts without the details
        // already written.
        ClearModifyDetails();
    }

    int status = 0;

    VBLUser GetUser() override { return m_owner; }
    VSQLDatum GetSheetId() override { return m_periodId; }
    VSQLDatum GetApprovalDueDate() override { return VSQLDatum(); }
    const VBLApprovalPathColumns& GetPathTable() override { return TimesheetPathColumns(); }
    const VBLApprovalRequestColumns& GetRequestTable() override {
        return TimesheetRequestColumns();
    }
    const VBLApprovalHistoryColumns& GetHistoryTable() override {
        return TimesheetHistoryColumns();
    }
    // There are no approver types or approvable lines behind this sheet, so callers of these hooks
    // must cope with null.
    std::unique_ptr<VBLSheetApproverType> NewApproverType(const VSQLDatum&) override {
        return nullptr;
    }
    VBLApprovableLine* GetApprovableLine(const VBLApprovableLineType&, const VSQLDatum&) override {
        return nullptr;
    }
    void GetApprovableLines(VBLApprovableLineSet&) override {}
    void SetStatus(int value) override { status = value; }
    int GetStatus() override { return status; }
    void GetSystemApprovalLines(bool, VBLApprovableLineSet&, VBLApprovableLineSet&,
                                VBLAccessMask&) override {}

protected:
    VBLUserDefinedFieldValue& PeriodUserDefinedFieldValue(unsigned int index) override {
        // The check has to come before the vector access, because operator[] does not check its
        // index.
        if (index > 4)
            ThrowBLSoft(616, u"VBLUserTimesheetPeriod", u"GetUserDefinedFieldValue",
                        u"Invalid index.");
        return *m_values[index];
    }
    void StorePeriodUserDefinedFieldValue(unsigned int index,
                                          const VBLUserDefinedFieldValue& value) override {
        // Validation runs before the assignment, so a value refused by an exception does not
        // replace the one held.
        VBLUserDefinedField::GetNewUserDefinedField(GetDatabase(), UDF_REPORT_PERIOD, index)
            ->Validate(value);
        *m_values[index] = value;
    }

private:
    VBLUser m_owner;
    VSQLDatum m_periodId;
    std::vector<std::unique_ptr<VBLUserDefinedFieldValue>> m_values;
};

// One stored TSModifyDetail row.
struct AuditRow {
    // Audit fills this struct by position, so the order of the members must match the order of its
    // braced list.
    int action;
    std::u16string field;
    std::u16string newValue;
    std::u16string prevValue;
    // Tells a null Field column from an empty one, since both read as an empty string in field.
    bool fieldNull;
    VSQLDatum taskRowId;
    std::u16string taskName;
    VSQLDatum timeOffRowId;
    std::u16string timeOffName;
    VSQLDatum entryDate;
    std::u16string comments;
    VSQLDatum userId;
    VSQLDatum actualUserId;
};

class TimesheetDb : public TaskDb {
protected:
    void SetUp() override {
        TaskDb::SetUp();
        // Without a company there is nothing to fill, and context and tdb stay null.
        if (!company)
            return;
        Sql(u"UPDATE Project SET ClientBillingAllocationMethod = 2 WHERE Id = " + Decimal(project));
        // Each task needs its parent's Id, so the tree is built from the root down.
        root = AddRoot(u"Apollo");
        phase = AddTask(root, u"Phase 1");
        design = AddTask(phase, u"Design");
        Sql(u"INSERT INTO ProjectRole (Name, Rate, Disabled) VALUES ('Architect', 0, 0)");
        // The highest Id is that of the row just inserted. Each Id must be read before the next
        // insert into the same table; otherwise vacation would receive the Id of Sick.
        role = static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM ProjectRole"));
        Sql(u"INSERT INTO Timeoff (Name, SystemRequired, Disabled) VALUES ('Vacation', 0, 0)");
        vacation = static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM Timeoff"));
        Sql(u"INSERT INTO Timeoff (Name, SystemRequired, Disabled) VALUES ('Sick', 0, 0)");
        sick = static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM Timeoff"));
        // Opened after all rows are in, so anything the context reads on opening includes them.
        context = OpenCompanyContext(*company);
        tdb = context->GetProxy(0);
    }
    void TearDown() override {
        // The context goes before the base class tears down the database it was opened on.
        context.reset();
        TaskDb::TearDown();
    }
    // Sets a system preference (user-defined field settings live there).
    void SetPreference(const char16_t* name, const char16_t* value) {
        context->SetSystemPreference(*tdb, name, value);
    }

    VBLTimesheetTaskRowDefinition TaskDefinition(uint32_t task, int billable = 1) {
        // Client and role are given only the database and no Id, so the definition names a task
        // without either.
        return VBLTimesheetTaskRowDefinition(VBLTask(tdb, Ref(task)), VBLClient(tdb), VBLRole(tdb),
                                             billable, VBLTimesheetClientFilter(tdb));
    }
    VBLTimesheetTimeOffRowDefinition TimeOffDefinition(uint32_t timeOff) {
        return VBLTimesheetTimeOffRowDefinition(VBLTimeOff(tdb, Ref(timeOff)));
    }

    // The audit rows of the period, oldest first.
    std::vector<AuditRow> Audit(uint32_t periodId) {
        VSQLRowSet rows(proxies[1].get(), u"TSModifyDetail");
        VSQLSortOrder order;
        // Sorting by Id gives the order of writing, as long as Ids are handed out in ascending
        // order.
        order.Add(VSQLSortField(u"Id"));
        rows.Select(WhereEqual(u"ReportPeriodId", Ref(periodId)), &order);
        std::vector<AuditRow> result;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            // Turns a null column into an empty string. For NewValue, PrevValue, the names and the
            // comments, null and empty therefore look the same in the result.
            auto text = [&](const char16_t* name) {
                const VSQLDatum& field = row.GetField(name);
                return field.IsNull() ? std::u16string()
                                      : std::u16string(field.ValueString().GetView());
            };
            result.push_back({row.GetField(u"Action").ValueInt(), text(u"Field"), text(u"NewValue"),
                              text(u"PrevValue"), row.GetField(u"Field").IsNull(),
                              row.GetField(u"TaskTimesheetId"), text(u"TaskName"),
                              row.GetField(u"TimeOffTimesheetId"), text(u"TimeOffName"),
                              row.GetField(u"EntryDate"), text(u"Comments"),
                              row.GetField(u"UserId"), row.GetField(u"ActualUserId")});
        }
        return result;
    }

    std::unique_ptr<VSystemContext> context;
    // Borrowed from context, so it must not be used after TearDown resets that.
    ISQLDatabase* tdb = nullptr;
    uint32_t root = 0, phase = 0, design = 0, role = 0, vacation = 0, sick = 0;
};
