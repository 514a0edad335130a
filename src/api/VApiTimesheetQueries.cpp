// The timesheet queries of the XML API: whole timesheets with their rows and cells, the periods
// that timesheets exist for, and the hours per user, task, day and approval status. They read
// views only, and of people's sheets only those the user may read on the pages.
//
// A detailed timesheet query reads each of its five views once, sorted alike, and joins rows
// and cells to their timesheets by walking the results in step. A month of a company's sheets
// runs to hundreds of thousands of elements: they are written as a stream and go into the
// answer in one piece, since a document grows by copying itself whole at each element.
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/ApiUserDefinedFields.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/VXmlStreamOutput.h"
#include "api/ZQAPIException.h"
#include "base/VXmlDocument.h"
#include "business/base/VBLDateRange.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VXmlOutput.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

// The record kinds of the timesheet's own fields, of its rows and of its cells.
constexpr int SHEET_FIELDS = 5;
constexpr int ROW_FIELDS = 6;
constexpr int CELL_FIELDS = 7;
// How many user-defined field slots are asked about for each of the three record kinds; only the
// slots that EnabledFieldSlots returns are written.
constexpr unsigned int FIELD_SLOTS = 5;

// The order of the timesheets, then of the column of each row, then of the second column.
VSQLSortOrder SortOrder(const char16_t* row, const char16_t* within) {
    // StartDate and Id lead because the timesheets themselves are read in that order, so every
    // detail view meets them in the same sequence. The row id comes before the second column so
    // that rows and their cells also agree: Sequence only orders rows of equal row id, and
    // EntryDate puts the cells of one row in day order, which WriteCells counts on.
    return VSQLSortOrder::VSQLSortOrderFromFields(
        {VSQLSortField(String(u"StartDate")), VSQLSortField(String(u"Id")),
         VSQLSortField(String(row)), VSQLSortField(String(within))});
}

// One view read in the order of its timesheets, with a position that only moves forward.
struct Walk {
    // Filled once by the constructor and not selected again, so the row pointers that At hands out
    // stay usable while the walk lives.
    VSQLRowSet rows;
    // The callers advance this themselves once they are done with a row. It is never set back, so
    // a row that has been passed cannot be matched again.
    int next = 0;

    Walk(ISQLDatabase* database, const char16_t* view, const VSQLQuery& condition,
         const VSQLSortOrder& order)
        : rows(database, view) {
        rows.Select(condition, &order);
    }
    // The row at the position when its column holds the value.
    const Row* At(const char16_t* column, const VSQLDatum& value) const {
        // Past the last row there is no match, which ends a caller's loop just as a row of another
        // timesheet does.
        if (next >= rows.GetRowCount())
            return nullptr;
        const Row& row = rows.GetRow(next);
        // A row with another value is left in place and not skipped, since it belongs to a later
        // timesheet and will match when the outer loop gets there. That works only while the views
        // are sorted alike.
        return row.GetField(column) == value ? &row : nullptr;
    }
};

// Writes the timesheets of one query to an output. Run reads the views and goes through the
// timesheets; for a detailed query WriteDetailedSheet advances the row walks and WriteCells the
// cell walks, and their positions carry over from one timesheet to the next. The output and the
// database are borrowed and must outlive the writer.
class TimesheetWriter {
public:
    // The enabled slots are looked up once per record kind here, not again at each row and cell
    // that needs them.
    TimesheetWriter(VXmlOutput& output, ISQLDatabase* database, int version)
        : m_output(output), m_database(database), m_version(version),
          m_sheetFields(EnabledFieldSlots(database, SHEET_FIELDS, FIELD_SLOTS)),
          m_rowFields(EnabledFieldSlots(database, ROW_FIELDS, FIELD_SLOTS)),
          m_cellFields(EnabledFieldSlots(database, CELL_FIELDS, FIELD_SLOTS)) {}

    // TimeSheetQuery offers these same slots for searching, so the fields that can be searched are
    // the ones a detailed answer shows.
    const std::vector<unsigned int>& SheetFields() const { return m_sheetFields; }

