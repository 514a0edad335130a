// The timesheet save as a service of its own, on both products: the values a caller has read
// become stored entries, an input the sheet refuses names its field and stores nothing and
// raises no notice.
#include "business/RuleTestHelpers.h"
#include "business/RulesDbFixture.h"
#include "business/base/VBLTransaction.h"
#include "business/rules/OvertimeRuleTemplateParameters.h"
#include "business/rules/TimesheetSave.h"
#include "business/rules/VBLOvertimeRule.h"
#include "business/rules/VBLPayrollRateAdjustment.h"
#include "business/timesheet/TimesheetNotices.h"
#include "data/VFormatProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The notices a save raised, as "<kind> <period>".
class RecordingSink : public ITimesheetNoticeSink {
public:
    void WaitingApprover(const VSQLDatum& periodId, const VSQLDatum&) override {
        Add("waiting", periodId);
    }
    void Approved(const VSQLDatum& periodId) override { Add("approved", periodId); }
    void Rejected(const VSQLDatum& periodId, const VSQLDatum&) override {
        Add("rejected", periodId);
    }
    void Modified(const VSQLDatum& periodId, const VSQLDatum&, const VSQLDatum&,
                  const std::vector<VBLTSModifyDetail*>& changes) override {
        Add("modified", periodId);
        // Each recorder as the notice reads it: the changed fields left, and its line named.
        for (const VBLTSModifyDetail* change : changes) {
            std::string text = change->GetKind() == VBLTSModifyDetail::CELL ? "cell" : "other";
            for (unsigned int i = 0; i < change->GetCount(); ++i) {
                VBLTSModifyAction& action = const_cast<VBLTSModifyDetail*>(change)->GetObject(i);
                text += " action " + std::to_string(action.GetAction()) + " fields " +
                        std::to_string(action.GetCount());
            }
            text += change->GetRowId().IsNull() ? " unstored" : "";
            text += change->GetRowDefinition() ? " of " + Narrow(change->GetRowText()) : " unnamed";
            changed.push_back(text);
        }
    }
    std::vector<std::string> notices;
    std::vector<std::string> changed;

private:
    void Add(const char* kind, const VSQLDatum& periodId) {
        notices.push_back(std::string(kind) + " " + std::to_string(periodId.Value()));
    }
};

} // namespace

class DbTimesheetSaveService : public RulesDb {
protected:
    void SetUp() override {
        RulesDb::SetUp();
        if (!company)
            return;
        UsePeriods(1, 0);
        owner = MakeOwner(u"Ward");
        // Sunday 15 to Saturday 21 March, stored and empty.
        period = SheetOn(owner, D(2026, 3, 16))->GetSheetId();
    }

    // Eight hours on the design task on the day, saved by the owner.
    TimesheetSave::Input EightHours(const VSQLDatum& day) {
        TimesheetSave::Input input;
        input.periodId = period;
        input.actingUserId = Ref(owner);
        input.accessMode = VBLTimesheet::OWNER;
        input.accessField = u"ModificationLevel";
        input.time = VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, 20, 18, 0, 0));
        input.save = true;
        input.lastModifiedField = u"LastModified";
        TimesheetSave::RowInput row;
        row.rowType = VBLTimesheetRowType::TASK;
        row.id = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
        row.taskId = Ref(design);
        row.billable = 0;
        TimesheetSave::CellInput cell;
        cell.date = day;
        cell.dateField = u"Row1.Cell1.Date";
        cell.duration = VSQLNumeric::VSQLNumericFromValue(8.0);
        row.cells.push_back(cell);
        input.rows.push_back(row);
        return input;
    }

    // New lines on the design task and on two tasks made here (`tasks`), two hours each on
    // Tuesday 17 March.
    TimesheetSave::Input ThreeLines(uint32_t (&tasks)[3]) {
        tasks[0] = design;
        tasks[1] = AddTask(phase, u"Build");
        tasks[2] = AddTask(phase, u"Test");
        TimesheetSave::Input input = EightHours(D(2026, 3, 17));
        const TimesheetSave::RowInput line = input.rows[0];
        input.rows.clear();
        for (const uint32_t task : tasks) {
            input.rows.push_back(line);
            input.rows.back().taskId = Ref(task);
            input.rows.back().cells[0].duration = VSQLNumeric::VSQLNumericFromValue(2.0);
        }
        return input;
    }

    TimesheetSave::Result Save(const TimesheetSave::Input& input) {
        VBLUserPreferences preferences(tdb, Ref(owner));
        TimesheetSave::Result result;
        TimesheetSave::Save(*tdb, formats, preferences, sink, input, result);
        return result;
    }

    long long Entries() { return Sql(u"SELECT COUNT(*) FROM TimesheetEntry"); }

    uint32_t owner = 0;
    VSQLDatum period;
    VFormatProvider formats;
    RecordingSink sink;
};

