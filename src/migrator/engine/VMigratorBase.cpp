/*
 * Holds the common machinery of a migrator: running SQL scripts statement by statement, numbering
 * hierarchies, reporting rows that cannot be kept, and creating or clearing a destination. Execute
 * resets the flags and counters and hands over to Run; the helpers record failures in
 * m_error_flag, from which Execute takes its result. They also share m_current and m_total, the
 * position and length handed to the progress callback. SetContext must have supplied a context
 * before a destination is created or cleared.
 */
#include "migrator/engine/VMigratorBase.h"

#include "base/Exception.h"
#include "base/VException.h"
#include "base/VFile.h"
#include "base/VLogger.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLDialect.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/ScriptSplitter.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/engine/VScriptResourceFile.h"
#include "migrator/engine/VersionTable.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

// Rows of one parent read and written back at a time: 600 children are handled as 256, 256 and 88,
// and an empty page then ends the loop.
constexpr int kHierarchyPage = 256;

// The whole file, or nothing when it cannot be opened.
std::optional<std::string> ReadWholeFile(const String& path) {
    std::ifstream in(Vantrel::WideToUtf8(path).GetText(), std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(length < 0 ? 0 : length), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A short read throws, so that a script is never run with its end cut off.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
        throw VMigratorException(u"Error reading script file.");
    return bytes;
}

bool Contains(const String& text, const char16_t* part) {
    unsigned int position = 0;
    return text.Find(part, position);
}

} // namespace

// For statements run for their effect: the row set exists only because SelectManual needs one, and
// its content is dropped. An exception from the SQL layer goes to the caller, and RunScript and
// ClearDestination treat it differently.
void ExecuteStatement(ISQLDatabase& database, const String& text) {
    VSQLRowSet rows;
    database.SelectManual(rows, text, 0, 0, {});
}

void SetNewTaskDefaults(Row& task) {
    task.GetField(u"TimeEntryAllowed").SetBit(1);
    task.GetField(u"ApprovalRequired").SetBit(1);
    task.GetField(u"Billable").SetValue(2);
    task.GetField(u"AssignmentFlag").SetValue(0);
    for (const char16_t* hours : {u"ActualHours", u"ActualHours_RU"})
        task.GetField(hours).SetFromText(u"0");
    task.GetField(u"EntryStartDate").Assign(VSQLDatum::MinDate());
    task.GetField(u"EntryEndDate").Assign(VSQLDatum::MaxDate());
    task.GetField(u"ExpenseEntryStartDate").Assign(VSQLDatum::MinDate());
    task.GetField(u"ExpenseEntryEndDate").Assign(VSQLDatum::MaxDate());
    // This column is tested for because a task table may lack it, as UpdateHierarchy also allows
    // for. The other fields are set without a test, so the row's table has to have them.
    if (task.FindFieldIndex(u"HierarchyLevel") != -1)
        task.GetField(u"HierarchyLevel").SetFromText(u" ");
}

bool IsSecretColumn(const String& name) {
    // A part found anywhere in the name is enough, so a column called user_password_hint is masked
    // as well.
    return Contains(name, u"password") || Contains(name, u"secret") || Contains(name, u"pwd");
}

VMigratorBase::VMigratorBase(VModuleHandle module, VLogger* log) : m_module(module), m_log(log) {}

VMigratorBase::~VMigratorBase() = default;

// The context is only borrowed: the destructor does not delete it, so it has to outlive its use
// here. Flags left from work on an earlier context are cleared.
void VMigratorBase::SetContext(VMigrationContext* context) {
    m_context = context;
    m_error_flag = 0;
    m_fatal = 0;
}

bool VMigratorBase::Execute() {
    m_error_flag = 0;
    m_fatal = 0;
    m_total = 0;
    m_current = 0;
    // The total serves only the progress display, so it is not worked out when nobody listens.
    if (m_progress)
        m_total = GetProgressTotal();
    Run();
    // False can also follow a Run that reached its end, since RunScript notes a failed statement
    // and carries on. An exception from Run passes straight through.
    return m_error_flag == 0;
}

