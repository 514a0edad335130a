// Change recording of the timesheet building blocks and the TSModifyDetail rows the recorders
// write, on both products.
#include "business/TimesheetGridFixture.h"

#include <gtest/gtest.h>

namespace {

// Edits to a sheet, its rows and its cells are collected by a recorder for each of them and end up
// as audit rows, which the tests read back and compare field by field. Around a save the steps
// have an order: record added and removed lines, let the rows get their Ids, refresh the
// recorders, prune changes that came to nothing, then write. Most tests run the writing through
// WriteAudit, while the one for new rows spells the steps out. Expected hours are formatted by the
// duration's own datum, so they match the text the recorders write.
std::u16string HoursText(double hours) {
    return Text(VBLDuration(hours).GetDatum().Format());
}

} // namespace

class DbTimesheetAudit : public TimesheetDb {
protected:
    // A sheet of one day with one stored task row (Id 40) whose stored cell (Id 400) holds 8
    // hours, as loading leaves it: nothing recorded.
    struct Stored {
        TestGrid sheet;
        // The row and the cell are reached through plain pointers into the sheet above and are
        // usable only while it lives.
        VBLTimesheetRow* row;
        VBLTimesheetCell* cell;
        Stored(TimesheetDb& test, ISQLDatabase* database, uint32_t task) : sheet(database, 1) {
            sheet.AddDays(1);
            row = sheet.GetTimesheetTaskRowSequence().AddRow(VBLTimesheetTaskRowDefinition(
                VBLTask(database, Ref(task)), VBLClient(database), VBLRole(database), 1,
                VBLTimesheetClientFilter(database)));
            // With an Id the row counts as stored, so the audit does not report it as added.
            sheet.Store(*row, 40);
            cell = sheet.GetTimesheetCell(row, &sheet.Day(0));
            cell->SetDuration(VBLDuration(8.0));
            cell->SetId(Ref(400));
            // Setting the 8 hours above is an edit like any other. Clearing it here makes 8 the
            // old value of the first change a test makes.
            sheet.ClearModifyDetails();
            (void)test;
        }
    };
};

TEST_P(DbTimesheetAudit, AChangedCellKeepsItsFirstOldValueAndItsLastNewValue) {
    Stored stored(*this, tdb, design);
    stored.cell->SetDuration(VBLDuration(6.0));
    stored.cell->SetDuration(VBLDuration(7.0));
    VBLTSModifyDetail& recorder = stored.sheet.GetModifyDetail(*stored.cell);
    // A line has one recorder, and asking again returns the same object; the cell and its row have
    // separate ones.
    EXPECT_EQ(&recorder, &stored.sheet.GetModifyDetail(*stored.cell));
    EXPECT_NE(&recorder, &stored.sheet.GetModifyDetail(*stored.row));
    // Two edits of one field merge into one change: 8 to 6 and then 6 to 7 is kept as 8 to 7.
    ASSERT_EQ(1u, recorder.GetAction(VBLModifyAction::CHANGED).GetCount());
    stored.sheet.WriteAudit();

    const std::vector<AuditRow> rows = Audit(1);
    ASSERT_EQ(1u, rows.size());
    // The action numbers in these tests are 0 for added, 1 for changed and 2 for removed.
    EXPECT_EQ(1, rows[0].action);
    EXPECT_EQ(u"Duration", rows[0].field);
    EXPECT_EQ(HoursText(8), rows[0].prevValue);
    EXPECT_EQ(HoursText(7), rows[0].newValue);
    EXPECT_EQ(u"Apollo / Phase 1 / Design", rows[0].taskName);
    // A cell's change is filed under the Id of its row, 40, and not under its own 400; the entry
    // date tells which day it was.
    EXPECT_EQ(40u, rows[0].taskRowId.Value());
    EXPECT_TRUE(rows[0].timeOffRowId.IsNull());
    EXPECT_EQ(0, CompareDates(VSQLDate(2026, 3, 16), rows[0].entryDate));
    EXPECT_EQ(1u, rows[0].userId.Value());
    EXPECT_EQ(2u, rows[0].actualUserId.Value());

    // Back where it started: pruned away, nothing written.
    Stored again(*this, tdb, design);
    // The edits merge into a change from 8 to 8, and the empty comment equals the missing one, so
    // pruning finds no difference and drops both.
    again.cell->SetDuration(VBLDuration(6.0));
    again.cell->SetDuration(VBLDuration(8.0));
    again.cell->SetComment(u"");
    again.sheet.RecordAddedAndRemovedLines();
    again.sheet.PruneModifyDetails();
    EXPECT_FALSE(again.sheet.GetModifyDetail(*again.cell).HasAction(VBLModifyAction::CHANGED));
    again.sheet.WriteModifyDetails(
        VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, 16, 11, 0, 0)));
    // The one row is still the one from the first half of the test.
    EXPECT_EQ(1u, Audit(1).size());
}