TEST_P(DbTimesheetSaveService, TheValuesBecomeStoredEntries) {
    const TimesheetSave::Result result = Save(EightHours(D(2026, 3, 17)));
    ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
    EXPECT_EQ(Entries(), 1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TaskTimesheet"), 1);

    // The same line's day deleted loses its entry.
    TimesheetSave::Input emptied = EightHours(D(2026, 3, 17));
    emptied.rows[0].id = VSQLReference::VSQLReferenceFromValue(
        static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM TaskTimesheet")));
    emptied.rows[0].cells[0].remove = true;
    ASSERT_FALSE(Save(emptied).error);
    EXPECT_EQ(Entries(), 0);
}

// A new line that names no billing is billed as its task and project say: nothing on a task
// or a project that bills nothing, whatever billing types the project gives; else at the
// project's billing.
TEST_P(DbTimesheetSaveService, ANewLineNamingNoBillingIsBilledAsItsTaskAndProjectSay) {
    const struct {
        int project, task;  // Billable of the project (its root task) and of the line's task
        int own, everybody; // a billing type of the owner and of everybody, 0 for none
        int billed;
    } cases[] = {
        // The other billing types need member rates of their own; their choice is the
        // project billing's, kept as it was.
        {0, 2, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 2, 0, 1, 0}, {1, 0, 0, 0, 0},
        {2, 0, 1, 1, 0}, {2, 2, 0, 0, 1}, {1, 2, 1, 0, 1}, {2, 1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "project " << c.project << " task " << c.task << " own "
                                        << c.own << " everybody " << c.everybody);
        Sql(u"DELETE FROM TimesheetEntry");
        Sql(u"DELETE FROM TaskTimesheet");
        Sql(u"DELETE FROM ProjectUserRateType");
        Sql(u"DELETE FROM ProjectAllRateType");
        Sql(u"UPDATE Task SET Billable = " + Decimal(c.project) + u" WHERE Id = " + Decimal(root));
        Sql(u"UPDATE Task SET Billable = " + Decimal(c.task) + u" WHERE Id = " + Decimal(design));
        if (c.own)
            Sql(u"INSERT INTO ProjectUserRateType (UserId, ProjectId, RateTypeId) VALUES (" +
                Decimal(owner) + u", " + Decimal(project) + u", " + Decimal(c.own) + u")");
        if (c.everybody)
            Sql(u"INSERT INTO ProjectAllRateType (ProjectId, RateTypeId) VALUES (" +
                Decimal(project) + u", " + Decimal(c.everybody) + u")");
        TimesheetSave::Input input = EightHours(D(2026, 3, 17));
        input.rows[0].billable.reset();
        const TimesheetSave::Result result = Save(input);
        ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
        EXPECT_EQ(Sql(u"SELECT Billable FROM TaskTimesheet"), c.billed);
    }
}

// Each save moves the tasks' actual hours by what it changed and rewrites the stored line:
// hours changed on a line, the line moved to another task, the day emptied, each in a save of
// its own; then the sheet emptied, which removes the line.
TEST_P(DbTimesheetSaveService, EachSaveMovesTheTasksActualHoursByWhatItChanged) {
    const uint32_t build = AddTask(phase, u"Build");
    const auto actual = [&](uint32_t task) {
        return Sql(u"SELECT CAST(ActualHours * 100 AS INTEGER) FROM Task WHERE Id = " +
                   Decimal(task));
    };
    const VSQLDatum tuesday = D(2026, 3, 17);
    ASSERT_FALSE(Save(EightHours(tuesday)).error);
    const VSQLDatum line = VSQLReference::VSQLReferenceFromValue(
        static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM TaskTimesheet")));
    struct Step {
        const char* what;
        uint32_t task;
        double hours;
        bool remove;
        long long design, build; // hundredths of an hour after the step
    };
    const Step steps[] = {
        {"hours changed", design, 6.5, false, 650, 0},
        {"line moved to another task with other hours", build, 5, false, 0, 500},
        {"the same again", build, 5, false, 0, 500},
        {"day emptied", build, 5, true, 0, 0},
    };
    for (const Step& step : steps) {
        TimesheetSave::Input input = EightHours(tuesday);
        input.rows[0].id = line;
        input.rows[0].taskId = Ref(step.task);
        input.rows[0].cells[0].duration = VSQLNumeric::VSQLNumericFromValue(step.hours);
        input.rows[0].cells[0].remove = step.remove;
        const TimesheetSave::Result result = Save(input);
        ASSERT_FALSE(result.error) << step.what << ": " << Narrow(result.error->GetField());
        EXPECT_EQ(actual(design), step.design) << step.what;
        EXPECT_EQ(actual(build), step.build) << step.what;
        EXPECT_EQ(Sql(u"SELECT TaskId FROM TaskTimesheet WHERE Id = " + Decimal(line.Value())),
                  step.task)
            << step.what;
    }

    TimesheetSave::Input emptied = EightHours(tuesday);
    emptied.rows.clear();
    emptied.emptyAll = true;
    ASSERT_FALSE(Save(emptied).error);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TaskTimesheet"), 0);
    EXPECT_EQ(actual(build), 0);
}

// A save and the sheet's deletion in one post: the hours stored before come off the task, and
// those the save books with them.
TEST_P(DbTimesheetSaveService, ASaveAndTheDeletionOfItsSheetInOnePostLeaveTheTaskNoHours) {
    const VSQLDatum tuesday = D(2026, 3, 17);
    ASSERT_FALSE(Save(EightHours(tuesday)).error);
    TimesheetSave::Input deleted = EightHours(tuesday);
    deleted.rows[0].id = VSQLReference::VSQLReferenceFromValue(
        static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM TaskTimesheet")));
    deleted.rows[0].cells[0].duration = VSQLNumeric::VSQLNumericFromValue(6.5);
    deleted.approval = SheetAction::Delete;
    const TimesheetSave::Result result = Save(deleted);
    ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
    EXPECT_EQ(Entries(), 0);
    EXPECT_EQ(
        Sql(u"SELECT CAST(ActualHours * 100 AS INTEGER) FROM Task WHERE Id = " + Decimal(design)),
        0);
}

// The task rows that a save books its hours on are shared by everyone who books on the
// project: the save takes them with its last statement. While it waits for a step after its
// entries (the week's adjustments, one of which another transaction holds), the task's row is
// free for anyone else's booking; once the other transaction ends, the hours are booked.
TEST_P(DbTimesheetSaveService, ASaveTakesItsTasksRowsOnlyWithItsLastStatement) {
    if (GetParam() != Product::PostgreSQL)
        GTEST_SKIP() << "SQLite's writers do not wait for rows: they write one at a time";
    ASSERT_FALSE(Save(EightHours(D(2026, 3, 17))).error);
    Sql(u"INSERT INTO PayrollRateAdjustment (UserId, EntryDate, Hours, AdjustmentFactor) "
        u"VALUES (" +
        Decimal(owner) + u", '2026-03-18', 1, 1.5)");
    ISQLDatabase* other = context->GetProxy(1);
    auto held = std::make_unique<VSQLTransaction>(other);
    VSQLFieldList fields;
    fields.AddField(u"Hours");
    VSQLRowSet adjustment(other, u"PayrollRateAdjustment", fields);
    adjustment.AddRow()->GetField(u"Hours").Assign(VSQLNumeric::VSQLNumericFromValue(2.0));
    ASSERT_EQ(1, other->UpdateWhere(adjustment.GetRow(0), WhereEqual(u"UserId", Ref(owner))));

    TimesheetSave::Result result;
    bool taskFree = false;
    RunUntilItWaitsThenCommit(
        std::move(held), [&] { result = Save(EightHours(D(2026, 3, 18))); },
        [&] {
            taskFree = company->Kept().TryExec(u"SELECT Id FROM Task WHERE Id = " +
                                               Decimal(design) + u" FOR UPDATE NOWAIT");
        });
    ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
    EXPECT_TRUE(taskFree) << "the save held the task's row while it waited";
    EXPECT_EQ(
        Sql(u"SELECT CAST(ActualHours * 100 AS INTEGER) FROM Task WHERE Id = " + Decimal(design)),
        1600);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM PayrollRateAdjustment"), 0);
}

// Stored entries rewritten by a save keep their line and take their new position: three lines
// with an entry each on Tuesday, then the first line removed while the third line's hours
// change (the two left move up), then only an hour changed.
TEST_P(DbTimesheetSaveService, RewrittenEntriesKeepTheirLineAndTakeTheirPosition) {
    uint32_t tasks[3];
    TimesheetSave::Input input = ThreeLines(tasks);
    ASSERT_FALSE(Save(input).error);
    long long lines[3];
    for (int r = 0; r < 3; ++r) {
        lines[r] = Sql(u"SELECT Id FROM TaskTimesheet WHERE TaskId = " + Decimal(tasks[r]));
        input.rows[r].id = VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(lines[r]));
    }
    // Per line: "<hours in hundredths> at <position>", or "none" without an entry.
    const auto stored = [&](int r) {
        const std::u16string where =
            u" FROM TimesheetEntry WHERE TaskTimesheetId = " + Decimal(lines[r]);
        if (Sql(u"SELECT COUNT(*)" + where) == 0)
            return std::string("none");
        return std::to_string(Sql(u"SELECT CAST(Duration * 100 AS INTEGER)" + where)) + " at " +
               std::to_string(Sql(u"SELECT RowPosition" + where));
    };
    EXPECT_EQ(stored(0) + ", " + stored(1) + ", " + stored(2), "200 at 0, 200 at 1, 200 at 2");

    input.rows[0].remove = true;
    input.rows[2].cells[0].duration = VSQLNumeric::VSQLNumericFromValue(3.5);
    ASSERT_FALSE(Save(input).error);
    EXPECT_EQ(stored(0) + ", " + stored(1) + ", " + stored(2), "none, 200 at 0, 350 at 1");
    EXPECT_EQ(Entries(), 2);

    input.rows.erase(input.rows.begin());
    input.rows[0].cells[0].duration = VSQLNumeric::VSQLNumericFromValue(1.25);
    ASSERT_FALSE(Save(input).error);
    EXPECT_EQ(stored(1) + ", " + stored(2), "125 at 0, 350 at 1");
    EXPECT_EQ(Entries(), 2);
}

// Lines that move and change in one save are written together: each stored line takes its own
// position and billing.
TEST_P(DbTimesheetSaveService, LinesRewrittenTogetherEachKeepTheirOwnValues) {
    uint32_t tasks[3];
    TimesheetSave::Input input = ThreeLines(tasks);
    for (int k = 0; k < 2; ++k) {
        TimesheetSave::RowInput off;
        off.rowType = VBLTimesheetRowType::TIME_OFF;
        off.id = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
        off.timeOffId = Ref(vacation);
        TimesheetSave::CellInput cell;
        cell.date = D(2026, 3, 18);
        cell.dateField = u"Row4.Cell1.Date";
        cell.duration = VSQLNumeric::VSQLNumericFromValue(1.0 + k);
        off.cells.push_back(cell);
        input.rows.push_back(off);
    }
    ASSERT_FALSE(Save(input).error);
    long long lines[5];
    for (int r = 0; r < 3; ++r)
        lines[r] = Sql(u"SELECT Id FROM TaskTimesheet WHERE TaskId = " + Decimal(tasks[r]));
    for (int k = 0; k < 2; ++k)
        lines[3 + k] =
            Sql(u"SELECT Id FROM TimeOffTimesheet WHERE RowPosition = " + Decimal(65536 + k));
    for (int r = 0; r < 5; ++r)
        input.rows[r].id = VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(lines[r]));

    // Every line the other way round, and the middle task line billed to the project.
    const int order[] = {2, 1, 0, 1, 0};
    for (int r = 0; r < 5; ++r)
        input.rows[r].sequenceIndex = order[r];
    input.rows[1].billable = 1;
    ASSERT_FALSE(Save(input).error);
    // Per line: "<position> <billing>", time-off lines by their position among them.
    std::string stored;
    for (int r = 0; r < 5; ++r) {
        const std::u16string where = u" WHERE Id = " + Decimal(lines[r]);
        if (r < 3)
            stored += std::to_string(Sql(u"SELECT RowPosition FROM TaskTimesheet" + where)) +
                      " billed " +
                      std::to_string(Sql(u"SELECT Billable FROM TaskTimesheet" + where)) + "; ";
        else
            stored +=
                std::to_string(Sql(u"SELECT RowPosition - 65536 FROM TimeOffTimesheet" + where)) +
                "; ";
    }
    EXPECT_EQ(stored, "2 billed 0; 1 billed 1; 0 billed 0; 1; 0; ");
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TaskTimesheet"), 3);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TimeOffTimesheet"), 2);
}

