// Timesheet cells, field values and rows on a live database (the user-defined field settings
// are read from it).
#include "business/TimesheetGridFixture.h"
#include "business/projects/VBLProject.h"

#include <gtest/gtest.h>

namespace {

// Builds a non-null time datum, with the seconds fixed at zero so that the expected values need
// only hours and minutes.
VSQLDatum T(int hour, int minute) {
    return VSQLTime::VSQLTimeFromValue(sql_time(hour, minute, 0));
}

// Renders a time without zero padding, so five past nine reads "9:5" and midnight "0:0". The null
// test comes before the value is read, which lets the tables below expect "null" as an ordinary
// text.
std::u16string TimeText(const VSQLDatum& time) {
    if (time.IsNull())
        return u"null";
    const sql_time t = time.ValueTime();
    return Decimal(t.hour) + u":" + Decimal(t.minute);
}

} // namespace

class DbTimesheetCell : public TimesheetDb {
protected:
    // A sheet of one day with a task row on Design and a time-off row of Vacation.
    struct OneDay {
        // The sheet owns the rows; the two pointers below only refer into it and are valid as long
        // as this object lives.
        TestGrid sheet;
        VBLTimesheetRow* taskRow;
        VBLTimesheetRow* timeOffRow;
        OneDay(ISQLDatabase* database, const VBLTimesheetRowDefinition& task,
               const VBLTimesheetRowDefinition& timeOff)
            : sheet(database, 1) {
            // The day has to exist before Task() or TimeOff() can index a row with sheet.Day(0).
            sheet.AddDays(1);
            taskRow = sheet.GetTimesheetTaskRowSequence().AddRow(task);
            timeOffRow = sheet.GetTimesheetTimeOffRowSequence().AddRow(timeOff);
        }
        // Indexing the row makes the cell on first use and finds the same one later, so repeated
        // calls return one object. The downcast holds because taskRow was added from a task
        // definition, and a row gives cells of its own kind.
        VBLTimesheetTaskCell& Task() {
            return static_cast<VBLTimesheetTaskCell&>((*taskRow)[sheet.Day(0)]);
        }
        // As with Task(), the cast relies on the row's kind: timeOffRow must come from a time-off
        // definition.
        VBLTimesheetTimeOffCell& TimeOff() {
            return static_cast<VBLTimesheetTimeOffCell&>((*timeOffRow)[sheet.Day(0)]);
        }
    };
    // The result is built directly in the caller's variable, so the sheet is not moved and the row
    // pointers taken in the constructor stay right.
    OneDay MakeOneDay() { return OneDay(tdb, TaskDefinition(design), TimeOffDefinition(vacation)); }
};

// Sheet, days, rows and cells draw their keys from one counter per sheet. Here the sheet has 0,
// the two days 1 and 2, the row 3 and its first cell 4. Inserting another keyed object early in
// this test shifts every later number.
TEST_P(DbTimesheetCell, KeysFollowConstructionOrderAndACellIsMadeOnce) {
    TestGrid sheet(tdb, 1);
    EXPECT_EQ(0, sheet.GetSheetKey());
    sheet.AddDays(2);
    EXPECT_EQ(1, sheet.Day(0).GetUniqueKey());
    VBLTimesheetRow* row = sheet.GetTimesheetTaskRowSequence().AddRow(TaskDefinition(design));
    EXPECT_EQ(3, row->GetUniqueKey());
    VBLTimesheetCell& cell = (*row)[sheet.Day(1)];
    EXPECT_EQ(4, cell.GetUniqueKey());
    EXPECT_EQ(&cell, &(*row)[sheet.Day(1)]) << "indexing again finds the same cell";
    // TakeUniqueKey hands out the key it returns. Getting 5 right after the cell's 4 shows that
    // the second indexing made nothing, and it also uses up 5.
    EXPECT_EQ(5, sheet.TakeUniqueKey()) << "and took no second key";
    EXPECT_TRUE(cell.IsEmpty());

    // A second sheet has its own days, and a row accepts only days of the sheet it belongs to. The
    // keys alone could not tell them apart, since both sheets number from 0.
    TestGrid other(tdb, 2);
    other.AddDays(1);
    ExpectRefused([&] { (*row)[other.Day(0)]; }, 616,
                  u"VBLTimesheetRow::operator[] - Different timesheets.");

    // A cell of the wrong kind is refused after it took its key.
    VBLTimesheetRow* timeOff =
        sheet.GetTimesheetTimeOffRowSequence().AddRow(TimeOffDefinition(vacation));
    // The count is taken relative to this point. Each of the two refused constructors below uses
    // up one key, before + 1 and before + 2, so the next one handed out is before + 3.
    const int before = sheet.TakeUniqueKey();
    ExpectRefused([&] { VBLTimesheetTaskCell(timeOff, &sheet.Day(0)); }, 614,
                  u"VBLTimesheetTaskCell::VBLTimesheetTaskCell - Type is not TASK.");
    ExpectRefused([&] { VBLTimesheetTimeOffCell(row, &sheet.Day(0)); }, 614,
                  u"VBLTimesheetTimeOffCell::VBLTimesheetTimeOffCell - Type is not TIME_OFF.");
    EXPECT_EQ(before + 3, sheet.TakeUniqueKey());
}