// A recorder keeps the line as it stood when it began recording: the row's later change of
// task does not rename what the cell's recorder writes.
TEST_P(DbTimesheetAudit, ACellsRecorderNamesTheLineAsItWasWhenTheCellChanged) {
    Stored stored(*this, tdb, design);
    // This edit starts the cell's recorder, which takes the line's text at this moment, while the
    // row still points to the design task.
    stored.cell->SetDuration(VBLDuration(6.0));
    const VBLTSModifyDetail& cellRecorder = stored.sheet.GetModifyDetail(*stored.cell);
    stored.row->SetTimesheetRowDefinition(TaskDefinition(phase));

    EXPECT_EQ(u"Apollo / Phase 1 / Design", Text(cellRecorder.GetRowText()));
    // The row's recorder starts with the change of task itself and still names the old line, so it
    // has to be created before the new definition is put in place.
    EXPECT_EQ(u"Apollo / Phase 1 / Design",
              Text(stored.sheet.GetModifyDetail(*stored.row).GetRowText()));
    // Only the recorders keep the old name; the row itself already holds the new task.
    EXPECT_EQ(
        phase,
        stored.row->GetTimesheetRowDefinition().AsTaskRowDefinition().GetTask().GetId().Value());
}

TEST_P(DbTimesheetAudit, ARemovedStoredRowWritesItsRemovalAndItsCellsTakeItsComment) {
    Stored stored(*this, tdb, design);
    // Only the row gets a comment. The cell has none of its own, yet its removal is written with
    // the same text.
    stored.row->SetModifyComment(u"not my task");
    stored.sheet.GetTimesheetTaskRowSequence().RemoveRow(stored.row);
    stored.sheet.WriteAudit();

    const std::vector<AuditRow> rows = Audit(1);
    ASSERT_EQ(2u, rows.size()) << "the row's removal and its cell's";
    for (const AuditRow& row : rows) {
        EXPECT_EQ(2, row.action);
        // A removal concerns the line as a whole, so it names no field, and the column is null
        // rather than an empty text.
        EXPECT_TRUE(row.fieldNull);
        EXPECT_EQ(40u, row.taskRowId.Value());
        EXPECT_EQ(u"Apollo / Phase 1 / Design", row.taskName);
    }
    // The entry date tells the two removals apart: the row has none, its cell has the day.
    EXPECT_TRUE(rows[0].entryDate.IsNull()) << "the row's recorder comes first (lower key)";
    EXPECT_FALSE(rows[1].entryDate.IsNull());
    EXPECT_EQ(u"not my task", rows[0].comments);
    EXPECT_EQ(u"not my task", rows[1].comments);
}

