/*
 * Copies the plain tables of a source database into a newly created destination, keeping the rows'
 * keys. Run checks the destination, switches off triggers, foreign keys and indexes, copies table
 * by table, repairs the report security rows and switches everything back on. In CopyTableRows a
 * PageReader reads pages on its own thread while the caller writes them; on PostgreSQL pages
 * become array inserts, and a large table gets a second writer on its own connection.
 * CopyAllTables passes the column types and the choice of a second writer on through members, so
 * it must set them before the rows are copied.
 */
#include "migrator/full/VMigratorFrom5x.h"

#include "base/VLogger.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDialect.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/catalogue/InitialRows.h"
#include "migrator/engine/SourceText.h"
#include "migrator/engine/VMigrationConnection.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorException.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Vantrel::String;

namespace {

// Rows read from the source at a time; the destination takes them in its own groups.
constexpr int kCopyPage = 5000;
// Tables of more rows than this have their primary key built after their copy.
constexpr int kBulkRows = 20000;

// Gives a root action without a row for role 0 such a row, copied from its lowest role: an action
// held by roles 3 and 5 gets role 3's row again under role 0. It must run before the second
// statement, which may delete the very rows it copies from.
const char16_t kConsistency1[] =
    u"insert into rptbsecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, ColumnList, "
    u"WhereStmt, Enabled) select aa.RootActionId, 0 as roleid, aa.Virtual_Table, "
    u"aa.Physical_Table, aa.ColumnList, aa.WhereStmt, aa.Enabled from rptbsecurity aa, ( select "
    u"a.rootactionid, min(a.roleid) as roleid from rptbsecurity a where a.rootactionid not in "
    u"(select rootactionid from rptbsecurity where roleid = 0) group by a.rootactionid ) bb "
    u"where aa.rootactionid = bb.rootactionid and aa.roleid = bb.roleid ";
// Removes the rows of roles other than 0 that have no matching permission for the action in
// rolepermission. Both tables must have been copied by then.
const char16_t kConsistency2[] =
    u"delete from rptbsecurity where roleid <> 0 and not exists (select * from rolepermission "
    u"where actionid = rptbsecurity.rootactionid and roleid = rptbsecurity.roleid)";

// The plain tables of the catalogue, in catalogue order: views and computed entries hold no
// rows of their own.
template <typename Visit>
void ForEachPlainTable(ISQLCatalog& catalog, Visit visit) {
    // A return inside the visitor leaves one table, not the walk, so a visitor that wants to stop
    // has to skip the remaining tables itself.
    for (unsigned int i = 0; i < catalog.TableCount(); ++i) {
        const VSQLTable* table = catalog.GetTable(static_cast<int>(i));
        if (table != nullptr && table->GetKind() == SQL_KIND_TABLE && !table->GetName().IsEmpty())
            visit(*table);
    }
}

} // namespace

// A narrower test than HoldsOnlyInitialRows: it looks at two tables, and passes with up to two
// users and no timesheet entry.
bool IsDestinationEmpty(ISQLDatabase& destination) {
    VSQLRowSet users(&destination, u"UserInfo");
    if (users.Count() > 2)
        return false;
    VSQLRowSet entries(&destination, u"TimesheetEntry");
    return entries.Count() == 0;
}

namespace {

// The list ends at an entry with a null table name. A table it does not name counts as having no
// initial rows, so a single row there makes HoldsOnlyInitialRows fail, and CopyAllTables runs no
// delete on it.
int InitialRowsOf(const String& table) {
    for (const InitialRowCount* count = GetInitialRowCounts(); count->table; ++count)
        if (table.CompareIgnoringCase(Vantrel::AnsiToWide(count->table)) == 0)
            return count->rows;
    return 0;
}

} // namespace

bool HoldsOnlyInitialRows(ISQLDatabase& destination) {
    // Any table with more rows than a new company gets holds somebody's work.
    bool empty = true;
    ForEachPlainTable(*destination.GetCatalog(), [&](const VSQLTable& table) {
        // Once one table has failed the test, the remaining ones are passed over without a count
        // query.
        if (!empty)
            return;
        VSQLRowSet rows(&destination, &table);
        if (rows.Count() > InitialRowsOf(table.GetName()))
            empty = false;
    });
    return empty;
}