    // The one condition goes to every view that is read. If a detail view were given another, it
    // could hold rows of a timesheet that is not in the first result, and its walk would stop at
    // them for good.
    void Run(const VSQLQuery& condition, bool detailed) {
        Walk sheets(m_database, u"XMLAPI_Timesheet", condition,
                    VSQLSortOrder::VSQLSortOrderFromFields(
                        {VSQLSortField(String(u"StartDate")), VSQLSortField(String(u"Id"))}));
        // Without details four columns of the first view are enough, and the row and cell views
        // are not read at all.
        if (!detailed) {
            ForEachSheet(sheets, [&](const Row& sheet) {
                m_output.StartElement(u"Timesheet");
                m_output.OpenChildren();
                for (const char16_t* column : {u"Id", u"UserId", u"StartDate", u"EndDate"})
                    m_output.WriteElement(column, sheet.GetField(column));
                m_output.EndElement();
            });
            return;
        }
        // The four walks are created outside the callback because each has to keep its position
        // from one timesheet to the next.
        Walk taskRows(m_database, u"XMLAPI_Timesheet_Row", condition,
                      SortOrder(u"TaskTimesheetId", u"Sequence"));
        Walk taskCells(m_database, u"XMLAPI_Timesheet_Cell", condition,
                       SortOrder(u"TaskTimesheetId", u"EntryDate"));
        Walk timeOffRows(m_database, u"XMLAPI_Timeoff_Row", condition,
                         SortOrder(u"TimeoffTimesheetId", u"Sequence"));
        Walk timeOffCells(m_database, u"XMLAPI_Timeoff_Cell", condition,
                          SortOrder(u"TimeoffTimesheetId", u"EntryDate"));
        ForEachSheet(sheets, [&](const Row& sheet) {
            WriteDetailedSheet(sheet, taskRows, taskCells, timeOffRows, timeOffCells);
        });
    }

private:
    // The view repeats a timesheet once per row it holds (for the searches on them): each
    // timesheet is written once.
    template <class Write>
    void ForEachSheet(Walk& sheets, Write write) {
        // Comparing with the row before is enough, because the sort on StartDate and Id puts the
        // repeats next to each other. For the Ids 4, 4, 9 the rows at 0 and 2 are written and the
        // one at 1 is skipped.
        for (int i = 0; i < sheets.rows.GetRowCount(); ++i) {
            const Row& sheet = sheets.rows.GetRow(i);
            if (i > 0 && sheets.rows.GetRow(i - 1).GetField(u"Id") == sheet.GetField(u"Id"))
                continue;
            write(sheet);
        }
    }

    // Task rows and time-off rows share the slots of ROW_FIELDS, and both kinds of cell share
    // those of CELL_FIELDS; only the prefix tells their columns apart.
    void WriteFields(const std::vector<unsigned int>& slots, int entity, const Row& row,
                     const char16_t* prefix) {
        for (unsigned int slot : slots)
            WriteStoredFieldValue(m_output, m_database, entity, slot, row, prefix);
    }