// A stored line posted without its task keeps the task, and without a role or client keeps
// none; what it posts (here its billing) replaces what it held.
TEST_P(DbTimesheetSaveService, AStoredLineKeepsWhatItDoesNotPost) {
    ASSERT_FALSE(Save(EightHours(D(2026, 3, 17))).error);
    const long long line = Sql(u"SELECT MAX(Id) FROM TaskTimesheet");
    TimesheetSave::Input input = EightHours(D(2026, 3, 18));
    input.rows[0].id = VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(line));
    input.rows[0].taskId.reset();
    input.rows[0].billable = 1;
    const TimesheetSave::Result result = Save(input);
    ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
    const std::u16string where = u" FROM TaskTimesheet WHERE Id = " + Decimal(line);
    EXPECT_EQ(Sql(u"SELECT TaskId" + where), design);
    EXPECT_EQ(Sql(u"SELECT Billable" + where), 1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*)" + where + u" AND ClientId IS NULL AND ProjectRoleId IS NULL"),
              1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TaskTimesheet"), 1);
    EXPECT_EQ(Entries(), 2);
}

// Before any submit a sheet keeps no audit of its changes; when someone other than its owner
// changes it, the owner's notice still lists each change, pruned and naming its line.
TEST_P(DbTimesheetSaveService, AChangeBySomeoneElseBeforeASubmitIsToldAndNotAudited) {
    ASSERT_FALSE(Save(EightHours(D(2026, 3, 17))).error);
    EXPECT_TRUE(sink.changed.empty()) << "the owner's own change tells no one";
    const uint32_t admin = MakeOwner(u"Admin");
    TimesheetSave::Input input = EightHours(D(2026, 3, 17));
    input.rows[0].id = VSQLReference::VSQLReferenceFromValue(
        static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM TaskTimesheet")));
    input.rows[0].cells[0].duration = VSQLNumeric::VSQLNumericFromValue(6.0);
    input.rows[0].cells[0].comments = u"";
    // And a new line, whose changes name it by the Id it is stored under.
    TimesheetSave::RowInput added = EightHours(D(2026, 3, 18)).rows[0];
    added.taskId = Ref(AddTask(phase, u"Build"));
    added.cells[0].dateField = u"Row2.Cell1.Date";
    input.rows.push_back(added);
    input.actingUserId = Ref(admin);
    input.accessMode = VBLTimesheet::ADMINISTRATOR;
    const TimesheetSave::Result result = Save(input);
    ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
    ASSERT_EQ(sink.notices, std::vector<std::string>{"modified " + std::to_string(period.Value())});
    ASSERT_FALSE(sink.changed.empty());
    EXPECT_EQ(sink.changed[0].rfind("cell action 1 fields 1 of ", 0), 0u) << sink.changed[0];
    for (const std::string& change : sink.changed) {
        EXPECT_EQ(change.find("unstored"), std::string::npos) << change;
        EXPECT_EQ(change.find("unnamed"), std::string::npos) << change;
    }
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TaskTimesheet"), 2);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TSModifyDetail"), 0);
}

