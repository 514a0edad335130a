/*
 * Copies tables from an old release's database into a new one, a page at a time, with one row
 * callback per table supplying the destination rows. CopyPages drives the reading: it selects,
 * repairs text, hands each page to CopyTable or CopyTableWithIdMap, then fetches the next.
 * CopyTable inserts whole pages, while CopyTableWithIdMap inserts row by row because it pairs old
 * and new keys as it goes. Rows left out are counted in m_leftOut, which restarts with each table,
 * and losses set m_error_flag. The seeded defaults have to be cleared before the copy, or the
 * deletes would take copied rows with them.
 */
#include "migrator/from3x4x/VOldReleaseMigrator.h"

#include "base/Exception.h"
#include "base/VLogger.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/sources/VDSException.h"
#include "migrator/engine/SourceText.h"
#include "migrator/engine/VMigrationContext.h"

#include <cstdio>
#include <string>

using Vantrel::String;

namespace {

// Upper limit of rows per read, and so of source rows behind one batch insert in CopyTable. With
// 600 source rows the pages hold 256, 256 and 88 rows, and a fourth, empty page ends the loop.
constexpr int kPage = 256;

// Tables a new database fills with defaults, emptied before the copy. The 3.x list clears the
// marked tables only when the destination describes them; the 4.x list clears a table only when
// the source has it too, as its rows then replace the defaults.
struct SeededTable {
    const char16_t* name;
    bool optional;
};
// Tables are emptied in list order. UserRole and RolePermission stand before Role, which matters
// wherever the database enforces references, so a new entry belongs before the tables its rows
// point to.
const SeededTable kSeeded3x[] = {
    {u"UserRole", false},
    {u"RolePermission", false},
    {u"Role", false},
    {u"SystemInfo_UserMgmt", true},
    {u"SystemInformation", true},
    {u"UserPreferences", false},
    {u"TimesheetUserConfig", false},
    {u"Login", false},
    {u"UserInfo", false},
    {u"TimesheetUnitConfig", false},
    {u"SystemPreferences", false},
    {u"SystemInfo_Timesheet", true},
    {u"EmployeeType", false},
    {u"PayrollRateEntry", false},
    {u"PayrollRate", false},
    {u"TaskRateEntry", false},
    {u"ExpenseType", false},
    {u"TaskRate", false},
    {u"Location", false},
    {u"CurrencyInfo", false},
    {u"ExchangeRate", false},
};
// Also worked through from top to bottom, with detail tables such as ApprovalPathNodes ahead of
// ApprovalPath. A name missing here keeps its default rows next to the copied ones.
const char16_t* const kSeeded4x[] = {
    u"UserRole",
    u"RolePermission",
    u"Role",
    u"SystemInformation",
    u"UserPreferences",
    u"UserTimeOff",
    u"UserTimeOffHistory",
    u"TimesheetUserConfig",
    u"Login",
    u"UserInfo",
    u"TimesheetUnitConfig",
    u"SystemPreferences",
    u"EmployeeType",
    u"PayrollRateEntry",
    u"PayrollRate",
    u"TaskRateEntry",
    u"ExpenseType",
    u"TaskRate",
    u"Location",
    u"ExchangeRate",
    u"CurrencyInfo",
    u"TimeOff",
    u"TaxCode",
    u"PaymentMethod",
    u"Action_RpExtension",
    u"RpSettings",
    u"RpTbSecurity",
    u"RpTbMapping",
    u"RpAvailPrefilters",
    u"CodeName",
    u"RpColProperties",
    u"RpUIColSecurity",
    u"RpFilters",
    u"ApprovalPathNodes",
    u"ApprovalPath",
    u"ApproverType",
    u"CalendarDetail",
    u"UserCalendar",
    u"Calendar",
};

// The database's refusal without the statement the data layer appends to it: the statement
// holds the row's values, a password digest among them, and goes to the log and the caller.
String RefusalText(const VException& e) {
    return Vantrel::Database::WithoutStatement(e.GetMessage());
}

} // namespace

// Leaves the cursor at column 55 for ordinary names, so that later counts can overwrite the end of
// the line in place. The width is measured in UTF-8 bytes, and a longer name gets no padding, so
// the count then covers its tail.
VCopyConsoleLine::VCopyConsoleLine(const String& table, bool empty) {
    std::string line = Vantrel::WideToUtf8(table).GetText();
    line += ":";
    if (line.size() < 55)
        line.append(55 - line.size(), ' ');
    // The text "0 Records Copied" is 16 characters long, so stepping back 16 keeps the line's
    // width. An empty table never reaches Count, which is why the zero is written here.
    if (empty)
        line += std::string(16, '\b') + "0 Records Copied";
    std::fputs(line.c_str(), stdout);
}

// Six digits plus " Records Copied" make 21 characters, the same number as the backspaces, so each
// call replaces the previous count exactly. Changing the wording or the number width means
// changing the 21 too.
void VCopyConsoleLine::Count(unsigned long total) {
    std::printf("%s%6lu Records Copied", std::string(21, '\b').c_str(), total);
}