    void WriteDetailedSheet(const Row& sheet, Walk& taskRows, Walk& taskCells, Walk& timeOffRows,
                            Walk& timeOffCells) {
        const VSQLDatum start =
            VSQLDate::VSQLDateFromValue(sheet.GetField(u"StartDate").ValueDate());
        const VSQLDatum end = VSQLDate::VSQLDateFromValue(sheet.GetField(u"EndDate").ValueDate());
        // A reversed range would give an empty list of days, and the cells would vanish from the
        // answer without a word. Equal dates pass and make a timesheet of one day.
        if (CompareDates(end, start) < 0)
            throw ZQAPIException(API_UNEXPECTED);
        // Both ends are included: a timesheet from the 1st to the 7th gets seven days. The list is
        // built once and serves all rows of the timesheet.
        std::vector<VSQLDatum> days;
        for (VSQLDatum day = start; CompareDates(day, end) <= 0; day = day.NextDay())
            days.push_back(day);

        const VSQLDatum& id = sheet.GetField(u"Id");
        m_output.StartElement(u"Timesheet");
        m_output.OpenChildren();
        m_output.WriteElement(u"Id", id);
        m_output.WriteElement(u"UserId", sheet.GetField(u"UserId"));
        m_output.WriteElement(u"StartDate", start);
        m_output.WriteElement(u"EndDate", end);
        m_output.WriteElement(u"ApprovalStatus", sheet.GetField(u"ApprovalStatus"));
        m_output.WriteElement(u"LastModified", sheet.GetField(u"LastModified"));
        WriteFields(m_sheetFields, SHEET_FIELDS, sheet, u"UDF");

        // The walk moves on only after the whole row is written, since the callback for the cells
        // still reads the Sequence from this row.
        for (const Row* row; (row = taskRows.At(u"Id", id)) != nullptr; ++taskRows.next) {
            const VSQLDatum& rowId = row->GetField(u"TaskTimesheetId");
            m_output.StartElement(u"TimesheetTaskRow");
            m_output.OpenChildren();
            m_output.WriteElement(u"Id", rowId);
            m_output.WriteElement(u"Sequence", row->GetField(u"Sequence"));
            // A row without a client gets no ClientId element, while the other columns are written
            // whatever they hold.
            if (!row->GetField(u"TaskTimesheet_ClientId").IsNull())
                m_output.WriteElement(u"ClientId", row->GetField(u"TaskTimesheet_ClientId"));
            m_output.WriteElement(u"TaskId", row->GetField(u"TaskTimesheet_TaskId"));
            m_output.WriteElement(u"BillingType", row->GetField(u"BillingType"));
            m_output.WriteElement(u"ProjectRoleId", row->GetField(u"ProjectRoleId"));
            WriteFields(m_rowFields, ROW_FIELDS, *row, u"TaskTimesheetUDF");
            // Each task cell repeats the Sequence of its row, so the callback takes it from the
            // row and not from the cell.
            WriteCells(days, taskCells, id, rowId, u"TaskTimesheetId",
                       [&](const Row* cell, const VSQLDatum& day) {
                           WriteTaskCell(cell, day, row->GetField(u"Sequence"));
                       });
            m_output.EndElement();
        }

        // The stored sequence only orders the time-off rows; they are numbered from 0.
        int sequence = 0;
        // The time-off rows have walks of their own and follow after all task rows of the
        // timesheet.
        for (const Row* row; (row = timeOffRows.At(u"Id", id)) != nullptr; ++timeOffRows.next) {
            const VSQLDatum& rowId = row->GetField(u"TimeoffTimesheetId");
            m_output.StartElement(u"TimesheetTimeOffRow");
            m_output.OpenChildren();
            m_output.WriteElement(u"Id", rowId);
            m_output.WriteElement(u"Sequence", VSQLInt::VSQLIntFromValue(sequence++));
            m_output.WriteElement(u"TimeOffId", row->GetField(u"TimeoffTimeSheet_TimeoffId"));
            WriteFields(m_rowFields, ROW_FIELDS, *row, u"TimeoffTimesheetUDF");
            WriteCells(days, timeOffCells, id, rowId, u"TimeoffTimesheetId",
                       [&](const Row* cell, const VSQLDatum& day) { WriteTimeOffCell(cell, day); });
            m_output.EndElement();
        }
        m_output.EndElement();
    }

    // The row's cells day by day; a day without one is written empty up to version 5 ("6.5")
    // and left out after.
    template <class Write>
    void WriteCells(const std::vector<VSQLDatum>& days, Walk& cells, const VSQLDatum& sheetId,
                    const VSQLDatum& rowId, const char16_t* rowColumn, Write write) {
        // The cell at the position, if it belongs to this timesheet and this row. Both are
        // compared, so the loops below cannot run on into the cells of the next row.
        auto ofRow = [&]() -> const Row* {
            const Row* cell = cells.At(u"Id", sheetId);
            return cell != nullptr && cell->GetField(rowColumn) == rowId ? cell : nullptr;
        };
        // With the days 1 to 3 and a single cell on day 2, day 1 finds a cell that is still ahead
        // and leaves it, day 2 writes it and moves on, and day 3 finds none. Version 5 thus gets
        // three cells, of which the first and last are empty, and version 6 gets one.
        for (const VSQLDatum& day : days) {
            bool written = false;
            // A row holds one cell a day; should it hold more, none is lost.
            for (const Row* cell; (cell = ofRow()) != nullptr &&
                                  CompareDates(cell->GetField(u"EntryDate"), day) <= 0;
                 ++cells.next) {
                // Only a cell dated before the first day can get here, as each day uses up its own
                // cells. The continue still runs the step of the loop, so the cell is passed.
                if (CompareDates(cell->GetField(u"EntryDate"), day) < 0)
                    continue;
                write(cell, day);
                written = true;
            }
            if (!written && m_version <= 5)
                write(nullptr, day);
        }
        // Cells outside the timesheet's days are passed over.
        while (ofRow() != nullptr)
            ++cells.next;
    }

