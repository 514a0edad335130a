// Select handlers of the timesheet concepts that the timesheet pages read through templates:
// the dates of copy and shift operations, chunks of long "|" lists, a task's display name,
// the month calendar of a user's periods and the depth of a hierarchy level.
//
// Inputs are the condition's equality terms (names ignoring case, the later of two terms on
// one name wins); each handler empties the row set before it appends its rows, and fields it
// does not set stay null.
#include "base/Exception.h"
#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatabaseLock.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTable.h"
#include "data/catalogue/ConceptHandlers.h"
#include "data/catalogue/TimesheetPeriodMaker.h"
#include "data/sql_date.h"

#include <string>

namespace ConceptHandlers {

namespace {

// The equality terms of the condition, by name (ignoring case); the later term wins.
class ConceptInputs {
public:
    // A null condition leaves both lists empty, so each lookup then reports its term as absent and
    // handlers may build this before they test the condition.
    ConceptInputs(const VSQLRowSet& rows, const VSQLQuery* condition) {
        if (condition)
            condition->GetEqualityPairs(*rows.GetTable(), m_names, m_values);
    }
    // The value of the term, or null when the term is absent.
    const VSQLDatum* Find(const char16_t* name) const {
        const VSQLDatum* found = nullptr;
        // The scan goes on after a match, which is what lets the later of two equal names win;
        // returning early would favour the first.
        for (unsigned int i = 0; i < m_names.GetCount(); ++i)
            if (m_names.Get(i)->EqualsText(name))
                found = m_values.Get(i);
        return found;
    }
    // Absent and null terms are not told apart: both count as null here, and so in Int, Bit and
    // Text too.
    bool IsNull(const char16_t* name) const {
        const VSQLDatum* value = Find(name);
        return !value || value->IsNull();
    }
    // Requires a term that is present and not null, since the result of Find is used unchecked;
    // the handlers test IsNull first.
    sql_date Date(const char16_t* name) const { return Find(name)->ValueDate(); }
    int Int(const char16_t* name, int absent = 0) const {
        return IsNull(name) ? absent : Find(name)->ValueInt();
    }
    bool Bit(const char16_t* name) const { return !IsNull(name) && Find(name)->ValueBit() != 0; }
    std::u16string Text(const char16_t* name) const {
        if (IsNull(name))
            return {};
        const Vantrel::String text = Find(name)->ValueString();
        return std::u16string(text.GetText(), text.GetLength());
    }

private:
    // Parallel lists: the name at an index belongs to the value at the same index.
    VSQLNameList m_names;
    VSQLDatumList m_values;
};

VSQLDatum DateDatum(const sql_date& date) {
    return VSQLDate::VSQLDateFromValue(date);
}

sql_date PlusDays(sql_date date, int days) {
    date.AddDays(days);
    return date;
}

// Appends a row whose one field holds the date.
void AppendDate(VSQLRowSet& rows, const char16_t* field, const sql_date& date) {
    rows.AddRow()->GetField(field).Assign(DateDatum(date));
}

[[noreturn]] void NoKey(const char16_t* handler) {
    throw VTsHardException(
        551, (std::u16string(handler) + u"::Select: Primary key for record has not been specified.")
                 .c_str());
}

[[noreturn]] void StartAfterEnd(const char16_t* handler) {
    throw VTsHardException(
        555, (std::u16string(handler) + u"::Select: Start date after end date.").c_str());
}

// A name and a code as one segment: either alone, or "name - code" when both are there.
std::u16string Segment(const std::u16string& name, const std::u16string& code) {
    // With both parts empty the result is empty, which SelectTaskNamePreference relies on to leave
    // a node out of the path.
    if (name.empty())
        return code;
    if (code.empty())
        return name;
    return name + u" - " + code;
}

// Only null gets the placeholder; a stored empty text comes back empty.
std::u16string TextOr(const VSQLDatum& value, const char16_t* whenNull) {
    if (value.IsNull())
        return whenNull;
    const Vantrel::String text = value.ValueString();
    return std::u16string(text.GetText(), text.GetLength());
}

constexpr const char16_t* kNoCode = u"< No Code >";
constexpr const char16_t* kNoName = u"< No Name >";

} // namespace

// Moves Date by Delta days, but not past CannotExceed. Without Date there are no rows; an absent
// Delta counts as 0.
void SelectDateDeltaConcept(ISQLDatabase&, VSQLRowSet& rows, const VSQLQuery* condition,
                            const VSQLSortOrder*, int, int) {
    rows.RemoveAllRows();
    if (!condition)
        NoKey(u"VTsCopyTimesheetDayListSet");
    const ConceptInputs inputs(rows, condition);
    if (inputs.IsNull(u"Date"))
        return;
    const int delta = inputs.Int(u"Delta");
    sql_date result = PlusDays(inputs.Date(u"Date"), delta);
    if (!inputs.IsNull(u"CannotExceed")) {
        const sql_date limit = inputs.Date(u"CannotExceed");
        // The direction of the move decides which side the limit guards. With Date the 10th, Delta
        // -5 and a limit of the 7th, the 5th lies below the limit and becomes the 7th; with a
        // Delta of 0 or more the limit is an upper bound.
        if (delta < 0 ? result < limit : limit < result)
            result = limit;
    }
    AppendDate(rows, u"ResultDate", result);
}

// Lists the days from DestinationStartDate to DestinationEndDate that fall on the weekday of
// SourceDate. A missing date gives an empty set, while a reversed range raises 555.
void SelectCopyTimesheetDayMap(ISQLDatabase&, VSQLRowSet& rows, const VSQLQuery* condition,
                               const VSQLSortOrder*, int, int) {
    rows.RemoveAllRows();
    if (!condition)
        NoKey(u"VTsCopyTimesheetDayListSet");
    const ConceptInputs inputs(rows, condition);
    if (inputs.IsNull(u"SourceDate") || inputs.IsNull(u"DestinationStartDate") ||
        inputs.IsNull(u"DestinationEndDate"))
        return;
    const sql_date source = inputs.Date(u"SourceDate");
    const sql_date start = inputs.Date(u"DestinationStartDate");
    const sql_date end = inputs.Date(u"DestinationEndDate");
    if (end < start)
        StartAfterEnd(u"VTsCopyTimesheetDayListSet");
    // Days from the start to the first day with the source's weekday. Weekday numbers 1 for the
    // source and 5 for the start give -4, hence 3 days after the start; equal weekdays give 0, the
    // start itself.
    int shift = source.DayOfWeek() - start.DayOfWeek();
    if (shift < 0)
        shift += 7;
    // The end date is included, as the loop stops only once the end is before the day. If the
    // first match already lies past the end, no row is added.
    for (sql_date day = PlusDays(start, shift); !(end < day); day.AddDays(7))
        AppendDate(rows, u"DestinationDate", day);
}

// Repeats the source range over the destination range and lists the days that take the place of
// SourceDate in each repetition.
void SelectCopyTimesheetMap(ISQLDatabase&, VSQLRowSet& rows, const VSQLQuery* condition,
                            const VSQLSortOrder*, int, int) {
    rows.RemoveAllRows();
    const ConceptInputs inputs(rows, condition);
    // All five terms are required here, and a missing one raises 551, where
    // SelectCopyTimesheetDayMap returns no rows for a missing date.
    for (const char16_t* name : {u"SourceStartDate", u"SourceEndDate", u"SourceDate",
                                 u"DestinationStartDate", u"DestinationEndDate"})
        if (!condition || inputs.IsNull(name))
            NoKey(u"VTsCopyTimesheetMapSet");
    const sql_date sourceStart = inputs.Date(u"SourceStartDate");
    const sql_date sourceEnd = inputs.Date(u"SourceEndDate");
    const sql_date start = inputs.Date(u"DestinationStartDate");
    const sql_date end = inputs.Date(u"DestinationEndDate");
    if (sourceEnd < sourceStart || end < start)
        StartAfterEnd(u"VTsCopyTimesheetMapSet");
    // One less than the number of days in the source range, as both ends belong to it; the step
    // below therefore adds 1. A source of the 1st to the 14th has length 13 and repeats every 14
    // days; SourceDate the 3rd has offset 2, so the results are the destination start plus 2, 16,
    // 30 and so on.
    const int length = sourceEnd.DaysBetween(sourceStart);
    const int offset = inputs.Date(u"SourceDate").DaysBetween(sourceStart);
    for (sql_date day = PlusDays(start, offset); !(end < day); day.AddDays(length + 1))
        AppendDate(rows, u"DestinationDate", day);
}

// Cuts WhereString into rows of at most Items entries, each row joined again with "|". For Items
// 2, "a|b||c" gives "a|b" and "c".
void SelectBreakOrSeparatedList(ISQLDatabase&, VSQLRowSet& rows, const VSQLQuery* condition,
                                const VSQLSortOrder*, int, int) {
    rows.RemoveAllRows();
    if (!condition)
        return;
    const ConceptInputs inputs(rows, condition);
    const std::u16string text = inputs.Text(u"WhereString");
    // An absent or zero Items never equals the running count, which is at least 1 when compared,
    // so the whole list then ends up in one row.
    const int perChunk = inputs.Int(u"Items");
    auto append = [&](const std::u16string& chunk) {
        rows.AddRow()->GetField(u"BrokenWhere").SetValue(chunk.c_str());
    };
    std::u16string chunk;
    int added = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(u'|', at);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string item = text.substr(at, end - at);
        if (!chunk.empty())
            chunk += u'|';
        chunk += item;
        if (++added == perChunk) {
            append(chunk);
            chunk.clear();
            added = 0;
        }
        // A run of separators counts as one.
        at = text.find_first_not_of(u'|', end);
        // Nothing but separators was left, so a trailing "|" adds no further item.
        if (at == std::u16string::npos)
            break;
    }
    // The last chunk may hold fewer than Items entries and has not been appended inside the loop.
    if (!chunk.empty())
        append(chunk);
}