// SetDuration derives the end from the start already in the cell: 8:00 plus 20 hours is 28:00,
// which wraps to 4:00, and 1.5 hours add 90 minutes to give 9:30. Without a start there is nothing
// to count from, so the end stays null.
TEST_P(DbTimesheetCell, HoursMoveTheEndTimeWithinTheDay) {
    TestGrid sheet(tdb, 1);
    sheet.AddDays(1);
    VBLTimesheetRow* row = sheet.GetTimesheetTaskRowSequence().AddRow(TaskDefinition(design));
    auto& cell = static_cast<VBLTimesheetTaskCell&>((*row)[sheet.Day(0)]);

    // The end is held as text so that a null end and a clock time can be compared in the same way.
    struct Case {
        VSQLDatum start;
        double hours;
        std::u16string end;
    };
    const Case cases[] = {
        {T(8, 0), 10, u"18:0"},
        {T(8, 0), 20, u"4:0"}, // past midnight: the hour wraps
        {T(8, 0), 1.5, u"9:30"},
        {VSQLTime(SQL_NULLABLE), 5, u"null"}, // no start: the range stays
    };
    for (const Case& c : cases) {
        // The range goes in before the hours because SetDuration works from the start it finds.
        // Its end is null each time, so an end read back can only come from the SetDuration call,
        // not from the previous case.
        cell.SetTimeRange(VBLTimeRange(c.start, VSQLTime(SQL_NULLABLE)));
        cell.SetDuration(VBLDuration(c.hours));
        EXPECT_EQ(c.end, TimeText(cell.GetTimeRange().GetEndTime())) << c.hours;
    }
    // The edits went through the cell alone, yet its row and its day must report the change too.
    EXPECT_TRUE(cell.IsModified());
    EXPECT_TRUE(row->IsModified());
    EXPECT_TRUE(sheet.Day(0).IsModified());
}