    void WriteTaskCell(const Row* cell, const VSQLDatum& day, const VSQLDatum& sequence) {
        m_output.StartElement(u"TimesheetTaskCell");
        m_output.OpenChildren();
        m_output.WriteElement(u"Sequence", sequence);
        m_output.WriteElement(u"EntryDate", day);
        // A null cell stands for a day without an entry: it gets the same elements with empty
        // texts and a zero duration, but no user-defined fields.
        if (cell == nullptr) {
            m_output.StartElement(u"StartTime", u"");
            m_output.StartElement(u"EndTime", u"");
            m_output.WriteElement(u"Duration", VSQLNumeric::VSQLNumericFromValue(0.0));
            m_output.StartElement(u"Comments", u"");
            m_output.EndElement();
            return;
        }
        const VSQLDatum& startTime = cell->GetField(u"StartTime");
        const VSQLDatum& duration = cell->GetField(u"Duration");
        // The end time is not read from the view but worked out from the start and the duration,
        // so without a start both stay empty.
        if (startTime.IsNull()) {
            m_output.StartElement(u"StartTime", u"");
            m_output.StartElement(u"EndTime", u"");
        } else {
            m_output.WriteElement(u"StartTime", startTime);
            m_output.WriteElement(u"EndTime",
                                  VBLTimeRange(startTime, VBLDuration(duration)).GetEndTime());
        }
        m_output.WriteElement(u"Duration", duration);
        m_output.WriteElement(u"Comments", cell->GetField(u"Comments"));
        WriteFields(m_cellFields, CELL_FIELDS, *cell, u"TimesheetEntryUDF");
        m_output.EndElement();
    }

    // Unlike a task cell it carries neither a Sequence nor times. A null cell again means a day
    // without an entry.
    void WriteTimeOffCell(const Row* cell, const VSQLDatum& day) {
        m_output.StartElement(u"TimesheetTimeOffCell");
        m_output.OpenChildren();
        m_output.WriteElement(u"EntryDate", day);
        if (cell == nullptr) {
            m_output.WriteElement(u"Duration", VSQLNumeric::VSQLNumericFromValue(0.0));
            m_output.StartElement(u"Comments", u"");
        } else {
            m_output.WriteElement(u"Duration", cell->GetField(u"Duration"));
            m_output.WriteElement(u"Comments", cell->GetField(u"Comments"));
            WriteFields(m_cellFields, CELL_FIELDS, *cell, u"TimeoffEntryUDF");
        }
        m_output.EndElement();
    }

    VXmlOutput& m_output;
    ISQLDatabase* m_database;
    int m_version;
    std::vector<unsigned int> m_sheetFields;
    std::vector<unsigned int> m_rowFields;
    std::vector<unsigned int> m_cellFields;
};

} // namespace