// The owner's own changes are audited once the sheet has been submitted, and only then.
TEST_P(DbTimesheetSaveService, AnOwnersChangeIsAuditedOnceTheSheetHasBeenSubmitted) {
    ASSERT_FALSE(Save(EightHours(D(2026, 3, 17))).error);
    TimesheetSave::Input input = EightHours(D(2026, 3, 17));
    input.rows[0].id = VSQLReference::VSQLReferenceFromValue(
        static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM TaskTimesheet")));
    input.rows[0].cells[0].duration = VSQLNumeric::VSQLNumericFromValue(6.0);
    ASSERT_FALSE(Save(input).error);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TSModifyDetail"), 0) << "never submitted";

    // Submitted, then sent back to its owner.
    const std::u16string id = Decimal(period.Value());
    Sql(u"INSERT INTO TSHistory (ReportPeriodId, EffectiveDate, Action, ActualUserId, UserId, "
        u"ApprovalComments, LineHours, SheetHours, IsLastSubmit, Permissions, "
        u"IsForwardGenerated, IsValid) VALUES (" +
        id + u", '2026-03-20 12:00:00', 1, " + Decimal(owner) + u", " + Decimal(owner) +
        u", '', 0, 6, 1, 0, 0, 1)");
    Sql(u"UPDATE ReportPeriod SET ApprovalStatus = 3 WHERE Id = " + id);
    input.rows[0].cells[0].duration = VSQLNumeric::VSQLNumericFromValue(7.0);
    const TimesheetSave::Result result = Save(input);
    ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM TSModifyDetail WHERE ReportPeriodId = " + id +
                  u" AND Field = 'Duration'"),
              1);
    EXPECT_TRUE(sink.changed.empty()) << "the owner's own change tells no one";
}