// IsEmpty and HasData are not opposites. A start time alone makes a task cell non-empty without
// giving it data, while a comment or any non-zero hours, even negative ones, count as both.
TEST_P(DbTimesheetCell, EmptinessAndDataOfCells) {
    OneDay day = MakeOneDay();
    VBLTimesheetTaskCell& task = day.Task();
    VBLTimesheetTimeOffCell& timeOff = day.TimeOff();

    // The fields empty and hasData are the expected answers; the other values are what gets
    // written into the cell.
    struct Case {
        const char* what;
        double hours;
        const char16_t* comment;
        bool start;
        bool empty;
        bool hasData;
    };
    const Case cases[] = {
        {"new", 0, u"", false, true, false},
        {"start time only", 0, u"", true, false, false},
        {"negative hours", -1, u"", false, false, true},
        {"comment only", 0, u"x", false, false, true},
        {"hours", 8, u"", false, false, true},
    };
    for (const Case& c : cases) {
        // One cell serves all cases, so it is cleared first. Otherwise the start time of the
        // second case would still be there in the ones after it.
        task.Empty();
        task.SetDuration(VBLDuration(c.hours));
        task.SetComment(c.comment);
        // The start is set after the hours, because setting hours on a cell that has a start would
        // also fill in its end.
        if (c.start)
            task.SetTimeRange(VBLTimeRange(T(9, 0), VSQLTime(SQL_NULLABLE)));
        EXPECT_EQ(c.empty, task.IsEmpty()) << c.what;
        EXPECT_EQ(c.hasData, task.HasData()) << c.what;
    }
    // Nothing has been written to this cell, so its HasData answer follows from the kind of cell
    // and not from its content.
    EXPECT_TRUE(timeOff.IsEmpty());
    EXPECT_TRUE(timeOff.HasData()) << "time-off cells always have data";

    // Access flags guard reads and writes.
    task.SetWritable(false);
    // The writable flag of the cell being changed decides. For the assignment below that is the
    // left side, although the time-off cell on the right could be read.
    ExpectRefused([&] { task.SetDuration(VBLDuration(1)); }, 620,
                  u"VBLTimesheetCell::SetDuration - Timesheet Cell is not writable.");
    ExpectRefused([&] { task.Empty(); }, 620,
                  u"VBLTimesheetCell::Empty - Timesheet Cell is not writable.");
    ExpectRefused([&] { task = timeOff; }, 620,
                  u"VBLTimesheetCell::operator= - Timesheet Cell is not writable.");
    task.SetWritable(true);
    // Writing is allowed again before reading is blocked, so the refusals that follow can only
    // come from the readable flag.
    task.SetReadable(false);
    ExpectRefused([&] { task.GetDuration(); }, 619,
                  u"VBLTimesheetCell::GetDuration - Timesheet Cell is not readable.");
    // In an assignment the readable flag is checked on the source, here the right side, and the
    // code changes from 620 to 619.
    ExpectRefused([&] { timeOff = task; }, 619,
                  u"VBLTimesheetCell::operator= - Timesheet Cell is not readable.");
    // Swap is refused with the text of operator=, so the message does not tell a caller which of
    // the two was used.
    ExpectRefused([&] { timeOff.Swap(task); }, 619,
                  u"VBLTimesheetCell::operator= - Timesheet Cell is not readable.");
    // Reading has to be allowed again first, as GetDuration is itself guarded.
    task.SetReadable(true);
    // The 8 hours are those of the last case in the table, which neither the refused writes nor
    // the refused assignment and swap may disturb.
    EXPECT_EQ(8.0, task.GetDuration().GetHours()) << "the refused calls changed nothing";
}

TEST_P(DbTimesheetCell, CopiesAcrossKindsAndTheUserModifiedFlag) {
    OneDay day = MakeOneDay();
    VBLTimesheetTaskCell& task = day.Task();
    VBLTimesheetTimeOffCell& timeOff = day.TimeOff();

    // The second argument is the user-modified flag. Passing false stores the hours without
    // marking the cell as edited by hand.
    timeOff.SetDuration(VBLDuration(2.5), false);
    EXPECT_EQ(0, timeOff.IsUserModified());
    // The task cell is given a range first, so that the copy has something to replace.
    task.SetTimeRange(VBLTimeRange(T(9, 0), T(11, 0)));
    // A time-off cell brings hours but no clock times, so the copy replaces 9:00 to 11:00 with a
    // range that starts at midnight and lasts the copied hours: 2.5 hours become 0:00 to 2:30.
    task = timeOff;
    EXPECT_EQ(2.5, task.GetDuration().GetHours());
    EXPECT_EQ(u"0:0", TimeText(task.GetTimeRange().GetStartTime()));
    EXPECT_EQ(u"2:30", TimeText(task.GetTimeRange().GetEndTime()));
    // Equality across the kinds depends on the left operand, so swapping the sides of a comparison
    // can change its result.
    EXPECT_FALSE(task == timeOff) << "a task cell never equals a time-off cell";
    EXPECT_TRUE(timeOff == task) << "a time-off cell compares hours and comment";

    // The flag was 0 until here. Copying from a task cell raises it, although no setter was called
    // with true.
    timeOff = task;
    EXPECT_EQ(1, timeOff.IsUserModified()) << "copied from a task cell";
    // Only this explicit call clears the flag in this test. A setter can raise it, but passing
    // false to one later does not lower it again.
    timeOff.SetUserModified(false);
    timeOff.SetComment(u"by hand", true);
    EXPECT_EQ(1, timeOff.IsUserModified());
    timeOff.SetDuration(VBLDuration(1), false);
    EXPECT_EQ(1, timeOff.IsUserModified()) << "a zero flag leaves it set";

    // Index 4 is the last user-defined value.
    EXPECT_NO_THROW(task.GetUserDefinedFieldValue(4));
    ExpectRefused([&] { task.GetUserDefinedFieldValue(5); }, 616,
                  u"VBLTimesheetTaskCell::GetUserDefinedFieldValue - Invalid index.");
    ExpectRefused([&] { timeOff.SetUserDefinedFieldValue(5, VBLUserDefinedFieldValueNone()); }, 616,
                  u"VBLTimesheetTimeOffCell::SetUserDefinedFieldValue - Invalid index.");
}