// Builds one display name, "project / task" or a whole path, from the texts given in the condition
// where they suffice and otherwise from the Task rows.
void SelectTaskNamePreference(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,
                              const VSQLSortOrder*, int, int) {
    // Lives until the handler returns, so it spans every Task read of the walk up the hierarchy.
    VSQLDatabaseLock lock(&database);
    rows.RemoveAllRows();
    if (!condition)
        NoKey(u"VTsTaskNamePreferenceSet");
    const ConceptInputs inputs(rows, condition);
    if (inputs.IsNull(u"TaskId"))
        return;
    bool taskName = inputs.Bit(u"DisplayTaskName");
    const bool taskCode = inputs.Bit(u"DisplayTaskCode");
    const bool projectName = inputs.Bit(u"DisplayProjectName");
    const bool projectCode = inputs.Bit(u"DisplayProjectCode");
    const bool pathName = inputs.Bit(u"DisplayFullPathName");
    const bool pathCode = inputs.Bit(u"DisplayFullPathCode");
    // The project flags do not count here: with DisplayProjectName alone the task's name is still
    // shown after the project's.
    if (!taskName && !taskCode && !pathName && !pathCode)
        taskName = true;
    const std::u16string givenTask = inputs.Text(u"TaskName");
    const std::u16string givenProject = inputs.Text(u"ProjectName");

    std::u16string result;
    // The given texts are enough when no path is wanted, the task's name is known, and the
    // project's name is known or no project part is asked for. Then no Task row is read.
    if (!pathName && !pathCode && !givenTask.empty() &&
        (!givenProject.empty() || (!projectName && !projectCode))) {
        // Text returns an empty string for an absent code, so the placeholder is put in here; the
        // walk below gets the same effect from TextOr.
        auto orNoCode = [](const std::u16string& code) {
            return code.empty() ? std::u16string(kNoCode) : code;
        };
        const std::u16string task =
            Segment(taskName ? givenTask : std::u16string(),
                    taskCode ? orNoCode(inputs.Text(u"TaskCode")) : std::u16string());
        std::u16string project;
        if (!givenProject.empty())
            project =
                Segment(projectName ? givenProject : std::u16string(),
                        projectCode ? orNoCode(inputs.Text(u"ProjectCode")) : std::u16string());
        // The separator appears only between two parts that are both there.
        if (!project.empty() && !task.empty())
            result = project + u" / " + task;
        else
            result = project.empty() ? task : project;
    } else {
        // The task's path from itself up to its root, each node named by the flags.
        VSQLDatum id = *inputs.Find(u"TaskId");
        // Walks from the task to the root and puts each segment in front. For root P, middle M and
        // task T with the task and project name flags, T gives "T", M gives an empty segment and
        // is skipped, and P makes "P / T"; DisplayFullPathName would give "P / M / T".
        for (bool first = true;; first = false) {
            VSQLRowSet node(&database, u"Task");
            node.Select(WhereEqual(u"Id", id));
            // A missing row, for the task itself or for an ancestor, ends in an exception and not
            // in a shortened path.
            if (node.GetRowCount() == 0)
                throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
            const Row& row = node.GetRow(0);
            const VSQLDatum parent = row.GetField(u"ParentId");
            const bool top = parent.IsNull();
            // A task without a parent is first and top at once, so either the task flag or the
            // project flag names it, and it appears once.
            const bool useName = (first && taskName) || (top && projectName) || pathName;
            const bool useCode = (first && taskCode) || (top && projectCode) || pathCode;
            const std::u16string segment =
                Segment(useName ? TextOr(row.GetField(u"Name"), kNoName) : std::u16string(),
                        useCode ? TextOr(row.GetField(u"TaskCode"), kNoCode) : std::u16string());
            if (!segment.empty())
                result = result.empty() ? segment : segment + u" / " + result;
            if (top)
                break;
            id = parent;
        }
    }
    rows.AddRow()->GetField(u"Name").SetValue(result.c_str());
}