// The command result is opened before the search is read, while the timesheets first go to a
// separate stream and reach the answer only when all of them are written.
void VApiHandler::TimeSheetQuery(VXmlCallbackDocument& command) {
    WriteCommandResult(VApiStatus(), u"TimeSheetQuery");
    m_output->OpenChildren();
    VXmlStreamOutput stream;
    TimesheetWriter writer(stream, m_request.database, m_version);
    const bool detailed = IsDetailedInformation(command);
    command.EnterElement();
    // Without a SearchParam the answer stays an opened result with no timesheets in it; the views
    // are not read.
    if (!command.FindNextElement(u"SearchParam"))
        return;
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"UserId", TYPE_REFERENCE, &ReadUserRef, u"UserRef");
    fields.Add(u"StartDate", TYPE_DATE, nullptr, u"StartDate");
    fields.Add(u"EndDate", TYPE_DATE, nullptr, u"EndDate");
    fields.Add(u"ApprovalStatus", TYPE_CHAR, nullptr, u"ApprovalStatus");
    OfferFieldSearch(fields, writer.SheetFields());
    // Versions below 5 cannot search by client or project. Version 5 can, but gets no reference
    // reader for them; from version 6 the search goes through the reference elements and also
    // covers tasks and time off.
    if (m_version == 5) {
        fields.Add(u"ClientId", TYPE_REFERENCE, nullptr, u"ClientId");
        fields.Add(u"ProjectId", TYPE_REFERENCE, nullptr, u"ProjectId");
    } else if (m_version >= 6) {
        fields.Add(u"ClientId", TYPE_REFERENCE, &ReadClientRef, u"ClientRef");
        fields.Add(u"ProjectId", TYPE_REFERENCE, &ReadProjectRef, u"ProjectRef");
        fields.Add(u"TaskId", TYPE_REFERENCE, &ReadTaskRef, u"TaskRef");
        fields.Add(u"TimeoffId", TYPE_REFERENCE, &ReadTimeOffRef, u"TimeOffRef");
    }
    VSQLQuery condition;
    BuildSearchCondition(condition, GetContextRef(), command, fields, String(u"and"));
    // The limit to readable users becomes part of the condition itself, so it holds for the row
    // and cell views as well as for the timesheets.
    writer.Run(WithinScope(condition, ReadableUsers(u"UserId", true)), detailed);
    VXmlDocument sheets;
    // The element limit is raised to 2147483646, because a large result is well formed and must
    // not be refused for its size. The depth limit stays at the built-in value.
    sheets.SetLimits(VXmlDocument::builtInMaxDepth, std::numeric_limits<int32_t>::max() - 1);
    // No timesheets found means an empty text, which is a valid answer; that is why the check
    // below lets an empty text load nothing.
    const std::string& text = stream.Finish();
    // A text the reader refuses would leave the answer short: that is a failure, not an answer.
    if (sheets.Load(Vantrel::Utf8ToWide(std::string_view(text)).GetText()) == 0 && !text.empty())
        throw ZQAPIException(API_UNEXPECTED);
    m_output->WriteDocument(sheets);
}

// The periods are answered in one form, as two dates, whether or not details are asked for. No
// condition on readable users is passed, as the written rows name no user.
void VApiHandler::CustomTimesheetPeriodQuery(VXmlCallbackDocument& command) {
    IsDetailedInformation(command);
    VSearchFieldMap fields;
    fields.Add(u"StartDate", TYPE_DATE, nullptr, u"StartDate");
    fields.Add(u"EndDate", TYPE_DATE, nullptr, u"EndDate");
    const VSQLSortOrder newestFirst =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(String(u"StartDate"), 1)});
    RunObjectQuery(command, fields, u"XMLAPI_CustomTsPrdQry", &newestFirst, nullptr,
                   [&](const Row& row) {
                       m_output->StartElement(u"TimesheetPeriod");
                       m_output->OpenChildren();
                       m_output->WriteElement(u"StartDate", row.GetField(u"StartDate"));
                       m_output->WriteElement(u"EndDate", row.GetField(u"EndDate"));
                       m_output->EndElement();
                   });
}

// Element names and column names are the same here, so one list of names writes the whole row. The
// rows are limited to the users that may be read, as in the timesheet query.
void VApiHandler::CustomTimesheetTaskHoursQuery(VXmlCallbackDocument& command) {
    IsDetailedInformation(command);
    VSearchFieldMap fields;
    fields.Add(u"UserId", TYPE_REFERENCE, &ReadUserRef, u"UserRef");
    fields.Add(u"TaskId", TYPE_REFERENCE, &ReadTaskRef, u"TaskRef");
    fields.Add(u"EntryDate", TYPE_DATE, nullptr, u"EntryDate");
    fields.Add(u"ApprovalStatus", TYPE_CHAR, nullptr, u"ApprovalStatus");
    fields.Add(u"Duration", TYPE_NUMERIC, nullptr, u"Duration");
    RunObjectQuery(
        command, fields, u"XMLAPI_CustomTsTaskHrsQry", nullptr, nullptr,
        [&](const Row& row) {
            m_output->StartElement(u"TaskHours");
            m_output->OpenChildren();
            for (const char16_t* column :
                 {u"UserId", u"TaskId", u"EntryDate", u"ApprovalStatus", u"Duration"})
                m_output->WriteElement(column, row.GetField(column));
            m_output->EndElement();
        },
        ReadableUsers(u"UserId", true));
}