void VCopyConsoleLine::End() {
    // The line has had no newline until now, so stdout may still be holding it back; the flush
    // brings it out before the next table starts.
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

// release4x selects the list of seeded tables and decides whether CopyTable honours its tolerate
// argument.
VOldReleaseMigrator::VOldReleaseMigrator(VModuleHandle module, VLogger* log, bool release4x)
    : VMigratorBase(module, log), m_release4x(release4x) {}

VOldReleaseMigrator::~VOldReleaseMigrator() = default;

// Precondition: the context and its source database are set, as both pointers are dereferenced at
// once. The same holds for Destination.
ISQLDatabase& VOldReleaseMigrator::Source() {
    return *m_context->SourceDatabase();
}

ISQLDatabase& VOldReleaseMigrator::Destination() {
    return *m_context->DestinationDatabase();
}

// Returns the table's existing slot or appends an empty map. Slots are only added here, at the
// end, so earlier numbers stay valid, and each map sits behind its own pointer, so it does not
// move when the vector grows.
int VOldReleaseMigrator::IdMapSlot(const char16_t* table) {
    for (size_t i = 0; i < m_idMaps.size(); ++i)
        if (m_idMaps[i].table.EqualsText(table))
            return static_cast<int>(i);
    m_idMaps.push_back({String(table), std::make_unique<VIdMap>()});
    return static_cast<int>(m_idMaps.size() - 1);
}

bool VOldReleaseMigrator::SourceHas(const char16_t* table) {
    if (Source().GetCatalog()->FindTableIfAny(table) == -1)
        return false;
    // The description covers the family's last build; an earlier build lacks some of its
    // tables, and what the database lacks is not read.
    const std::u16string name(table);
    // The answer is remembered per table, absent ones included, so the probe query runs once for
    // each name.
    const auto known = m_sourceTables.find(name);
    if (known != m_sourceTables.end())
        return known->second;
    bool present = true;
    try {
        VSQLRowSet probe;
        Source().SelectManual(probe, String(u"SELECT COUNT(*) FROM ") + table, 0, 1, {});
    } catch (const Vantrel::Exception&) {
        // Any Vantrel exception from the probe counts as absence, and that answer then stands for
        // every later call.
        present = false;
    }
    m_sourceTables.emplace(name, present);
    return present;
}

// Asks the description alone, without a probe, so it can report a column of a table for which
// SourceHas returns false.
bool VOldReleaseMigrator::SourceHasColumn(const char16_t* table, const char16_t* column) {
    ISQLCatalog& catalog = *Source().GetCatalog();
    const int index = catalog.FindTableIfAny(table);
    return index != -1 && catalog.GetTable(index)->FindFieldIndex(column) != -1;
}

void VOldReleaseMigrator::NextPage(std::unique_ptr<VSQLRowSet>& page, VCopyConsoleLine& console,
                                   unsigned long& total) {
    // The finished page is counted before it is replaced. Progress thus follows the rows read,
    // whether or not they were stored.
    m_current += page->GetRowCount();
    Progress(nullptr);
    total += static_cast<unsigned long>(page->GetRowCount());
    console.Count(total);
    auto next = std::make_unique<VSQLRowSet>(page->GetDatabase(), page->GetTable());
    // SelectNext continues from the old page, so that page has to stay alive until the new one is
    // filled; only then does the move release it.
    next->SelectNext(*page, kPage);
    page = std::move(next);
}

// Walks the destination's fields, so a source field without a counterpart is dropped and a
// destination field without a source keeps its value. A firstField of 1 leaves field 0 untouched.
void VOldReleaseMigrator::CopyFieldsByName(const Row& from, Row& to, int firstField) {
    for (int f = firstField; f < to.GetFieldCount(); ++f) {
        String name;
        to.GetFieldName(name, f);
        if (from.FindFieldIndex(name.GetText()) != -1)
            to.GetFieldAt(f) = from.GetField(name);
    }
}

void VOldReleaseMigrator::ApplyStoredText(VSourceTextRepair& text, VSQLRowSet& page) {
    for (int i = 0; i < page.GetRowCount(); ++i)
        text.Apply(page.GetRow(i));
}

void VOldReleaseMigrator::ReportStoredText(const char16_t* table, const VSourceTextRepair& text) {
    if (text.Recoded() == 0)
        return;
    if (m_log)
        m_log->Printf("%s: %d text values were not UTF-8 and were read as Windows-1252 text.",
                      String(table), text.Recoded());
    m_error_flag = 1;
}

template <typename PerPage>
void VOldReleaseMigrator::CopyPages(const char16_t* sourceTable, const VSQLQuery* condition,
                                    const VSQLSortOrder* order, PerPage perPage) {
    m_leftOut = 0;
    auto page = std::make_unique<VSQLRowSet>(&Source(), sourceTable);
    page->Select(condition, order, 0, kPage);
    Progress(nullptr);
    VCopyConsoleLine console(sourceTable, page->GetRowCount() == 0);
    // One repair object serves the whole table, so its count adds up over the pages and is
    // reported once after the loop.
    VSourceTextRepair text(Source(), *Source().GetCatalog()->GetTable(sourceTable));
    unsigned long total = 0;
    while (page->GetRowCount() > 0) {
        // Repair comes before the callback, so that callbacks work on the corrected text.
        ApplyStoredText(text, *page);
        perPage(*page);
        NextPage(page, console, total);
    }
    console.End();
    // The console's count in the log as well, which outlives the console.
    if (m_log)
        m_log->Printf("%s: %d records read", String(sourceTable), static_cast<int>(total));
    ReportStoredText(sourceTable, text);
    // Rows a rule leaves out are named by their count, as every row left out is.
    if (m_leftOut > 0) {
        if (m_log)
            m_log->Printf("%s: %d of %d rows were not migrated: a row they refer to was not "
                          "migrated, or the new schema refused them.",
                          String(sourceTable), m_leftOut, static_cast<int>(total));
        m_error_flag = 1;
    }
}

void VOldReleaseMigrator::CopyTableWithIdMap(RowCallback callback, VStringIntMap& columns,
                                             VIdMap& ids, const char16_t* sourceTable,
                                             const char16_t* destinationTable,
                                             const VSQLQuery* condition,
                                             const VSQLSortOrder* order) {
    VSQLRowSet rows(&Destination(), destinationTable);
    CopyPages(sourceTable, condition, order, [&](VSQLRowSet& page) {
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& row = page.GetRow(i);
            if ((this->*callback)(row, rows, columns) && rows.GetRowCount() > 0) {
                try {
                    // Inserted singly, as the destination key of this very row is needed for the
                    // map.
                    rows.Insert(1);
                } catch (const VException& e) {
                    ReportDroppedRecord(RefusalText(e), rows.GetRow(rows.GetRowCount() - 1));
                }
                Row& inserted = rows.GetRow(rows.GetRowCount() - 1);
                // A row that is its own root can't name its key before the insert has assigned it,
                // so a second write follows. If the new Id is 112, RootId becomes 112 as well.
                if (m_pendingRootId) {
                    inserted.GetField(u"RootId") = inserted.GetField(u"Id");
                    rows.Update();
                }
                RecordIdPair(row, inserted, ids);
            }
            // Reset even when the callback declined the row, or the next row would inherit the
            // request.
            m_pendingRootId = 0;
            rows.RemoveAllRows();
        }
    });
}