VMigratorFrom5x::VMigratorFrom5x(VModuleHandle module, VLogger* log) : VMigratorBase(module, log) {}

VMigratorFrom5x::~VMigratorFrom5x() = default;

VMigratorBase* VMigratorFrom5x::Create(VModuleHandle module, VLogger* log) {
    return new VMigratorFrom5x(module, log);
}

int VMigratorFrom5x::DestinationDBMS() {
    return m_context->DestinationConnection().GetDBMS();
}

void VMigratorFrom5x::Run() {
    ISQLDatabase& source = *m_context->SourceDatabase();
    ISQLDatabase& destination = *m_context->DestinationDatabase();
    // This check comes before any change to the destination, because the copy deletes the initial
    // rows and would otherwise mix two companies. The error callback is optional; the exception
    // ends the run with or without it.
    if (!HoldsOnlyInitialRows(destination)) {
        if (m_error)
            m_error(u"The destination database is not empty.",
                    u"Please create a clean Orvane database.");
        throw VMigratorException(
            u"The destination database is not empty. Create a clean Orvane database.\n");
    }
    BeginRun();
    Progress(u"Preparing scripts...");
    PrepareScripts();
    Progress(u"Disable triggers...");
    // Tables are copied in catalogue order, which need not put a referenced table before the one
    // that refers to it, so foreign keys have to be off until the last table is in. The indexes
    // are dropped so that they are built once over the finished tables instead of being kept up
    // row by row.
    DisableTriggers(destination, String());
    Progress(u"Disable foreign keys...");
    DisableForeignKeys(destination, String());
    Progress(u"Drop indexes...");
    DropIndexes(destination);
    CopyAllTables(source, destination);
    // The security rows are repaired while foreign keys and triggers are still off and before the
    // indexes are rebuilt, so that what is switched on again sees the final rows.
    Progress(u"Checking data consistency...");
    ExecuteStatement(destination, kConsistency1);
    ExecuteStatement(destination, kConsistency2);
    Progress(u"Rebuild indexes...");
    RebuildIndexes(destination);
    Progress(u"Enable foreign keys...");
    EnableForeignKeys(destination, String());
    Progress(u"Enable triggers...");
    EnableTriggers(destination, String());
    EndRun();
}

// Uses the same walk as CopyAllTables, so the sum matches the rows by which the copy moves
// m_current forward.
int VMigratorFrom5x::CountRecords() {
    Progress(u"Counting Records...");
    ISQLDatabase& source = *m_context->SourceDatabase();
    int sum = 0;
    ForEachPlainTable(*source.GetCatalog(), [&](const VSQLTable& table) {
        VSQLRowSet rows(&source, &table);
        sum += rows.Count();
    });
    return sum;
}

void VMigratorFrom5x::CheckSource() {
    ISQLDatabase& source = *m_context->SourceDatabase();
    // SQLite stores whatever text it is given in a date column, whereas the other systems check
    // the value when it is written.
    if (source.GetDBMS() == DBMS_SQLITE)
        RefuseUnreadableDates(source);
}