// The overtime of the saved days replaces their adjustments, those of the days before stay; a
// later save replaces what the earlier one wrote (on PostgreSQL both are read with the sheet).
TEST_P(DbTimesheetSaveService, EachSaveReplacesTheAdjustmentsOfItsDaysOnly) {
    // Overtime on the hours beyond 8 a day of a week beyond 40.
    const VSQLDatum overtimeId = SaveDailyAndWeeklyOvertime(tdb);
    Sql(u"INSERT INTO UserOvertimeRule (UserId, OvertimeRuleId, EffectiveDate, EndDate) VALUES (" +
        Decimal(owner) + u", " + Decimal(overtimeId.Value()) + u", '2026-01-01', '2100-01-01')");
    // One on a day of the sheet, one on the Tuesday before it.
    VBLPayrollRateAdjustment(tdb, Ref(owner), D(2026, 3, 17), 5, 2).Save();
    VBLPayrollRateAdjustment(tdb, Ref(owner), D(2026, 3, 10), 3, 2).Save();

    // Nine hours on each day from Monday 16 to Friday 20 March.
    TimesheetSave::Input input = EightHours(D(2026, 3, 16));
    TimesheetSave::RowInput& row = input.rows[0];
    row.cells[0].duration = VSQLNumeric::VSQLNumericFromValue(9.0);
    for (int day = 17; day <= 20; ++day) {
        row.cells.push_back(row.cells[0]);
        row.cells.back().date = D(2026, 3, day);
    }
    ASSERT_FALSE(Save(input).error);
    EXPECT_EQ((std::vector<std::string>{"03-10 3@2", "03-16 1@1.5", "03-17 1@1.5", "03-18 1@1.5",
                                        "03-19 1@1.5", "03-20 1@1.5"}),
              ListAdjustments(tdb, owner));

    // Friday emptied: a week of 36 hours has no overtime.
    row.id = VSQLReference::VSQLReferenceFromValue(
        static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM TaskTimesheet")));
    row.cells.back().duration = VSQLNumeric::VSQLNumericFromValue(0.0);
    ASSERT_FALSE(Save(input).error);
    EXPECT_EQ((std::vector<std::string>{"03-10 3@2"}), ListAdjustments(tdb, owner));
}

TEST_P(DbTimesheetSaveService, ARefusedInputNamesItsFieldAndStoresNothing) {
    struct Case {
        const char* name;
        TimesheetSave::Input input;
        int code;
        const char16_t* field;
    };
    TimesheetSave::Input stale = EightHours(D(2026, 3, 17));
    stale.lastModified = VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2020, 1, 1, 0, 0, 0));
    TimesheetSave::Input someoneElse = EightHours(D(2026, 3, 17));
    someoneElse.actingUserId = Ref(MakeOwner(u"Other"));
    const Case cases[] = {
        {"day outside the sheet", EightHours(D(2026, 3, 23)), TimesheetSave::Code::INVALID_ENTRY,
         u"Row1.Cell1.Date"},
        {"saved since", stale, TimesheetSave::Code::TS_MODIFIED, u"LastModified"},
        {"another's sheet as its owner", someoneElse, TimesheetSave::Code::INVALID_ENTRY,
         u"ModificationLevel"},
    };
    for (const Case& c : cases) {
        const TimesheetSave::Result result = Save(c.input);
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(Narrow(result.error->GetField()), Narrow(c.field)) << c.name;
        EXPECT_EQ(Entries(), 0) << c.name;
    }
    EXPECT_TRUE(sink.notices.empty());
}