void VMigratorBase::ReportProgress(const char16_t* text) {
    Progress(text);
}

void VMigratorBase::RunScript(ISQLDatabase& database, const String& path, bool report,
                              bool skipDrops) {
    // Progress is counted from where the caller stood, so scripts run one after another add up:
    // starting at 1000, a script of 400 bytes ends at 1400.
    const int start = m_current;
    int size = 0;
    const String wide = ReadScriptFile(path, size);
    int count = 0;
    SplitScriptStatements(wide, [&](const String& statement, size_t consumed) {
        // With skipDrops these statements are neither executed nor counted, but the progress below
        // still moves past them.
        const bool dropped = skipDrops && (Contains(statement, u"DROP INDEX ") ||
                                           Contains(statement, u"DROP TABLE "));
        if (!dropped) {
            ++count;
            if (count % 100 == 0 && m_progress) {
                char line[48];
                std::snprintf(line, sizeof line, "   %6i statements processed", count);
                m_progress(Vantrel::AnsiToWide(line).GetText(), m_current, m_total);
            }
            try {
                ExecuteStatement(database, statement);
            } catch (const VException& e) {
                // Dropping something that is absent or adding a column that is already there may
                // fail without harm to the script, so such errors are neither logged nor flagged.
                // After other errors both flags are set, and the next statement still runs.
                if (statement.CompareN(u"DROP ", 5) != 0 && !Contains(statement, u"DROP INDEX ") &&
                    !Contains(statement, u"DROP CONSTRAINT ") &&
                    !Contains(statement, u"ADD COLUMN ")) {
                    if (m_log)
                        m_log->Printf("The following SQL error was returned:\n\t%s\n",
                                      e.GetMessage());
                    m_error_flag = 1;
                    m_fatal = 1;
                }
            }
        }
        if (report) {
            m_current = start + static_cast<int>(consumed);
            Progress(nullptr);
        }
    });
    if (report) {
        // Sets the position to exactly the script's size, whatever the last statement reported as
        // consumed; this also covers a script without statements.
        m_current = start + size;
        Progress(nullptr);
    }
}

String VMigratorBase::ReadScriptFile(const String& path, int& size) {
    // The path is tried as given, then below the program directory, then in its scripts folder.
    // Only a file that cannot be opened leads to the next place; a read error throws at once.
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes)
        bytes = ReadWholeFile(Vantrel::ProgramDirectory() + path);
    if (!bytes)
        bytes = ReadWholeFile(Vantrel::ProgramDirectory() + String(u"scripts/") + path);
    if (!bytes)
        throw VMigratorException(String(u"Could not open script file - ") + path);
    // The size is in bytes of the file, not in characters of the converted text, and serves as the
    // unit of progress.
    size = static_cast<int>(bytes->size());
    return Vantrel::Utf8ToWide(bytes->c_str());
}

void VMigratorBase::UpdateHierarchies(ISQLDatabase& database, bool track, int unitsPerRow,
                                      int digits) {
    static const struct {
        const char16_t* table;
        const char16_t* text;
    } kTrees[] = {
        {u"Task", u"Updating Task Hierarchy"},
        {u"TaskTmplt", u"Updating Task Template Hierarchy"},
        {u"PayrollItem", u"Updating Payroll Item Hierarchy"},
        {u"PayrollItemTmplt", u"Updating Payroll Item Template Hierarchy"},
        {u"Unit", u"Updating Unit Hierarchy"},
    };
    for (const auto& tree : kTrees) {
        // Not every database has all five tables; a missing one is skipped before its progress
        // text is shown.
        if (database.GetCatalog()->FindTableIfAny(tree.table) == -1)
            continue;
        Progress(tree.text);
        UpdateHierarchy(database, tree.table, track, unitsPerRow, digits);
    }
}