// Builds one query per table that looks for date or time values SQLite cannot interpret. A value
// counts as unreadable when it is stored as text and julianday gives NULL for it, as for the text
// 'tomorrow'; nulls and numbers pass.
void VMigratorFrom5x::RefuseUnreadableDates(ISQLDatabase& source) {
    ForEachPlainTable(*source.GetCatalog(), [&](const VSQLTable& table) {
        VSQLRowSet rows(&source, &table);
        const ISQLRowDefinition& definition = *rows.GetRowDefinition();
        String columns;
        std::vector<int> types;
        String unreadable;
        for (int f = 0; f < definition.GetFieldCount(); ++f) {
            const String column = definition.ColumnName(f);
            // Columns are read as text, so the bad value itself cannot make the reading of its row
            // fail, and the alias keeps the column's name for the report. The types list needs one
            // entry per selected column, in the same order.
            columns += String(f > 0 ? u", " : u"") + u"CAST(" + column + u" AS TEXT) AS " + column;
            types.push_back(TYPE_TEXT | SQL_NULLABLE);
            switch (definition.GetFieldType(f) & SQL_TYPE_MASK) {
            case TYPE_DATE:
            case TYPE_TIME:
            case TYPE_DATETIME:
            case TYPE_DATE_MIN:
            case TYPE_DATE_MAX:
                unreadable += String(unreadable.IsEmpty() ? u"" : u" OR ") + u"(typeof(" + column +
                              u") = 'text' AND julianday(" + column + u") IS NULL)";
                break;
            default:
                break;
            }
        }
        // A table without date or time columns has nothing to test, and its query would end in an
        // empty WHERE.
        if (unreadable.IsEmpty())
            return;
        VSQLRowSet bad(&source, &table);
        source.SelectManual(bad,
                            String(u"SELECT ") + columns + u" FROM " + table.GetDatabaseName() +
                                u" WHERE " + unreadable,
                            0, 1, types);
        if (bad.GetRowCount() > 0)
            ReportDroppedRecord(String(u"A date or time of ") + table.GetName() +
                                    u" cannot be read; the company is not moved.",
                                bad.GetRow(0));
    });
}

int VMigratorFrom5x::CopyAllTables(ISQLDatabase& source, ISQLDatabase& destination) {
    int tables = 0;
    // The types are loaded once for the whole schema, before the first table. On other systems the
    // map stays empty, ColumnTypes then returns nothing, and CopyTableRows writes through row
    // sets.
    if (DestinationDBMS() == DBMS_POSTGRESQL)
        LoadColumnTypes(destination);
    ForEachPlainTable(*source.GetCatalog(), [&](const VSQLTable& table) {
        const String& name = table.GetName();
        const String text = String(u"migrating ") + name + u"...";
        Progress(text.GetText());
        // The seeded rows go without the delete rules of the business layer, which guard a
        // company's rows against a user's deletes, not against a copy that replaces them all.
        const VSQLTable* target = destination.GetCatalog()->GetTable(name.GetText());
        // The destination holds no more than a new company's rows (Run refuses any other), so
        // only the tables that get initial rows have rows to remove.
        if (InitialRowsOf(name) > 0)
            ExecuteStatement(destination, String(u"DELETE FROM ") + target->GetDatabaseName());
        // A large table takes its rows without its primary key, which is then built once
        // over all of them.
        std::vector<String> keys;
        // CopyTableRows reads this member to decide on a second connection, so it is set anew for
        // each table. The rows are counted on PostgreSQL alone; a table of exactly 20000 rows
        // still goes the plain way, one of 20001 the parallel one.
        m_parallelCopy =
            DestinationDBMS() == DBMS_POSTGRESQL && VSQLRowSet(&source, &table).Count() > kBulkRows;
        if (m_parallelCopy)
            keys = DropPrimaryKey(destination, target->GetDatabaseName());
        BeginTableCopy(destination, name);
        CopyTableRows(source, destination, name, nullptr, nullptr);
        EndTableCopy(destination, name);
        // The key is added after both writers have finished. Adding it also checks uniqueness over
        // the whole table, so a duplicate key shows up here and not at its insert.
        for (const String& key : keys)
            ExecuteStatement(destination, key);
        ++tables;
    });
    return tables;
}

// The mask strips the flags, such as nullable, that are stored with the type. The callers ask
// first because SQL Server refuses IDENTITY_INSERT for a table without an identity column.
bool VMigratorFrom5x::HasSequenceColumn(ISQLDatabase& database, const String& table) {
    VSQLRowSet rows(&database, table.GetText());
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    for (int i = 0; i < definition.GetFieldCount(); ++i)
        if ((definition.GetFieldType(i) & SQL_TYPE_MASK) == TYPE_SEQUENCE)
            return true;
    return false;
}