// A cell holds -24 to 24 hours and a day, its task and time-off lines together, at most 24; a
// save outside those bounds is refused on the hours field of the day and stores nothing.
TEST_P(DbTimesheetSaveService, HoursOfACellAndOfADayStayWithinADay) {
    const VSQLDatum tuesday = D(2026, 3, 17);
    const auto hours = [](double value) { return VSQLNumeric::VSQLNumericFromValue(value); };
    // The task line's hours on Tuesday, and, when given, a vacation line's hours beside them.
    const auto sheet = [&](double task, std::optional<double> off) {
        TimesheetSave::Input input = EightHours(tuesday);
        input.rows[0].cells[0].duration = hours(task);
        input.rows[0].cells[0].durationField = u"Row1.Cell1.Duration";
        if (off) {
            TimesheetSave::RowInput row;
            row.rowType = VBLTimesheetRowType::TIME_OFF;
            row.id = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
            row.timeOffId = Ref(vacation);
            TimesheetSave::CellInput cell;
            cell.date = tuesday;
            cell.dateField = u"Row2.Cell1.Date";
            cell.duration = hours(*off);
            cell.durationField = u"Row2.Cell1.Duration";
            row.cells.push_back(cell);
            input.rows.push_back(row);
        }
        return input;
    };
    struct Case {
        const char* name;
        double task;
        std::optional<double> off;
        const char16_t* field; // null: saved
    };
    // Beyond a day the refusal says so; below the least a cell takes, the value is invalid.
    const auto key = [](const Case& c) {
        return c.task < -24 || (c.off && *c.off < -24) ? "Error.InvalidEntry"
                                                       : "Error.TSHoursBeyondADay";
    };
    const Case cases[] = {
        {"cell -25", -25, {}, u"Row1.Cell1.Duration"},
        {"cell -5", -5, {}, nullptr},
        {"cell 0.25", 0.25, {}, nullptr},
        {"cell 24", 24, {}, nullptr},
        {"cell 25", 25, {}, u"Row1.Cell1.Duration"},
        {"cell 1e9", 1e9, {}, u"Row1.Cell1.Duration"},
        {"time off -25", 12, -25, u"Row2.Cell1.Duration"},
        {"day 12 and -5", 12, -5, nullptr},
        {"day 12 and 0.25", 12, 0.25, nullptr},
        {"day 12 and 12", 12, 12, nullptr},
        {"day 12 and 24", 12, 24, u"Row2.Cell1.Duration"},
        {"day 12 and 25", 12, 25, u"Row2.Cell1.Duration"},
        {"day 12 and 1e9", 12, 1e9, u"Row2.Cell1.Duration"},
        {"day 24 and 0.25", 24, 0.25, u"Row2.Cell1.Duration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimesheetSave::Result result = Save(sheet(c.task, c.off));
        if (c.field) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(Narrow(c.field), Narrow(result.error->GetField()));
            EXPECT_EQ(key(c), Narrow(result.error->GetLanguageKey()));
            EXPECT_EQ(0, Entries());
            EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM TaskTimesheet"));
            EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM TimeOffEntry"));
        } else {
            ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
            EXPECT_EQ(1, Entries());
            EXPECT_EQ(c.off ? 1 : 0, Sql(u"SELECT COUNT(*) FROM TimeOffEntry"));
            // The next case starts from an empty sheet.
            TimesheetSave::Input emptied = EightHours(tuesday);
            emptied.rows.clear();
            emptied.emptyAll = true;
            ASSERT_FALSE(Save(emptied).error);
            EXPECT_EQ(0, Entries());
            EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM TimeOffEntry"));
        }
    }
}