// Gives one row for each day of the month that holds FullDate, with the status of the user's
// period on that day and the first days of the neighbouring months.
void SelectTimesheetCalendar(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,
                             const VSQLSortOrder*, int, int rowCount) {
    rows.RemoveAllRows();
    // A request for no rows returns before the terms are checked, so it raises no error even
    // without UserId or FullDate.
    if (rowCount == 0)
        return;
    const ConceptInputs inputs(rows, condition);
    if (inputs.IsNull(u"UserId") || inputs.IsNull(u"FullDate"))
        throw VTsHardException(555,
                               u"TimesheetCalendar::Select: query must have FullDate and UserId");
    const VSQLDatum user = *inputs.Find(u"UserId");
    const sql_date date = inputs.Date(u"FullDate");
    const int year = date.Year();
    const int month = date.Month();
    // January and December cross the year: for January 2024 the previous month is 1 December 2023,
    // and for December 2024 the next is 1 January 2025.
    const sql_date previous = month == 1 ? sql_date(year - 1, 12, 1) : sql_date(year, month - 1, 1);
    const sql_date next = month == 12 ? sql_date(year + 1, 1, 1) : sql_date(year, month + 1, 1);
    const sql_date first(year, month, 1);
    const sql_date last(year, month, first.DaysInMonth());

    VSQLRowSet periods(&database, u"ReportPeriod");
    const VSQLSortOrder byStart =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"StartDate")});
    // Selects the periods that overlap the month, not just those inside it: one from 29 January to
    // 4 February is read for both months.
    periods.Select(WhereAnd(WhereEqual(u"UserId", user),
                            WhereAnd(WhereGreaterEqual(u"EndDate", DateDatum(first)),
                                     WhereLessEqual(u"StartDate", DateDatum(last)))),
                   &byStart);
    // Read once, so that all days of the calendar are judged against the same date.
    const sql_date today = sql_date::Today();
    auto within = [](const Row& period, const sql_date& day) {
        return !(day < period.GetField(u"StartDate").ValueDate()) &&
               !(period.GetField(u"EndDate").ValueDate() < day);
    };
    int weekday = first.DayOfWeek();
    sql_date day = first;
    for (int n = 1; n <= first.DaysInMonth(); ++n, day.NextDay()) {
        // Stays 0 when no period covers the day. The first covering period by StartDate decides: 1
        // if it also contains today, which goes before 2; 2 if ApprovalStatus is 3, or is 0 with
        // DueDate before today; otherwise 0.
        int status = 0;
        for (int p = 0; p < periods.GetRowCount(); ++p) {
            const Row& period = periods.GetRow(p);
            if (!within(period, day))
                continue;
            const int approval = period.GetField(u"ApprovalStatus").ValueInt();
            if (within(period, today))
                status = 1;
            else if ((approval == 0 && period.GetField(u"DueDate").ValueDate() < today) ||
                     approval == 3)
                status = 2;
            break;
        }
        Row& row = *rows.AddRow();
        row.GetField(u"MonthDay").Assign(VSQLInt::VSQLIntFromValue(n));
        row.GetField(u"UserId").Assign(user);
        row.GetField(u"FullDate").Assign(DateDatum(day));
        row.GetField(u"WeekDay").Assign(VSQLInt::VSQLIntFromValue(weekday));
        row.GetField(u"Status").Assign(VSQLInt::VSQLIntFromValue(status));
        row.GetField(u"PrevMonth").Assign(DateDatum(previous));
        row.GetField(u"NextMonth").Assign(DateDatum(next));
        // Follows the day without asking each date again; 6 wraps round to 0.
        weekday = (weekday + 1) % 7;
    }
}