void VMigratorFrom5x::BeginTableCopy(ISQLDatabase& destination, const String& table) {
    if (destination.GetCatalog()->FindTableIfAny(table.GetText()) == -1)
        return;
    const int dbms = DestinationDBMS();
    if ((dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE) && HasSequenceColumn(destination, table)) {
        // SQL Server takes explicit identity values only under this setting, and allows it for one
        // table of a session at a time. EndTableCopy must therefore switch it off before the next
        // table begins.
        ExecuteStatement(destination, String(u"SET IDENTITY_INSERT ") + table + u" ON");
    } else if (dbms == DBMS_ORACLE && HasSequenceColumn(destination, table)) {
        // The rows bring their own keys, so the trigger is off during the copy. The sequence is
        // dropped because its next value would not fit the copied keys; EndTableCopy creates it
        // again past the largest one.
        ExecuteStatement(destination, String(u"ALTER TRIGGER itr") + table + u" DISABLE");
        ExecuteStatement(destination, String(u"DROP SEQUENCE sq") + table);
    }
    // SQLite and PostgreSQL take explicit keys as they are; the data layer moves a
    // PostgreSQL identity past every key it writes.
}

namespace {

// Reads a table's pages on a thread of its own, up to two pages ahead of the writer, so that the
// source's reads and the destination's writes overlap. Each connection stays with one thread:
// the source with the reader's, the destination with the caller's.
class PageReader {
public:
    // A page and, when a builder is given, the destination's statement that writes it (empty
    // when the builder declines the page).
    struct Page {
        std::unique_ptr<VSQLRowSet> rows;
        String statement;
    };
    using Builder = std::function<String(const VSQLRowSet&)>;

    // The thread gets its own copy of the table name, but source, condition and order are used in
    // place and must outlive the reader.
    PageReader(ISQLDatabase& source, const String& table, const VSQLQuery* condition,
               const VSQLSortOrder* order, Builder build)
        : m_build(std::move(build)), m_thread([this, &source, table, condition, order] {
              Read(source, table, condition, order);
          }) {}
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;
    // Also runs when the writer fails midway: the stop flag frees a reader that waits for room in
    // the queue, and the join keeps the thread from using members that are being destroyed. A
    // query already running is finished first.
    ~PageReader() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // The next page; an empty one after the last, and to every later call (several writers may
    // take pages). A failure of the reader is thrown here.
    Page Next() {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Queued pages are checked before the failure, so pages read before an error are still
        // handed out, and the error surfaces once the queue is empty.
        m_changed.wait(lock, [this] { return !m_pages.empty() || m_failure || m_ended || m_stop; });
        if (m_pages.empty()) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            return {std::make_unique<VSQLRowSet>(), String()};
        }
        Page page = std::move(m_pages.front());
        m_pages.pop_front();
        // The reader queues one empty page and then ends. With two writers, one of them takes that
        // page; this flag and the notify below let the other return as well, which would otherwise
        // wait forever.
        if (page.rows->GetRowCount() == 0)
            m_ended = true;
        m_changed.notify_all();
        return page;
    }
    // The text values read as Windows-1252 so far; all of them once Next gave the empty page.
    int Recoded() const { return m_recoded; }
    // Ends the reading early: every later Next gives an empty page.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_pages.clear();
        }
        m_changed.notify_all();
    }