TEST_P(DbTimesheetAudit, ANewRowWritesItsInitialValuesAndANewRowTakenOutWritesNothing) {
    TestGrid sheet(tdb, 1);
    sheet.AddDays(1);
    // The client tree's root stands in for a client.
    const VBLClient client(tdb, Ref(2));
    const std::u16string clientName = Text(VBLClient(client).GetName());
    ASSERT_FALSE(clientName.empty());
    VBLTimesheetClientFilter filter(tdb);
    filter.SetClient(client);
    VBLTimesheetRow* row = sheet.GetTimesheetTaskRowSequence().AddRow(
        VBLTimesheetTaskRowDefinition(VBLTask(tdb, Ref(design)), client, VBLRole(tdb, Ref(role)),
                                      VBLBillableRate::ROLE_RATE, filter));
    sheet.GetTimesheetCell(row, &sheet.Day(0))->SetDuration(VBLDuration(8.0));

    // Added and taken out again before the save: nothing of it is written.
    VBLTimesheetRow* dropped = sheet.GetTimesheetTaskRowSequence().AddRow(TaskDefinition(phase));
    sheet.GetTimesheetCell(dropped, &sheet.Day(0))->SetDuration(VBLDuration(3.0));
    // This adds one more recorded edit to the row about to go, so the test also shows that edits
    // do not keep a dropped row in the audit.
    dropped->SetInfoField(0, VBLUserDefinedFieldValueNone());
    sheet.GetTimesheetTaskRowSequence().RemoveRow(dropped);

    // This has to come before the row gets its Id: a row that is already stored no longer counts
    // as new, and its initial values would be missing from the audit.
    sheet.RecordAddedAndRemovedLines();
    sheet.Store(*row, 77); // the save inserts the row between recording and writing
    // The recorders began while the row had no Id. The refresh passes 77 on to them, for the row
    // and its cell alike; without it the written rows could not be tied to the line.
    sheet.RefreshModifyDetails();
    sheet.PruneModifyDetails();
    sheet.WriteModifyDetails(
        VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, 16, 10, 0, 0)));

    const std::vector<AuditRow> rows = Audit(1);
    struct Expected {
        int action;
        std::u16string field;
        std::u16string newValue;
    };
    // The row comes first, with one entry for each value of its definition. The new cell then
    // writes two: one without a field for being added, and one with action 1 for its hours, which
    // were set as a normal edit.
    const Expected expected[] = {
        {0, u"Task", u"Apollo / Phase 1 / Design"},
        {0, u"Client", clientName},
        {0, u"Billable", u"Role Rate"},
        {0, u"ProjectRole", u"Architect"},
        {0, u"ClientFilter", clientName},
        {0, u"", u""}, // the new cell
        {1, u"Duration", HoursText(8)},
    };
    ASSERT_EQ(std::size(expected), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(expected[i].action, rows[i].action) << i;
        EXPECT_EQ(expected[i].field, rows[i].field) << i;
        EXPECT_EQ(expected[i].newValue, rows[i].newValue) << i;
        // The first five entries are the row's initial values, which have nothing before them.
        if (i < 5) {
            EXPECT_EQ(u"", rows[i].prevValue) << i;
        }
        EXPECT_EQ(77u, rows[i].taskRowId.Value()) << "re-bound to the new Id, row " << i;
    }
}