// A submit refused for a day with hours but without its start or end time names that day's
// hours field, so that the page can say which day it is; a day with both times passes.
TEST_P(DbTimesheetSaveService, ASubmitRefusedForMissingTimesNamesTheDay) {
    const VSQLDatum untimed = VSQLDatum::VSQLDatumOfType(TYPE_TIME | SQL_NULLABLE);
    TimesheetSave::Input input = EightHours(D(2026, 3, 16));
    input.rows[0].cells[0].durationField = u"Row1.Cell1.Duration";
    input.rows[0].cells[0].startTime = VSQLTime::VSQLTimeFromValue(sql_time(9, 0, 0));
    input.rows[0].cells[0].endTime = VSQLTime::VSQLTimeFromValue(sql_time(17, 0, 0));
    TimesheetSave::CellInput tuesday = input.rows[0].cells[0];
    tuesday.date = D(2026, 3, 17);
    tuesday.dateField = u"Row1.Cell2.Date";
    tuesday.durationField = u"Row1.Cell2.Duration";
    tuesday.endTime = untimed;
    input.rows[0].cells.push_back(tuesday);
    input.approval = SheetAction::Submit;
    input.approvalField = u"Approval.Function";
    VBLUserPreferences preferences(tdb, Ref(owner));
    TimesheetSave::Result result;
    try {
        TimesheetSave::Save(*tdb, formats, preferences, sink, input, result);
        ADD_FAILURE() << "a day without its end time was submitted";
    } catch (const VBLObjectSoftException& refusal) {
        EXPECT_EQ(649, refusal.GetCode());
    }
    EXPECT_EQ(u"Row1.Cell2.Duration", Text(result.lastField));
    EXPECT_EQ(0, Entries());

    // Both times given, the week goes.
    input.rows[0].cells[1].endTime = VSQLTime::VSQLTimeFromValue(sql_time(17, 0, 0));
    EXPECT_FALSE(Save(input).error);
    EXPECT_EQ(2, Entries());
}