private:
    void Read(ISQLDatabase& source, const String& table, const VSQLQuery* condition,
              const VSQLSortOrder* order) {
        try {
            VSourceTextRepair text(source, *source.GetCatalog()->GetTable(table.GetText()));
            auto page = std::make_unique<VSQLRowSet>(&source, table.GetText());
            page->Select(condition, order, 0, kCopyPage);
            for (;;) {
                // The text is repaired before the statement is built, so both ways of writing see
                // the same values.
                for (int i = 0; i < page->GetRowCount(); ++i)
                    text.Apply(page->GetRow(i));
                // Stored before the page is queued, which makes the count complete by the time the
                // empty last page is taken.
                m_recoded = text.Recoded();
                std::unique_ptr<VSQLRowSet> next;
                if (page->GetRowCount() > 0) {
                    // The next page is read from the position of this one, so it must be fetched
                    // before this one moves into the queue, where a writer may take and free it at
                    // once.
                    next = std::make_unique<VSQLRowSet>(&source, table.GetText());
                    next->SelectNext(*page, kCopyPage);
                }
                String statement;
                // Building the statement here keeps that work off the writing thread; it happens
                // outside the lock, so writers can take pages meanwhile.
                if (m_build && page->GetRowCount() > 0)
                    statement = m_build(*page);
                std::unique_lock<std::mutex> lock(m_mutex);
                // The reader waits while three pages are queued. Together with the page waiting to
                // enter and the one already fetched after it, up to five pages of 5000 rows are
                // held here, besides those being written.
                m_changed.wait(lock, [this] { return m_pages.size() < 3 || m_stop; });
                if (m_stop)
                    return;
                m_pages.push_back({std::move(page), std::move(statement)});
                m_changed.notify_all();
                if (!next)
                    return;
                page = std::move(next);
            }
        } catch (...) {
            // An exception that left the thread's function would end the process, so it is kept
            // for Next to throw on the writer's side.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failure = std::current_exception();
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Builder m_build;
    std::deque<Page> m_pages;
    std::exception_ptr m_failure;
    bool m_stop = false;
    bool m_ended = false;
    std::atomic<int> m_recoded{0};
    // Declared last because members are built in order of declaration: the thread starts at once
    // and uses the mutex, the queue and the builder.
    std::thread m_thread;
};

// Appends the value as an element of an array literal inside a SQL text literal; literal is
// the caller's scratch text.
void AppendArrayElement(std::u16string& text, String& literal, const VSQLDialect& dialect,
                        const VSQLDatum& datum) {
    // A bare NULL is the null element, while the quoted form below would be the text NULL.
    if (datum.IsNull()) {
        text += u"NULL";
        return;
    }
    literal.Clear();
    dialect.AppendLiteral(literal, datum);
    std::u16string_view value = literal.GetView();
    // The dialect's literal is unwrapped to the plain value and wrapped again for the array.
    // O'Brien arrives as 'O''Brien', loses its outer quotes, has the doubled quote read as one and
    // written as two again for the surrounding SQL literal, and ends as "O''Brien" in double
    // quotes.
    const bool quoted = value.size() >= 2 && value.front() == u'\'' && value.back() == u'\'';
    if (quoted)
        value = value.substr(1, value.size() - 2);
    // Double quotes go around numbers too; within them commas, braces and empty text are plain
    // data, and only a backslash or a double quote needs a backslash before it.
    text += u'"';
    for (size_t i = 0; i < value.size(); ++i) {
        const char16_t c = value[i];
        if (quoted && c == u'\'' && i + 1 < value.size() && value[i + 1] == u'\'')
            ++i;
        if (c == u'\\' || c == u'"')
            text += u'\\';
        text += c;
        if (c == u'\'')
            text += c;
    }
    text += u'"';
}

// The page as one insert of a column array each: the server reads arrays as fast as a copy
// reads its lines, several times faster than it parses rows of values.
String ArrayInsertText(const VSQLDialect& dialect, const VSQLRowSet& names, const VSQLRowSet& page,
                       const std::vector<String>& types) {
    const ISQLRowDefinition& definition = *names.GetRowDefinition();
    // Values are matched to column names by position, so the counts must agree. An empty result
    // tells the caller's loop to insert the page through a row set.
    if (page.GetRowDefinition()->GetFieldCount() != definition.GetFieldCount())
        return String();
    std::u16string text;
    text.reserve(static_cast<size_t>(page.GetRowCount()) * 128);
    text += u"INSERT INTO ";
    text += names.GetTable()->GetDatabaseName().GetView();
    text += u" (";
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        if (f > 0)
            text += u',';
        text += String(definition.ColumnName(f)).GetView();
    }
    // unnest turns the arrays back into rows side by side. Two rows of two columns give
    // unnest('{"1","2"}'::integer[],'{"a",NULL}'::text[]), that is the rows 1, a and 2, null. The
    // arrays are equally long because a null value still adds an element.
    text += u") SELECT * FROM unnest(";
    String literal;
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        if (f > 0)
            text += u',';
        text += u"'{";
        for (int r = 0; r < page.GetRowCount(); ++r) {
            if (r > 0)
                text += u',';
            AppendArrayElement(text, literal, dialect, page.GetRow(r).GetFieldAt(f));
        }
        text += u"}'::";
        text += types[static_cast<size_t>(f)].GetView();
        text += u"[]";
    }
    text += u')';
    return String(static_cast<unsigned int>(text.size()), text.data());
}