// Level is the number of dots in HierarchyLevel less one: ".4.17." has three dots and gives 2. An
// absent or empty term gives -1.
void SelectTaskHierarchyLevel(ISQLDatabase& database, VSQLRowSet& rows, const VSQLQuery* condition,
                              const VSQLSortOrder*, int, int) {
    VSQLDatabaseLock lock(&database);
    rows.RemoveAllRows();
    if (!condition)
        throw VTsHardException(551,
                               u"VTsTaskHierarchyLevelSet::Select: HierarchyLevel not specified.");
    const ConceptInputs inputs(rows, condition);
    const std::u16string level = inputs.Text(u"HierarchyLevel");
    int dots = 0;
    for (char16_t c : level)
        dots += c == u'.';
    rows.AddRow()->GetField(u"Level").Assign(VSQLInt::VSQLIntFromValue(dots - 1));
}

// The period of the user that covers the date, found or made by the maker the application
// registered.
void SelectCreateTimesheetPeriod(ISQLDatabase& database, VSQLRowSet& rows,
                                 const VSQLQuery* condition, const VSQLSortOrder*, int, int) {
    // The handler works on its own copy of the function, so a later registration does not affect
    // this call.
    const TimesheetPeriodMaker maker = GetTimesheetPeriodMaker();
    if (!maker)
        ThrowNotBuilt(u"CreateTimesheetPeriod", u"select");
    rows.RemoveAllRows();
    if (!condition)
        NoKey(u"VTsTimesheetDateListSet");
    const ConceptInputs inputs(rows, condition);
    if (inputs.IsNull(u"UserId") || inputs.IsNull(u"CurrentDate"))
        NoKey(u"VTsTimesheetRowDateSet");
    // Rebuilt as a reference from the raw value, so the maker and the UserId field both get a
    // reference datum.
    const VSQLDatum userId = VSQLReference::VSQLReferenceFromValue(inputs.Find(u"UserId")->Value());
    const sql_date date = inputs.Date(u"CurrentDate");
    sql_date start;
    sql_date end;
    // The maker fills start and end, which are used only after it returns true; false leaves the
    // row set empty without an error.
    if (!maker(database, userId, date, start, end))
        return;
    Row* row = rows.AddRow();
    row->GetField(u"UserId").Assign(userId);
    row->GetField(u"CurrentDate").Assign(DateDatum(date));
    row->GetField(u"StartDate").Assign(DateDatum(start));
    row->GetField(u"EndDate").Assign(DateDatum(end));
}

} // namespace ConceptHandlers