// Values are equal when both kind and payload match. Two null tasks are equal, but a null task is
// not the same as no value at all, and text ignores case, so "note" equals "NOTE".
TEST_P(DbTimesheetCell, FieldValuesCompareByKindAndPayload) {
    const VBLTimesheetFieldValueNone none;
    // The braces in VBLTask{tdb} are needed: with parentheses the declarator would be read as a
    // function taking a parameter named tdb, and no value would be built.
    const VBLTimesheetFieldValueTask nullTask(VBLTask{tdb}), otherNullTask(VBLTask{tdb}),
        task(VBLTask(tdb, Ref(design)));
    const VBLTimesheetFieldValueDuration zero(VBLDuration(0.0)), alsoZero(VBLDuration(0.0)),
        eight(VBLDuration(8.0));
    const VBLTimesheetFieldValueText lower(u"note"), upper(u"NOTE");
    const VBLTimesheetFieldValueInt three(3), four(4);
    // The filter any is left as constructed and chosenAny gets a client before SetAnyClient. The
    // table expects them to be equal, so once any client is chosen the client set earlier no
    // longer counts.
    VBLTimesheetClientFilter any(tdb), chosen(tdb), chosenAny(tdb);
    chosen.SetClient(VBLClient(tdb, Ref(7)));
    chosenAny.SetClient(VBLClient(tdb, Ref(7)));
    chosenAny.SetAnyClient();
    const VBLTimesheetFieldValueClientFilter anyValue(any), chosenValue(chosen),
        chosenAnyValue(chosenAny);

    // The members are references. One of them binds to a temporary VBLTimesheetFieldValueNone,
    // which brace initialization of the array keeps alive as long as the array itself.
    struct Case {
        const char* what;
        const VBLTimesheetFieldValue& a;
        const VBLTimesheetFieldValue& b;
        bool equal;
    };
    const Case cases[] = {
        {"none, none", none, VBLTimesheetFieldValueNone(), true},
        {"none, task", none, nullTask, false},
        {"task, none", nullTask, none, false},
        {"null tasks", nullTask, otherNullTask, true},
        {"null task, task", nullTask, task, false},
        {"zero hours", zero, alsoZero, true},
        {"zero, eight", zero, eight, false},
        {"text case", lower, upper, true},
        {"ints", three, four, false},
        {"int, duration", three, eight, false},
        {"filters any", anyValue, chosenAnyValue, true},
        {"filter any, chosen", anyValue, chosenValue, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, c.a.Equals(c.b)) << c.what;
        // NotEquals is a method of its own, so it is checked as the exact negation of Equals in
        // each case.
        EXPECT_EQ(!c.equal, c.a.NotEquals(c.b)) << c.what;
        // A clone has to keep both kind and payload, otherwise it would not equal the value it was
        // made from.
        EXPECT_TRUE(c.a.Clone()->Equals(c.a)) << c.what;
    }

    // A user-defined value holds its own clone.
    auto source = std::make_unique<VBLUserDefinedFieldValueText>(u"kept");
    const VBLTimesheetFieldValueUserDefined value(*source);
    std::unique_ptr<VBLTimesheetFieldValue> clone = value.Clone();
    // The source is freed before the text is read, so neither the value nor its clone can still be
    // relying on it.
    source.reset();
    EXPECT_EQ(
        u"kept",
        Text(static_cast<const VBLUserDefinedFieldValueText&>(
                 static_cast<VBLTimesheetFieldValueUserDefined&>(*clone).GetUserDefinedValue())
                 .GetText()));
}