// The field of the row set's sequence key, or -1.
int SequenceField(const VSQLRowSet& rows) {
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    for (int f = 0; f < definition.GetFieldCount(); ++f)
        if ((definition.GetFieldType(f) & SQL_TYPE_MASK) == TYPE_SEQUENCE)
            return f;
    return -1;
}

// Does nothing for a table without a sequence key, where the field is -1; largest then stays null
// and no catch-up statement is run.
void KeepLargestKey(VSQLDatum& largest, const VSQLRowSet& page, int field) {
    if (field < 0 || page.GetRowDefinition()->GetFieldCount() <= field)
        return;
    for (int r = 0; r < page.GetRowCount(); ++r) {
        const VSQLDatum& key = page.GetRow(r).GetFieldAt(field);
        if (!key.IsNull() && (largest.IsNull() || key.Value() > largest.Value()))
            largest = key;
    }
}

} // namespace

void VMigratorFrom5x::CopyTableRows(ISQLDatabase& source, ISQLDatabase& destination,
                                    const String& table, const VSQLQuery* condition,
                                    const VSQLSortOrder* order) {
    VSQLRowSet rows(&destination, table.GetText());
    // On PostgreSQL the reader also writes each page's statement, from the destination's
    // column names and types, which only its thread reads meanwhile.
    VSQLRowSet names(&destination, table.GetText());
    // Empty unless the destination is PostgreSQL and a type was found for each column; being empty
    // rules out both the array inserts and the second connection.
    const std::vector<String> types = ColumnTypes(names);
    const VSQLDialect& dialect = destination.GetDialect();
    PageReader::Builder build;
    if (!types.empty())
        build = [&names, &types, &dialect](const VSQLRowSet& page) {
            return ArrayInsertText(dialect, names, page, types);
        };
    // The builder holds references to names, types and dialect. They are declared before the
    // reader, so they are destroyed after its destructor has joined the thread that uses them.
    PageReader reader(source, table, condition, order, std::move(build));
    // A large table's pages go to the server over two connections at once: the server, not the
    // reading, is what takes the time.
    struct SecondWriter {
        PageReader& reader;
        std::unique_ptr<VMigrationSecondConnection> connection;
        std::atomic<long> rows{0};
        VSQLDatum largest;
        std::exception_ptr failure;
        std::thread thread;
        explicit SecondWriter(PageReader& pages) : reader(pages) {}
        // Reached with a running thread when the caller's loop throws. Stopping the reader lets
        // the second writer's Next return; without the join, destroying a running std::thread
        // would end the process.
        ~SecondWriter() {
            if (thread.joinable()) {
                reader.Stop();
                thread.join();
            }
        }
    } second(reader);
    if (!types.empty() && m_parallelCopy)
        second.connection = m_context->DestinationConnection().OpenSecond();
    // Both writers draw from the same reader, so a page goes to one of them. The row count is
    // atomic because the caller reads it for the progress meanwhile; largest and failure are read
    // after the join.
    if (second.connection)
        second.thread = std::thread([&second, keyField = SequenceField(names)] {
            try {
                for (PageReader::Page taken = second.reader.Next(); taken.rows->GetRowCount() > 0;
                     taken = second.reader.Next()) {
                    ExecuteStatement(second.connection->Database(), taken.statement);
                    KeepLargestKey(second.largest, *taken.rows, keyField);
                    second.rows += taken.rows->GetRowCount();
                }
            } catch (...) {
                // The failure is kept for the caller, and the reader is stopped so that the
                // caller's loop ends early instead of writing the remaining pages.
                second.failure = std::current_exception();
                second.reader.Stop();
            }
        });
    PageReader::Page page = reader.Next();
    Progress(nullptr);
    std::string line = Vantrel::WideToUtf8(table).GetText();
    line += ":";
    // Padding to 55 columns leaves room for the count: 21 backspaces go back over it, and the
    // count, 6 digits and 15 characters of text, fills exactly those 21 columns. For an empty
    // table the text has 16 characters, hence 16 backspaces.
    if (line.size() < 55)
        line.append(55 - line.size(), ' ');
    if (page.rows->GetRowCount() == 0)
        line += std::string(16, '\b') + "0 Records Copied";
    std::fputs(line.c_str(), stdout);
    const ISQLRowDefinition& definition = *names.GetRowDefinition();
    const int keyField = SequenceField(names);
    VSQLDatum largest;
    unsigned long total = 0;
    const int start = m_current;
    while (page.rows->GetRowCount() > 0) {
        KeepLargestKey(largest, *page.rows, keyField);
        // The identity moves once, after the table (EndTableCopy).
        if (!page.statement.IsEmpty()) {
            ExecuteStatement(destination, page.statement);
        } else {
            rows.Assign(*page.rows);
            destination.Insert(rows, 0, 2);
        }
        total += static_cast<unsigned long>(page.rows->GetRowCount());
        const long others = second.rows;
        // Set from the table's start, not added to, because the other writer's count is a running
        // total: with start 1000, 10000 rows written here and 5000 there, it becomes 16000.
        m_current = start + static_cast<int>(total + static_cast<unsigned long>(others));
        Progress(nullptr);
        std::printf("%s%6lu Records Copied", std::string(21, '\b').c_str(),
                    total + static_cast<unsigned long>(others));
        page = reader.Next();
    }
    // The caller's loop can end while the second writer is still on its last page, so the final
    // count and the largest key are taken after the join.
    if (second.thread.joinable()) {
        second.thread.join();
        if (second.failure)
            std::rethrow_exception(second.failure);
        if (!second.largest.IsNull() &&
            (largest.IsNull() || second.largest.Value() > largest.Value()))
            largest = second.largest;
        total += static_cast<unsigned long>(second.rows.load());
        m_current = start + static_cast<int>(total);
        Progress(nullptr);
        std::printf("%s%6lu Records Copied", std::string(21, '\b').c_str(), total);
    }
    // The identity moves once, past the largest key copied.
    if (!largest.IsNull()) {
        // Neither writer's own largest key is enough, since pages are shared between them. A key
        // that is not null implies that keyField is valid. An empty text means the dialect needs
        // no such statement.
        const String text = dialect.KeyCatchUpText(names.GetTable()->GetDatabaseName(),
                                                   definition.ColumnName(keyField), largest);
        if (!text.IsEmpty())
            ExecuteStatement(destination, text);
    }
    std::fputs("\n", stdout);
    if (reader.Recoded() > 0) {
        if (m_log)
            m_log->Printf("%s: %d text values were not UTF-8 and were read as Windows-1252 text.",
                          table, reader.Recoded());
        // Recoded text counts as changed data, so the run is marked even when there is no log.
        m_error_flag = 1;
    }
}