void VOldReleaseMigrator::CopyTable(RowCallback callback, VStringIntMap& columns,
                                    const char16_t* sourceTable, const char16_t* destinationTable,
                                    const VSQLQuery* condition, const VSQLSortOrder* order,
                                    bool tolerate) {
    VSQLRowSet rows(&Destination(), destinationTable);
    CopyPages(sourceTable, condition, order, [&](VSQLRowSet& page) {
        // The callback's result is ignored here: it may add no row, one or several, and whatever
        // has gathered for the page is inserted together.
        for (int i = 0; i < page.GetRowCount(); ++i)
            (this->*callback)(page.GetRow(i), rows, columns);
        if (rows.GetRowCount() > 0) {
            try {
                rows.Insert(0);
            } catch (const VException&) {
                // The page went in one transaction: none of it is stored.
                InsertRowsOneByOne(rows, 0, tolerate && m_release4x);
            }
        }
        rows.RemoveAllRows();
    });
}

void VOldReleaseMigrator::InsertRowsOneByOne(VSQLRowSet& rows, int reload, bool tolerate) {
    // Holds a single row at a time, so a refusal affects that row alone. If one of 256 rows is
    // refused, the other 255 can still be stored.
    VSQLRowSet one(rows.GetDatabase(), rows.GetTable());
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        one.AddRow()->Assign(rows.GetRow(i));
        try {
            one.Insert(reload);
        } catch (const VException& e) {
            // Tolerance only silences the report on the single row; it still counts in m_leftOut,
            // so the table's closing summary includes it.
            if (!tolerate)
                ReportDroppedRecord(RefusalText(e), rows.GetRow(i));
            ++m_leftOut;
        }
        one.RemoveAllRows();
    }
}

void VOldReleaseMigrator::ClearSeededTables() {
    ISQLDatabase& destination = Destination();
    // Plain deletes: the business layer's delete rules guard a company against a user's
    // deletes, not against a copy that replaces the defaults.
    auto clear = [&](const char16_t* name) {
        // The catalogue lookup comes first because the statement needs the table's database name,
        // which is taken from its description.
        const int index = destination.GetCatalog()->FindTableIfAny(name);
        if (index == -1)
            return;
        const VSQLTable* table = destination.GetCatalog()->GetTable(index);
        ExecuteStatement(destination, String(u"DELETE FROM ") + table->GetDatabaseName());
    };
    if (m_release4x) {
        // A source without TaxCode, for example, leaves the destination's TaxCode defaults in
        // place, since no rows would come to replace them.
        for (const char16_t* name : kSeeded4x)
            if (SourceHas(name) && DestinationHas(name))
                clear(name);
        return;
    }
    for (const SeededTable& table : kSeeded3x)
        if (!table.optional || DestinationHas(table.name))
            clear(table.name);
}