TEST_P(DbTimesheetCell, RowDefinitionsAndTheClientOfAFilter) {
    ExpectRefused(
        [&] {
            VBLTimesheetTaskRowDefinition(VBLTask(tdb), VBLClient(tdb), VBLRole(tdb), 1,
                                          VBLTimesheetClientFilter(tdb));
        },
        602, u"VBLTimesheetTaskRowDefinition::VBLTimesheetTaskRowDefinition - Task is null.");
    // Made with the task's Id, as a load makes it: the same refusal for a null one, and the
    // same definition as one given the task.
    ExpectRefused(
        [&] {
            VBLTimesheetTaskRowDefinition(tdb, VSQLDatum(VSQLReference(SQL_NULLABLE)),
                                          VBLClient(tdb), VBLRole(tdb), 1,
                                          VBLTimesheetClientFilter(tdb));
        },
        602, u"VBLTimesheetTaskRowDefinition::VBLTimesheetTaskRowDefinition - Task is null.");
    // Both definitions are given task 7 and otherwise identical arguments, so a difference could
    // only come from the way the task was passed in.
    const VBLTimesheetTaskRowDefinition byId(tdb, Ref(7), VBLClient(tdb), VBLRole(tdb), 1,
                                             VBLTimesheetClientFilter(tdb));
    const VBLTimesheetTaskRowDefinition byTask(VBLTask(tdb, Ref(7)), VBLClient(tdb), VBLRole(tdb),
                                               1, VBLTimesheetClientFilter(tdb));
    EXPECT_TRUE(byId == byTask);
    EXPECT_EQ(7, byId.GetTask().GetId().Value());
    ExpectRefused([&] { VBLTimesheetTimeOffRowDefinition{VBLTimeOff(tdb)}; }, 602,
                  u"VBLTimesheetTimeOffRowDefinition::VBLTimesheetTimeOffRowDefinition - Time "
                  u"Off is null.");
    const VBLTimesheetTimeOffRowDefinition off = TimeOffDefinition(vacation);
    // The conversion checks the kind at run time, and a time-off definition gets 614 instead of a
    // wrongly typed reference.
    ExpectRefused([&] { off.AsTaskRowDefinition(); }, 614,
                  u"VBLTimesheetRowDefinition::VBLTimesheetTaskRowDefinition - Type is not TASK.");

    // Filters with flag 0 and the same client are equal; flag 1 on one side differs.
    VBLTimesheetClientFilter x(tdb), y(tdb);
    x.SetClient(VBLClient(tdb, Ref(7)));
    y.SetClient(VBLClient(tdb, Ref(7)));
    EXPECT_TRUE(x == y);
    y.SetAnyClient();
    EXPECT_FALSE(x == y);

    // Method 2 is the only one in this table that uses the filter's client. With client 7 it
    // returns 7, and with any client or a null client it raises 644. Methods 0, 1 and 3 return a
    // null client, even where the filter holds client 7.
    struct Case {
        int method;
        int flag;   // -1: flag 0 without a client
        int result; // client Id, 0 for none, -1 for 644
    };
    const Case cases[] = {{2, 0, 7}, {2, 1, -1}, {2, -1, -1}, {1, 0, 0}, {0, 1, 0}, {3, 0, 0}};
    for (const Case& c : cases) {
        // A project held in memory: only its allocation method counts.
        VBLProject project(tdb);
        project.SetClientBillingAllocationMethod(c.method);
        VBLTimesheetClientFilter filter(tdb);
        // There is no branch for flag 1: a newly constructed filter already means any client, so
        // it is left as it is.
        if (c.flag == 0)
            filter.SetClient(VBLClient(tdb, Ref(7)));
        else if (c.flag == -1)
            filter.SetClient(VBLClient(tdb));
        if (c.result < 0) {
            ExpectRefused(
                [&] {
                    VBLTimesheetTaskRowDefinitionUtil::GetClientFromTimesheetClientFilter(filter,
                                                                                          project);
                },
                644,
                u"VBLTimesheetTaskRowDefinitionUtil::GetClientFromTimesheetClientFilter - Client "
                u"must be specified.");
            // A refused case has no client to look at, so the checks below are passed over.
            continue;
        }
        const VBLClient client =
            VBLTimesheetTaskRowDefinitionUtil::GetClientFromTimesheetClientFilter(filter, project);
        EXPECT_EQ(c.result == 0, client.IsNull()) << c.method << " " << c.flag;
        if (c.result) {
            EXPECT_EQ(static_cast<uint32_t>(c.result), client.GetId().Value());
        }
    }
}