void VMigratorBase::UpdateHierarchy(ISQLDatabase& database, const char16_t* table, bool track,
                                    int unitsPerRow, int digits) {
    {
        // The added row is there only to ask for its fields and is not written, as Update is not
        // called. The block ends the probe before the numbering starts.
        VSQLRowSet probe(&database, table);
        if (probe.AddRow()->FindFieldIndex(u"HierarchyLevel") < 0)
            return;
    }
    char format[16] = "%d";
    // Digits 3 makes the format "%03d", so counter 7 becomes 007 and texts sort in numeric order
    // up to 999. With 0 the format stays "%d" and the numbers are not padded.
    if (digits != 0)
        std::snprintf(format, sizeof format, "%%0%dd", digits);
    const String wideFormat = Vantrel::AnsiToWide(format);
    UpdateHierarchyChildren(database, table, nullptr, String(), track, unitsPerRow,
                            wideFormat.GetText());
}

// Without a parent the roots are numbered (rows whose Id is their RootId).
void VMigratorBase::UpdateHierarchyChildren(ISQLDatabase& database, const char16_t* table,
                                            const VSQLDatum* parentId, const String& prefix,
                                            bool track, int unitsPerRow, const char16_t* format) {
    const VSQLQuery condition = parentId == nullptr ? WhereFieldsEqual(u"Id", u"RootId")
                                                    : WhereEqual(u"ParentId", *parentId);
    const std::string narrowFormat = Vantrel::WideToUtf8(format).GetText();
    auto page = std::make_unique<VSQLRowSet>(&database, table);
    page->Select(&condition, nullptr, 0, kHierarchyPage);
    // The counter belongs to one parent and runs on across its pages: the first row of the second
    // page gets 256.
    int counter = 0;
    while (page->GetRowCount() > 0) {
        for (int i = 0; i < page->GetRowCount(); ++i) {
            Row& row = page->GetRow(i);
            char number[24];
            std::snprintf(number, sizeof number, narrowFormat.c_str(), counter++);
            // The parent's level is the prefix and a dot closes each step: the fifth child below
            // "001." gets "001.004.", as counting starts at 0.
            const String level = prefix + Vantrel::AnsiToWide(number) + u".";
            row.GetField(u"HierarchyLevel").SetValue(level);
            // Goes depth first, down to rows without children, where the first page is empty and
            // the loop does not run. The level is passed on as text, so the children do not depend
            // on this row having been written yet.
            UpdateHierarchyChildren(database, table, &row.GetField(u"Id"), level, track,
                                    unitsPerRow, format);
        }
        page->Update();
        if (track) {
            m_current += page->GetRowCount() * unitsPerRow;
            Progress(nullptr);
        }
        // The next page is selected from the current one, so the old page must live until
        // SelectNext is done and may be replaced only afterwards.
        auto next = std::make_unique<VSQLRowSet>(&database, table);
        next->SelectNext(*page, kHierarchyPage);
        page = std::move(next);
    }
}

// Does not return: after the log and the callback have the row, the exception ends the work in
// progress. The flag is set first, so Execute reports failure even if a caller catches the
// exception and goes on.
void VMigratorBase::ReportDroppedRecord(const String& message, const Row& row) {
    m_error_flag = 1;
    // The log escapes a line break inside a message: each line of the dump is a message.
    std::vector<String> lines{String(u"Dropping Record:")};
    String table;
    row.GetRowSet().GetTableName(table);
    // Without a table name an empty line keeps its place in the details for the callback; the log
    // leaves it out.
    lines.push_back(table.IsEmpty() ? String() : String(u"Table Name: ") + table);
    for (int i = 0; i < row.GetFieldCount(); ++i) {
        String name;
        row.GetFieldName(name, i);
        // Passwords and secrets stay out of the log and the caller's report.
        const String value =
            IsSecretColumn(name) ? String(u"********") : row.GetFieldAt(i).Format();
        lines.push_back(name + u": " + value);
    }
    String details;
    for (const String& line : lines)
        details += line + u"\n";
    if (m_log) {
        String heading = message;
        // Trailing line breaks are cut for the log only; the callback and the exception get the
        // message unchanged.
        while (heading.GetLength() > 0 && heading.GetText()[heading.GetLength() - 1] == u'\n')
            heading = heading.Left(heading.GetLength() - 1);
        m_log->Printf("ERROR: %s", heading);
        for (const String& line : lines)
            if (!line.IsEmpty())
                m_log->Printf("%s", line);
    }
    if (m_error)
        m_error(message.GetText(), details.GetText());
    throw VMigratorException(message);
}