// A save from a window opened before another save of the sheet: the other save holds the
// sheet's row when this one starts and commits while this one waits for it. This one checks
// the time the sheet was last saved as stored once it has the row, so it is refused as saved
// since instead of writing over the other save.
TEST_P(DbTimesheetSaveService, ASaveWaitingForAnotherSaveOfTheSheetSeesItAndIsRefused) {
    if (GetParam() != Product::PostgreSQL)
        GTEST_SKIP() << "a request waiting for a row is seen in PostgreSQL's activity only";
    ASSERT_FALSE(Save(EightHours(D(2026, 3, 17))).error);
    const VSQLDatum opened = VBLUserTimesheetPeriod(tdb, period).GetSavedOn();
    const long long entries = Entries();

    auto otherSave = HoldSavedSheet(context->GetProxy(1), u"ReportPeriod", period,
                                    sql_datetime(2026, 3, 20, 18, 5, 0));
    TimesheetSave::Input late = EightHours(D(2026, 3, 18));
    late.lastModified = opened;
    TimesheetSave::Result result;
    RunUntilItWaitsThenCommit(std::move(otherSave), [&] { result = Save(late); });

    ASSERT_TRUE(result.error) << "the later save wrote over the other one";
    const auto* refusal = dynamic_cast<const Vantrel::SimpleError*>(result.error.get());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(TimesheetSave::Code::TS_MODIFIED, refusal->GetCode());
    EXPECT_EQ("LastModified", Narrow(result.error->GetField()));
    EXPECT_EQ(entries, Entries());
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM ReportPeriod WHERE SavedOn = '2026-03-20 18:05:00'"));
}

// Two saves of one sheet at once, on connections of their own: the other save has taken the
// sheet as a save does and written its time of saving, not committed yet. This save must wait
// for it to end (PostgreSQL: its read of the sheet's row for an update waits; SQLite: its first
// write waits for the other writer), then find the other save's time and be refused as saved
// since, storing nothing.
TEST_P(DbTimesheetSaveService, TwoSavesOfOneSheetTakeItInTurn) {
    ASSERT_FALSE(Save(EightHours(D(2026, 3, 17))).error);
    const VSQLDatum opened = VBLUserTimesheetPeriod(tdb, period).GetSavedOn();
    const long long entries = Entries();

    ISQLDatabase* other = context->GetProxy(1);
    auto held = std::make_unique<VSQLTransaction>(other);
    TakeSheetRow(*other, u"ReportPeriod", period);
    VSQLFieldList fields;
    fields.AddField(u"SavedOn");
    VSQLRowSet saved(other, u"ReportPeriod", fields);
    saved.AddRow()
        ->GetField(u"SavedOn")
        .Assign(VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, 20, 18, 5, 0)));
    ASSERT_EQ(1, other->UpdateWhere(saved.GetRow(0), WhereEqual(u"Id", period)));

    TimesheetSave::Input late = EightHours(D(2026, 3, 18));
    late.lastModified = opened;
    TimesheetSave::Result result;
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        result = Save(late);
        ended = true;
    });
    if (GetParam() == Product::PostgreSQL) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (Sql(u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                   u"AND wait_event_type = 'Lock'") == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_FALSE(ended) << "the save went on while the other save held the sheet";
    held->Commit();
    held.reset();
    worker.join();

    ASSERT_TRUE(result.error) << "the later save wrote over the other one";
    const auto* refusal = dynamic_cast<const Vantrel::SimpleError*>(result.error.get());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(TimesheetSave::Code::TS_MODIFIED, refusal->GetCode());
    EXPECT_EQ(entries, Entries());
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM ReportPeriod WHERE SavedOn = '2026-03-20 18:05:00'"));
}

INSTANTIATE_BUSINESS_DB(DbTimesheetSaveService);