// RemoveRow detaches a row from the lists and clears its cells but does not destroy it. That is
// why the test may go on using the pointer afterwards.
TEST_P(DbTimesheetCell, RemovingARowTakesItOffEveryDayAndEmptiesItsCells) {
    TestGrid sheet(tdb, 1);
    sheet.AddDays(3);
    auto& rows = sheet.GetTimesheetTaskRowSequence();
    VBLTimesheetRow* first = rows.AddRow(TaskDefinition(design));
    VBLTimesheetRow* second = rows.AddRow(TaskDefinition(phase));
    // The first row gets 1, 2 and 3 hours over the three days. With the 4 hours of the second row
    // the total is 10, and removing the first row has to leave 4.
    for (int d = 0; d < 3; ++d)
        sheet.GetTimesheetCell(first, &sheet.Day(d))->SetDuration(VBLDuration(d + 1.0));
    sheet.GetTimesheetCell(second, &sheet.Day(0))->SetDuration(VBLDuration(4.0));
    EXPECT_EQ(2u, sheet.Day(0).GetTaskRows().GetCount());
    VBLDuration total;
    sheet.GetTotalDuration(total);
    EXPECT_EQ(10.0, total.GetHours());

    // After this call the row is gone from the task sequence and from the list of each day.
    rows.RemoveRow(first);
    EXPECT_EQ(1u, rows.GetCount());
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(-1, sheet.Day(d).GetTaskRows().IndexOfKey(first->GetUniqueKey())) << d;
    EXPECT_TRUE(first->IsEmpty());
    sheet.GetTotalDuration(total);
    EXPECT_EQ(4.0, total.GetHours());
    // The sheet's own map still finds the removed row under its old key, and this ownership keeps
    // the pointer valid.
    EXPECT_EQ(first, sheet.GetRows().at(first->GetUniqueKey()).get()) << "the sheet keeps it";

    // Adding through a day's list adds to the sheet too; lookups by key and Id.
    VBLTimesheetRow* third = sheet.Day(1).GetTaskRows().AddRow(TaskDefinition(root));
    // The second row moved up to index 0 when the first was removed, so the new one comes after it
    // at 1.
    EXPECT_EQ(1, rows.IndexOfKey(third->GetUniqueKey()));
    EXPECT_EQ(third, sheet.GetTimesheetRow(third->GetUniqueKey()));
    // Days and rows share one range of keys, so a day's key is a real key of this sheet and still
    // has to be refused as a row key.
    ExpectRefused([&] { sheet.GetTimesheetRow(sheet.Day(0).GetUniqueKey()); }, 624,
                  u"VBLTimesheet::GetTimesheetRow - Invalid row key.");
    // Lookups by Id need a stored row. The second row gets Id 40, while 41 is unknown and gives
    // 600, and a null Id is refused earlier with 602.
    sheet.Store(*second, 40);
    EXPECT_EQ(second, rows.GetTimesheetTaskRow(Ref(40)));
    EXPECT_TRUE(sheet.ContainsLine(g_timesheetTaskRowType, Ref(40)));
    ExpectRefused([&] { rows.GetTimesheetTaskRow(Ref(41)); }, 600,
                  u"VBLTimesheet::GetTimesheetTaskRowUniqueKey - Invalid Id.");
    ExpectRefused([&] { rows.GetTimesheetTaskRow(NullRef()); }, 602,
                  u"VBLTimesheetTaskRowSequence::GetTimesheetTaskRow - Id is null.");
    ExpectRefused([&] { sheet.GetTimesheetColumn(VSQLDate(2026, 4, 1)); }, 600,
                  u"VBLTimesheet::GetTimesheetTaskRowUniqueKey - Invalid Id.");
    // The third day of the sheet falls on this date, so the lookup by date must give Day(2) and
    // the sequence must give index 2.
    EXPECT_EQ(&sheet.Day(2), sheet.GetTimesheetColumn(VSQLDate(2026, 3, 18)));
    EXPECT_EQ(2, sheet.GetTimesheetColumnSequence().FindByDate(VSQLDate(2026, 3, 18)));
    // Adding a column that is already held is quietly ignored, so the count stays at 3.
    sheet.GetTimesheetColumnSequence().AddObject(&sheet.Day(0));
    EXPECT_EQ(3u, sheet.GetTimesheetColumnSequence().GetCount()) << "a column is held once";
}