// Drops the table's primary key and returns the statements that restore it under its old name and
// definition, for the caller to run after the copy. The list is empty when there is no key to
// drop.
std::vector<String> VMigratorFrom5x::DropPrimaryKey(ISQLDatabase& destination,
                                                    const String& table) {
    // Not a key that a foreign key refers to: that one stays while the rows come.
    VSQLRowSet keys;
    destination.SelectManual(
        keys,
        String(u"SELECT quote_ident(c.conname), pg_get_constraintdef(c.oid) FROM pg_constraint c "
               u"WHERE c.contype = 'p' AND c.conrelid = to_regclass(") +
            table.SqlQuote() +
            u") AND NOT EXISTS (SELECT 1 FROM pg_constraint f WHERE f.contype = 'f' AND "
            u"f.confrelid = c.conrelid)",
        0, -1, {});
    std::vector<String> additions;
    for (int i = 0; i < keys.GetRowCount(); ++i) {
        const String constraint = keys.GetRow(i).GetFieldAt(0).Format();
        // Name and definition have already been read into the result set, which is what makes it
        // possible to restore the key after this statement.
        ExecuteStatement(destination,
                         String(u"ALTER TABLE ") + table + u" DROP CONSTRAINT " + constraint);
        additions.push_back(String(u"ALTER TABLE ") + table + u" ADD CONSTRAINT " + constraint +
                            u" " + keys.GetRow(i).GetFieldAt(1).Format());
    }
    return additions;
}