TEST_P(DbTimesheetAudit, DefinitionInfoAndSheetChangesAndTheirTexts) {
    // The field names count from 1 and the indexes from 0: info3 is set below through index 2, and
    // info2 of the sheet through index 1.
    SetPreference(u"TaskTimesheet.info3.type", u"Text");
    SetPreference(u"ReportPeriod.info2.type", u"Text");
    TestGrid sheet(tdb, 1);
    sheet.AddDays(1);
    VBLTimesheetRow* task = sheet.GetTimesheetTaskRowSequence().AddRow(TaskDefinition(design));
    VBLTimesheetRow* off =
        sheet.GetTimesheetTimeOffRowSequence().AddRow(TimeOffDefinition(vacation));
    // Both rows get Ids so that the audit holds only their changes and not their initial values.
    sheet.Store(*task, 40);
    sheet.Store(*off, 50);

    // The same definition again records nothing; Billable 1 -> 3 records one change.
    task->SetTimesheetRowDefinition(TaskDefinition(design));
    EXPECT_FALSE(sheet.GetModifyDetail(*task).HasAction(VBLModifyAction::CHANGED));
    // Only the rate differs from the definition before, so one change is recorded even though the
    // whole definition is replaced.
    task->SetTimesheetRowDefinition(TaskDefinition(design, VBLBillableRate::ROLE_RATE));
    EXPECT_EQ(1u, sheet.GetModifyDetail(*task).GetAction(VBLModifyAction::CHANGED).GetCount());
    task->SetInfoField(2, VBLUserDefinedFieldValueText(u"blue"));
    off->SetTimesheetRowDefinition(TimeOffDefinition(sick));
    sheet.SetUserDefinedFieldValue(1, VBLUserDefinedFieldValueText(u"header"));
    EXPECT_TRUE(sheet.IsHeaderModified());
    // Index 5 is refused for the sheet's header and for a row alike, and neither attempt leaves a
    // trace: the audit below has just the four real changes.
    ExpectRefused([&] { sheet.SetUserDefinedFieldValue(5, VBLUserDefinedFieldValueNone()); }, 616,
                  u"VBLUserTimesheetPeriod::GetUserDefinedFieldValue - Invalid index.");
    ExpectRefused([&] { task->SetInfoField(5, VBLUserDefinedFieldValueNone()); }, 616,
                  u"VBLTimesheetTaskRow::SetInfoField - Invalid index.");
    sheet.WriteAudit();

    const std::vector<AuditRow> rows = Audit(1);
    struct Expected {
        std::u16string field;
        std::u16string prevValue;
        std::u16string newValue;
        std::u16string name;
    };
    // The order follows the keys: the sheet, the task row, then the time-off row, and within the
    // task row the info field before the rate.
    const Expected expected[] = {
        {u"Info2", u"", u"header", u""},                        // the sheet (key 0)
        {u"Info3", u"", u"blue", u"Apollo / Phase 1 / Design"}, // task row: info first
        {u"Billable", u"Project Rate", u"Role Rate", u"Apollo / Phase 1 / Design"},
        {u"TimeOff", u"Vacation", u"Sick", u"Sick"}, // named as it is now
    };
    ASSERT_EQ(std::size(expected), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(1, rows[i].action);
        EXPECT_EQ(expected[i].field, rows[i].field) << i;
        EXPECT_EQ(expected[i].prevValue, rows[i].prevValue) << i;
        EXPECT_EQ(expected[i].newValue, rows[i].newValue) << i;
        // A time-off line has its name in a column of its own, so the column to compare depends on
        // the field.
        EXPECT_EQ(expected[i].name,
                  rows[i].field == u"TimeOff" ? rows[i].timeOffName : rows[i].taskName)
            << i;
    }
    // A change of the sheet itself belongs to no line, so both row Ids stay null.
    EXPECT_TRUE(rows[0].taskRowId.IsNull() && rows[0].timeOffRowId.IsNull());
    EXPECT_EQ(50u, rows[3].timeOffRowId.Value());
}