TEST_P(DbTimesheetCell, SwapsExchangeContentAndFollowTheOtherKind) {
    // The preference names count from 1 and the cell indexes from 0: info1 governs index 0 and
    // info2 index 1. Index 0 has to be of type Text before "red" can be stored there.
    SetPreference(u"TimesheetEntry.info1.type", u"Text");
    TestGrid sheet(tdb, 1);
    sheet.AddDays(1);
    auto& rows = sheet.GetTimesheetTaskRowSequence();
    auto& a =
        static_cast<VBLTimesheetTaskCell&>((*rows.AddRow(TaskDefinition(design)))[sheet.Day(0)]);
    auto& b =
        static_cast<VBLTimesheetTaskCell&>((*rows.AddRow(TaskDefinition(phase)))[sheet.Day(0)]);
    VBLTimesheetRow* off =
        sheet.GetTimesheetTimeOffRowSequence().AddRow(TimeOffDefinition(vacation));
    auto& c = (*off)[sheet.Day(0)];

    a.SetDuration(VBLDuration(2.0));
    // The range of 7:00 to 9:00 agrees with the 2 hours set just before.
    a.SetTimeRange(VBLTimeRange(T(7, 0), T(9, 0)));
    a.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"red"));
    b.SetDuration(VBLDuration(3.0));
    b.SetComment(u"b");
    // Everything changes sides, absent values included. Cell a ends with 3 hours, the comment and
    // no start or user value, while b takes over 2 hours, the 7:00 start and "red".
    a.Swap(b);
    EXPECT_EQ(3.0, a.GetDuration().GetHours());
    EXPECT_EQ(u"b", Text(a.GetComment()));
    EXPECT_TRUE(a.GetTimeRange().IsStartTimeNull());
    EXPECT_TRUE(a.GetUserDefinedFieldValue(0).IsNull());
    EXPECT_EQ(u"7:0", TimeText(b.GetTimeRange().GetStartTime()));
    EXPECT_EQ(
        u"red",
        Text(static_cast<VBLUserDefinedFieldValueText&>(b.GetUserDefinedFieldValue(0)).GetText()));

    c.SetDuration(VBLDuration(1.5));
    // A swap with a time-off cell follows the rules of a copy across kinds. Cell b gets 1.5 hours
    // as 0:00 to 1:30 and loses its user value, while c receives only what its kind holds, here
    // the 2 hours.
    b.Swap(c);
    EXPECT_EQ(1.5, b.GetDuration().GetHours());
    EXPECT_EQ(u"0:0", TimeText(b.GetTimeRange().GetStartTime()));
    EXPECT_EQ(u"1:30", TimeText(b.GetTimeRange().GetEndTime()));
    EXPECT_TRUE(b.GetUserDefinedFieldValue(0).IsNull());
    EXPECT_EQ(2.0, c.GetDuration().GetHours());

    // A refused value is neither stored nor recorded.
    SetPreference(u"TimesheetEntry.info2.type", u"Number");
    ExpectRefused([&] { a.SetUserDefinedFieldValue(1, VBLUserDefinedFieldValueText(u"x")); }, 614,
                  u"VBLUserDefinedField::Validate - Invalid type.");
    EXPECT_FALSE(sheet.GetModifyDetail(a).GetAction(VBLModifyAction::CHANGED).HasField(2, 1));
}

// In mode 0 the status decides: 0, 3 and 4 can be edited, 1 and 2 cannot. Modes 2 and 5 can edit
// even in statuses 1 and 2.
TEST_P(DbTimesheetCell, EditableByAccessModeAndStatus) {
    struct Case {
        int mode;
        int status;
        bool editable;
    };
    const Case cases[] = {
        {0, 0, true}, {0, 1, false}, {0, 2, false},
        {0, 3, true}, {0, 4, true},  {1, 1, false}, // not waiting for this approver
        {2, 2, true}, {5, 1, true},                 // every mode above 1 administers
    };
    for (const Case& c : cases) {
        TestGrid sheet(tdb, 1, c.mode);
        sheet.status = c.status;
        // The status is assigned directly, so the answer has to be computed from it before
        // IsEditable is asked.
        sheet.ComputeEditable();
        EXPECT_EQ(c.editable, sheet.IsEditable()) << c.mode << " " << c.status;
    }
}

// TEST_P only defines the tests. They run once the suite is instantiated with its parameters,
// which happens here.
INSTANTIATE_BUSINESS_DB(DbTimesheetCell);