void VMigratorFrom5x::LoadColumnTypes(ISQLDatabase& destination) {
    // Cleared first, because the loop below appends columns and a repeated load would list them
    // twice.
    m_columnTypes.clear();
    VSQLRowSet described;
    // Covers ordinary tables of the current schema. System columns have numbers below 1, and
    // dropped columns stay in pg_attribute, so both are filtered out. Names are lowered here and
    // in ColumnTypes so that the two sides meet.
    destination.SelectManual(
        described,
        u"SELECT lower(c.relname), lower(a.attname), format_type(a.atttypid, NULL) FROM "
        u"pg_attribute a JOIN pg_class c ON c.oid = a.attrelid WHERE c.relnamespace = "
        u"to_regnamespace(current_schema()) AND c.relkind = 'r' AND a.attnum > 0 AND NOT "
        u"a.attisdropped",
        0, -1, {});
    for (int i = 0; i < described.GetRowCount(); ++i) {
        const Row& row = described.GetRow(i);
        m_columnTypes[row.GetFieldAt(0).Format()].emplace_back(row.GetFieldAt(1).Format(),
                                                               row.GetFieldAt(2).Format());
    }
}

// For a column of up to 3 characters, a cast to its full type would silently cut 'abcdef' to
// 'abc', whereas the assignment on insert raises an error.
std::vector<String> VMigratorFrom5x::ColumnTypes(const VSQLRowSet& rows) const {
    // Without their lengths, so that an assignment, not a cast, checks a text's length.
    const auto table = m_columnTypes.find(rows.GetTable()->GetDatabaseName().ToLower());
    if (table == m_columnTypes.end())
        return {};
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    std::vector<String> types;
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        const String column = String(definition.ColumnName(f)).ToLower();
        for (const auto& [name, type] : table->second)
            if (name.Equals(column)) {
                types.push_back(type);
                break;
            }
        // One missing column voids the whole result: if the third has no type, the list holds 2
        // entries instead of 3. A partial list would pair later columns with wrong types.
        if (types.size() != static_cast<size_t>(f + 1))
            return {};
    }
    return types;
}

void VMigratorFrom5x::EndTableCopy(ISQLDatabase& destination, const String& table) {
    if (destination.GetCatalog()->FindTableIfAny(table.GetText()) == -1)
        return;
    const int dbms = DestinationDBMS();
    if ((dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE) && HasSequenceColumn(destination, table)) {
        ExecuteStatement(destination, String(u"SET IDENTITY_INSERT ") + table + u" OFF");
    } else if (dbms == DBMS_ORACLE && HasSequenceColumn(destination, table)) {
        VSQLRowSet rows;
        // The query itself writes the statement to run: with a largest ID of 41 the sequence
        // starts at 42, and for an empty table, where MAX is null, at 1.
        destination.SelectManual(rows,
                                 String(u"SELECT 'CREATE SEQUENCE sq") + table +
                                     u" START WITH ' || NVL(MAX(ID)+1,1) || ' INCREMENT BY 1' "
                                     u"FROM " +
                                     table,
                                 0, 1, {});
        if (rows.GetRowCount() == 1) {
            // The sequence is created before the trigger is enabled, the reverse of the order in
            // BeginTableCopy.
            ExecuteStatement(destination, rows.GetRow(0).GetFieldAt(0).Format());
            ExecuteStatement(destination, String(u"ALTER TRIGGER itr") + table + u" ENABLE");
        }
    }
}