int VMigratorBase::DestinationCreateScript(int version) {
    const int id = ScriptIdForDBMS(GetVersionRow(version).createScripts,
                                   m_context->DestinationConnection().GetDBMS());
    // Id 0 means that there is no create script for this version and kind of database, so the work
    // stops before anything is executed.
    if (id == 0)
        throw VMigratorException(
            u"Could not create the destination database. Unknown destination version.");
    return id;
}

void VMigratorBase::CreateDestination(int version) {
    // Tested first because choosing the script already asks the destination for its kind.
    if (m_context == nullptr || !m_context->DestinationConnected())
        throw VMigratorException(
            u"Could not create the destination database. No destination given.");
    VMigrationConnection& destination = m_context->DestinationConnection();
    VScriptResourceFile script(m_module, DestinationCreateScript(version));
    // The script brings its own scale: total and position are replaced, so the display runs from 0
    // to the size of this script.
    m_total = script.GetSize();
    m_current = 0;
    if (m_progress)
        m_progress(u"Creating Destination Database", 0, m_total);
    // Drop statements in the script are skipped, so creating does not remove tables or indexes
    // that the destination already holds. A failed statement does not throw here but shows in
    // m_error_flag.
    RunScript(*destination.GetDatabase(), script.GetPath(), true, true);
}

void VMigratorBase::ClearDestination(int version) {
    VMigrationConnection& destination = m_context->DestinationConnection();
    const int dbms = destination.GetDBMS();
    VScriptResourceFile script(m_module, DestinationCreateScript(version));
    int size = 0;
    const String text = ReadScriptFile(script.GetPath(), size);
    // Only what the create script makes goes, views before the tables they read.
    std::vector<String> views;
    std::vector<String> tables;
    SplitScriptStatements(text, [&](const String& statement, size_t) {
        for (const char16_t* kind : {u"CREATE VIEW ", u"CREATE TABLE "}) {
            const String prefix(kind);
            // The statement must begin with the prefix and have at least one character after it,
            // so a mention of the words further inside does not count.
            if (statement.GetLength() <= prefix.GetLength() ||
                statement.CompareN(prefix, prefix.GetLength()) != 0)
                continue;
            unsigned int end = prefix.GetLength();
            // The name ends at a blank, a bracket or a line end: both "CREATE TABLE Task (Id" and
            // "CREATE TABLE Task(Id" give Task.
            while (end < statement.GetLength()) {
                const char16_t c = statement.GetText()[end];
                if (c == u' ' || c == u'(' || c == u'\n' || c == u'\r' || c == u'\t')
                    break;
                ++end;
            }
            const String name = statement.Mid(prefix.GetLength(), end - prefix.GetLength());
            (prefix.GetLength() == 12 ? views : tables).push_back(name);
        }
    });
    // PostgreSQL refuses to drop a table that foreign keys or views still refer to; CASCADE
    // removes those links along with it.
    const char16_t* cascade = dbms == DBMS_POSTGRESQL ? u" CASCADE" : u"";
    ISQLDatabase& database = *destination.GetDatabase();
    if (m_progress)
        m_progress(u"Clearing the unfinished destination", 0, 1);
    // Reverse order of creation, so a view built on an earlier one goes before it. IF EXISTS is
    // needed because an unfinished destination may hold only some of the objects.
    for (auto view = views.rbegin(); view != views.rend(); ++view)
        ExecuteStatement(database, String(u"DROP VIEW IF EXISTS ") + *view + cascade);
    // Again last made, first dropped, so that a table goes before the earlier ones it refers to.
    // Nothing is caught here: a drop that fails with an exception ends the clearing with the
    // remaining tables in place.
    for (auto table = tables.rbegin(); table != tables.rend(); ++table)
        ExecuteStatement(database, String(u"DROP TABLE IF EXISTS ") + *table + cascade);
}