TEST_P(DbTimesheetAudit, RecorderGroupsPruningAndTexts) {
    TestGrid sheet(tdb, 1);
    VBLTSModifyDetail& recorder = sheet.GetModifyDetail();
    // The new value is passed before the previous one: this records field 1 going from 1 to 2. The
    // next call sets it to 1 and its previous value of 9 is ignored, which leaves 1 to 1. The
    // third records field 0 going from 4 to 5.
    recorder.RecordChange(1, 0, 1, VBLTimesheetFieldValueInt(2), VBLTimesheetFieldValueInt(1));
    recorder.RecordChange(1, 0, 1, VBLTimesheetFieldValueInt(1), VBLTimesheetFieldValueInt(9));
    recorder.RecordChange(1, 0, 0, VBLTimesheetFieldValueInt(5), VBLTimesheetFieldValueInt(4));
    recorder.EnsureAction(2);
    recorder.EnsureAction(0);
    // The count is of action groups, not of changes: added, changed and removed make 3, although
    // the changed group holds two fields and the others are empty.
    EXPECT_EQ(3u, recorder.GetCount());
    VBLTSModifyAction& changed = recorder.GetAction(1);
    EXPECT_EQ(0, changed.GetObject(0).GetFieldIndex()) << "changes in ascending key";
    EXPECT_EQ(
        1, static_cast<const VBLTimesheetFieldValueInt&>(changed.GetField(0, 1).GetPreviousValue())
               .GetInt())
        << "the first previous value stays";
    // Field 1 went from 1 to 1 and is dropped. Field 0, from 4 to 5, keeps the changed group
    // alive.
    recorder.Prune();
    EXPECT_EQ(3u, recorder.GetCount()) << "one real change is left";
    // Field 0 returns to 4, its first previous value, so the next pruning finds no change left.
    recorder.RecordChange(1, 0, 0, VBLTimesheetFieldValueInt(4), VBLTimesheetFieldValueInt(0));
    recorder.Prune();
    EXPECT_FALSE(recorder.HasAction(1)) << "an emptied change group goes";
    EXPECT_TRUE(recorder.HasAction(0) && recorder.HasAction(2)) << "added and removed stay";
    // Reading a group does not create it; one that has been pruned away is refused, so callers ask
    // HasAction first.
    ExpectRefused([&] { recorder.GetAction(1); }, 616, u"VBLObjectSet::GetObject - Out of range.");

    const char16_t* rateNames[] = {u"Non Billable", u"Project Rate",    u"User Rate",
                                   u"Role Rate",    u"Department Rate", u""};
    // The rates 0 to 4 have names; 5 and -1 lie just outside and give an empty text instead of a
    // refusal.
    for (int rate = 0; rate < 6; ++rate)
        EXPECT_EQ(rateNames[rate], Text(GetRateTypeName(rate))) << rate;
    EXPECT_EQ(u"", Text(GetRateTypeName(-1)));
    EXPECT_EQ(u"< All >", Text(GetClientFilterText(VBLTimesheetClientFilter(tdb))));
    VBLTimesheetClientFilter gone(tdb);
    gone.SetClient(VBLClient(tdb, Ref(999)));
    EXPECT_EQ(u"< All >", Text(GetClientFilterText(gone))) << "a client that cannot be read";
    EXPECT_EQ(u"Apollo", Text(GetTaskPath(VBLTask(tdb, Ref(root)))));

    VBLTaskHoursMap hours;
    EXPECT_EQ(1, hours.Insert(7, VBLDuration(2.0)));
    // A key that is already there returns 0 and keeps its first value, so 7 still maps to 2 hours
    // and not to 5.
    EXPECT_EQ(0, hours.Insert(7, VBLDuration(5.0)));
    EXPECT_EQ(2.0, hours.Find(7)->GetHours());
}

TEST_P(DbTimesheetAudit, RequestAndHistoryRowsNameTheirLine) {
    struct Case {
        uint32_t task;    // 0: null
        uint32_t timeOff; // 0: null
        int lineType;     // -1: the sheet itself
        uint32_t lineId;  // 0: null
    };
    // The third case sets both columns, and the task wins. The last sets neither, which means the
    // sheet itself, without a line type or an Id.
    const Case cases[] = {{5, 0, 0, 5}, {0, 6, 1, 6}, {5, 6, 0, 5}, {0, 0, -1, 0}};
    // The history and the request table go through the same cases, so both must name their lines
    // by the same rules.
    for (const VBLApprovalLineColumns* table :
         {static_cast<const VBLApprovalLineColumns*>(&TimesheetHistoryColumns()),
          static_cast<const VBLApprovalLineColumns*>(&TimesheetRequestColumns())}) {
        VSQLRowSet rows(tdb, table->GetTableName());
        for (const Case& c : cases) {
            // The rows exist only in the row set and are never saved, so the Ids 5 and 6 need no
            // matching records.
            Row& row = *rows.AddRow();
            row.GetField(u"TaskTimesheetId").Assign(c.task ? Ref(c.task) : NullRef());
            row.GetField(u"TimeOffTimesheetId").Assign(c.timeOff ? Ref(c.timeOff) : NullRef());
            const VBLApprovableLineType* type = table->GetLineType(row);
            EXPECT_EQ(c.lineType, type ? type->GetValue() : -1);
            const VSQLDatum id = table->GetLineId(row);
            EXPECT_EQ(c.lineId == 0, id.IsNull());
            if (c.lineId) {
                EXPECT_EQ(c.lineId, id.Value());
            }
        }
        // The other direction: for a line type the table names the column that holds its Id.
        EXPECT_EQ(u"TaskTimesheetId",
                  Text(Vantrel::String(table->GetLineIdColumn(g_timesheetTaskRowType))));
        EXPECT_EQ(u"TimeOffTimesheetId",
                  Text(Vantrel::String(table->GetLineIdColumn(g_timesheetTimeOffRowType))));
    }
}

INSTANTIATE_BUSINESS_DB(DbTimesheetAudit);
