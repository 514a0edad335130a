// Writes through the proxy: inserts with key read-back, updates, deletes with their
// dependents, and deletes of many rows.
#include "data/database/VSQLDatabaseProxy.h"

#include "base/Exception.h"
#include "base/Utf8.h"
#include "base/VStringArray.h"
#include "data/ISQLRowDefinition.h"
#include "data/Row.h"
#include "data/RowSet.h"
#include "data/SQLCatalogEntry.h"
#include "data/VSQLDialect.h"
#include "data/VSQLException.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/VSQLTransaction.h"
#include "data/database/VSQLDatabase.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

using Vantrel::String;

namespace {

enum WriteKind { WRITE_INSERT, WRITE_UPDATE, WRITE_DELETE };

// The datums a statement's "?" markers take, in order, borrowed from their rows.
using BoundValues = VSQLDatabaseProxy::Datums;

// Whether updates go with their values bound: the SQLite and PostgreSQL sources prepare a text
// once per connection, so that the updates of a save, which differ only in their values, are
// not parsed again each where the driver keeps the parsed statement.
bool BindsUpdates(VDataSource& source) {
    const int dbms = source.GetDBMS();
    return dbms == DBMS_SQLITE || dbms == DBMS_POSTGRESQL;
}

// "<column>=?" with the value bound, for a condition that is one comparison of a column with
// a value that is neither null nor text (a text may be compared in upper case); empty for
// any other condition, which is written out.
String BoundComparison(const VSQLQuery& condition, const ISQLRowDefinition& definition,
                       VPointerArray& values) {
    if (condition.GetCount() != 3 || condition.GetToken(0).GetKind() != QUERY_EQUAL ||
        condition.GetToken(1).GetKind() != QUERY_FIELD ||
        condition.GetToken(2).GetKind() != QUERY_VALUE)
        return String();
    const VSQLDatum& value = condition.GetToken(2).GetValue();
    if (value.IsNull() || IsTextDatumType(value.GetType()))
        return String();
    const int position = definition.GetFieldIndex(condition.GetToken(1).GetName().GetText());
    if (position < 0)
        return String();
    String expression;
    definition.GetSelectExpression(expression, position, true);
    expression += u"=?";
    values.Append(const_cast<VSQLDatum*>(&value));
    return expression;
}

// The primary-key condition of the row with its values bound; empty when a key column is text
// (compared as the dialect writes it).
String BoundPrimaryWhere(const Row& row, BoundValues& values) {
    for (int i = 0; i < row.GetFieldCount() && row.IsPrimary(i); ++i)
        if (IsTextDatumType(row.GetFieldType(i)))
            return String();
    String out(u"(");
    String column;
    for (int i = 0; i < row.GetFieldCount() && row.IsPrimary(i); ++i) {
        const VSQLDatum& value = row.GetFieldAt(i);
        if (value.IsNull())
            throw VSQLHardException(SQL_ERROR_NULL_KEY, u"Row::PrimaryWhere: field is null");
        if (i > 0)
            out += u" AND ";
        row.GetColumnName(column, i);
        out += u'(';
        out += column;
        out += u"=?)";
        values.Add(value);
    }
    out += u')';
    return out;
}

// Runs an update whose markers take the values (`kept`: as a statement the server keeps); the
// count of rows it changed.
int RunBound(VDataSource::Stmt& statement, const String& text, const VPointerArray& values,
             bool kept = false) {
    if (kept)
        statement.ExecuteKept(text, values);
    else
        statement.ExecuteWithValues(text, values);
    const int changed = statement.GetRowCount();
    statement.CloseResults();
    return changed;
}

const char16_t* const PartialMessages[] = {
    u"VSQLDatabaseProxy::Insert: You cannot insert a partial row set",
    u"VSQLDatabaseProxy::Update: You cannot update a partial row set",
    u"VSQLDatabaseProxy::Delete: You cannot delete a partial row set",
};
const char16_t* const ProcViewMessages[] = {
    u"VSQLDatabaseProxy::Insert: PROC_VIEW: not allowed",
    u"VSQLDatabaseProxy::Update: PROC_VIEW: not allowed",
    u"VSQLDatabaseProxy::Delete: PROC_VIEW: not allowed",
};
const char16_t* const JoinMessages[] = {
    u"VSQLDatabaseProxy::Insert: JOIN: not allowed",
    u"VSQLDatabaseProxy::Update: JOIN: not allowed",
    u"VSQLDatabaseProxy::Delete: JOIN: not allowed",
};
const char16_t* const AlienMessages[] = {
    u"VSQLDatabaseProxy::Insert: Alien rowset",
    u"VSQLDatabaseProxy::Update: Alien rowset",
    u"VSQLDatabaseProxy::Delete: Alien rowset",
};

constexpr int PAGE = 64; // rows deleted at a time where each row's dependents are applied

// A long text written after its row by the data source's large-object statements.
struct LargeObject {
    String column;
    const VSQLDatum* datum;
};

// The dependents of a row being deleted are applied through the proxy that deletes it, so
// they run on its connection and inside its transaction.
class ProxyDependentTarget : public ISQLDependentTarget {
public:
    explicit ProxyDependentTarget(VSQLDatabaseProxy& proxy) : m_proxy(proxy) {}
    const VSQLTable* GetDependentTable(int catalogueIndex) override {
        return m_proxy.GetTable(catalogueIndex);
    }
    void DeleteDependents(const VSQLTable& table, const VSQLQuery& condition) override {
        m_proxy.DeleteWhere(table, condition);
    }
    bool HasDependents(const VSQLTable& table, const VSQLQuery& condition) override {
        return m_proxy.Exists(table, condition);
    }

private:
    VSQLDatabaseProxy& m_proxy;
};

// The char and varchar columns whose texts have a limit (a size above 1), their sizes, with the
// keys where they are written.
struct TextLimit {
    int field;
    int size;
};

std::vector<TextLimit> TextLimitsOf(const ISQLRowDefinition& definition, bool keysWritten) {
    std::vector<TextLimit> limits;
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        const int type = definition.GetFieldType(f) & SQL_TYPE_MASK;
        if (type != TYPE_CHAR && type != TYPE_VARCHAR)
            continue;
        if (!keysWritten && definition.IsPrimary(f))
            continue;
        const int size = definition.GetFieldSize(f);
        if (size > 1)
            limits.push_back({f, size});
    }
    return limits;
}

// Refuses, before any statement runs, a text longer than its char or varchar column holds.
void CheckTextLengths(const VSQLTable& table, const ISQLRowDefinition& definition,
                      const std::vector<TextLimit>& limits, const Row& row) {
    for (const TextLimit& limit : limits) {
        const VSQLDatum& datum = row.GetFieldAt(limit.field);
        // A text never has more code points than UTF-16 units.
        if (datum.IsNull() || datum.GetLength() <= limit.size)
            continue;
        String text;
        datum.ValueString(text);
        if (Vantrel::Utf8::CodePoints(text.GetView()) > static_cast<size_t>(limit.size)) {
            String field;
            definition.GetFieldName(field, limit.field);
            throw VSQLTextTooLongException(table.GetName().GetText(), field.GetText(), limit.size);
        }
    }
}

// The same for one row; text columns and columns of size 1 have no limit, and keys are skipped
// where they are not written.
void CheckTextLengths(const VSQLTable& table, const ISQLRowDefinition& definition, const Row& row,
                      bool keysWritten) {
    CheckTextLengths(table, definition, TextLimitsOf(definition, keysWritten), row);
}

void AddLiteral(String& list, const String& literal) {
    if (!list.IsEmpty())
        list += u',';
    list += literal;
}

// Runs "UPDATE <table> SET <assignments> WHERE <condition>" with the assignments' markers
// taking the values; a comparison of one column with a value binds the value too, so that the
// text comes again for every row it is run for. The count of rows it changed.
int RunBoundUpdate(VDataSource& source, const ISQLCatalog* catalog, VDataSource::Stmt& statement,
                   RowSet& rows, const String& assignments, const VSQLQuery& condition,
                   VPointerArray& values, bool kept = false) {
    if (assignments.IsEmpty())
        return 0;
    String where = BoundComparison(condition, *rows.GetFullDefinition(), values);
    if (where.IsEmpty())
        where = source.GetDialect().WhereText(catalog, condition, *rows.GetFullDefinition());
    String text;
    source.FormatUpdate(text, rows.GetTable()->GetDatabaseName(), assignments, where);
    return RunBound(statement, text, values, kept);
}

} // namespace

bool VSQLDatabaseProxy::CheckWrite(RowSet& rows, int reload, int kind) {
    if (IsPartial(rows))
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED, PartialMessages[kind]);
    const int tableKind = rows.GetTableKind();
    if (tableKind == SQL_KIND_PROCVIEW)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED, ProcViewMessages[kind]);
    if (tableKind == SQL_KIND_JOIN)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED, JoinMessages[kind]);
    if (tableKind == SQL_KIND_CONCEPT) {
        const VSQLCatalogEntry* entry = rows.GetTable()->GetEntry();
        VSQLRowSet& conceptRows = ConceptRowSet(rows);
        switch (kind) {
        case WRITE_INSERT:
            if (entry->insert == nullptr)
                Vantrel::ThrowNotImplemented();
            entry->insert(*this, conceptRows, reload != 0);
            break;
        case WRITE_UPDATE:
            if (entry->update == nullptr)
                Vantrel::ThrowNotImplemented();
            entry->update(*this, conceptRows);
            break;
        default:
            if (entry->remove == nullptr)
                Vantrel::ThrowNotImplemented();
            entry->remove(*this, conceptRows);
        }
        return true;
    }
    if (!OwnsRowSet(rows))
        throw VSQLHardException(SQL_ERROR_OTHER_ROWSET, AlienMessages[kind]);
    return false;
}

void VSQLDatabaseProxy::Insert(RowSet& rows, int reload, int explicitSequence) {
    if (CheckWrite(rows, reload, WRITE_INSERT))
        return;
    VSQLTransaction transaction(this);
    // Rows whose keys nobody reads back go in groups, one statement each, where the product
    // takes several value groups; the others one by one.
    const int limit = GetDialect().GetInsertRowsLimit();
    int i = 0;
    // Those read back take their keys in one statement first where the product can.
    if (reload && !explicitSequence && limit > 1 && rows.GetRowCount() > 1 &&
        InsertWithKeysAhead(rows))
        i = rows.GetRowCount();
    if (!reload && limit > 1)
        while (rows.GetRowCount() - i > 1) {
            const int count = std::min(limit, rows.GetRowCount() - i);
            if (!InsertRowGroup(rows, i, count, explicitSequence != 0))
                break;
            i += count;
        }
    // Explicit keys written in groups move the identity once, past the largest of them.
    if (explicitSequence == 1 && i > 0)
        CatchUpKeys(rows, i);
    for (; i < rows.GetRowCount(); ++i)
        InsertRow(rows, rows.GetRow(i), reload, explicitSequence);
    transaction.Commit();
}

void VSQLDatabaseProxy::CatchUpKeys(RowSet& rows, int count) {
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        if ((definition.GetFieldType(f) & SQL_TYPE_MASK) != TYPE_SEQUENCE)
            continue;
        const VSQLDatum* largest = nullptr;
        for (int r = 0; r < count; ++r) {
            const VSQLDatum& key = rows.GetRow(r).GetFieldAt(f);
            if (!key.IsNull() && (largest == nullptr || key.Value() > largest->Value()))
                largest = &key;
        }
        if (largest == nullptr)
            return;
        const String catchUp = GetDialect().KeyCatchUpText(rows.GetTable()->GetDatabaseName(),
                                                           definition.ColumnName(f), *largest);
        if (!catchUp.IsEmpty()) {
            m_statement->Execute(catchUp);
            m_statement->CloseResults();
        }
        return;
    }
}

void VSQLDatabaseProxy::Update(RowSet& rows) {
    if (CheckWrite(rows, 0, WRITE_UPDATE))
        return;
    VSQLTransaction transaction(this);
    for (int i = 0; i < rows.GetRowCount(); ++i)
        UpdateRow(rows, rows.GetRow(i));
    transaction.Commit();
}

void VSQLDatabaseProxy::Delete(RowSet& rows) {
    if (CheckWrite(rows, 0, WRITE_DELETE))
        return;
    VSQLTransaction transaction(this);
    for (int i = 0; i < rows.GetRowCount(); ++i)
        DeleteRow(rows, rows.GetRow(i));
    transaction.Commit();
}

namespace {

// Writes the large objects of a row, keyed by its new key or by its primary key.
void WriteLargeObjects(VDataSource& source, VDataSource::Stmt& statement, const String& table,
                       const Row& row, const ISQLRowDefinition& definition, const VSQLDatum* newKey,
                       const std::vector<LargeObject>& objects) {
    const VSQLDialect& dialect = source.GetDialect();
    VStringArray keyColumns;
    VStringArray keyValues;
    if (newKey != nullptr) {
        keyColumns.AddStringCopy(definition.ColumnName(0));
        keyValues.AddStringCopy(dialect.LiteralText(*newKey));
    } else {
        for (int i = 0; i < definition.GetFieldCount() && definition.IsPrimary(i); ++i) {
            String column = definition.ColumnName(i);
            String value = dialect.LiteralText(row.GetFieldAt(i));
            if (source.IsCaseSensitive() && IsTextDatumType(definition.GetFieldType(i))) {
                column = String(u"UPPER(") + column + u")";
                value = String(u"UPPER(") + value + u")";
            }
            keyColumns.AddStringCopy(column);
            keyValues.AddStringCopy(value);
        }
    }
    for (const LargeObject& object : objects) {
        VStringArray statements;
        String text;
        object.datum->ValueString(text);
        source.WriteLob(table, object.column, keyColumns, keyValues, text, statements);
        for (unsigned int s = 0; s < statements.GetCount(); ++s)
            statement.Execute(*statements.Get(s));
    }
}

} // namespace

void VSQLDatabaseProxy::InsertRow(RowSet& rows, Row& row, int reload, int explicitSequence) {
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    const VSQLTable& table = *rows.GetTable();
    VDataSource& source = Source();
    const VSQLDialect& dialect = source.GetDialect();
    VDataSource::Stmt& statement = *m_statement;
    CheckTextLengths(table, definition, row, true);

    String values;
    values.SetGrowBy(256);
    bool hasSequence = false;
    std::vector<LargeObject> objects;
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        const int type = definition.GetFieldType(f) & SQL_TYPE_MASK;
        const VSQLDatum& datum = row.GetFieldAt(f);
        if (type == TYPE_SEQUENCE) {
            hasSequence = true;
            if (explicitSequence)
                AddLiteral(values, dialect.LiteralText(datum));
        } else if (type == TYPE_TEXT && source.NeedsLob(datum.GetLength())) {
            AddLiteral(values, u"' '");
            objects.push_back({definition.ColumnName(f), &datum});
        } else {
            AddLiteral(values, dialect.LiteralText(datum));
        }
    }

    const String& tableName = table.GetDatabaseName();
    String text;
    source.FormatInsert(text, tableName,
                        explicitSequence ? table.GetSelectList() : table.GetInsertColumnList(),
                        values);
    const bool readKey = hasSequence && (reload || !objects.empty());
    const bool returning = readKey && dialect.GetKeyReadBack() == KEY_READBACK_RETURNING;
    const String keyColumn = definition.ColumnName(0);
    if (returning)
        text += dialect.InsertReturningText(keyColumn);

    statement.Execute(text);
    // An insert that returns its key reports its row by returning it.
    const int inserted = returning ? -1 : statement.GetRowCount();
    if (!returning && inserted != 1)
        throw VSQLSoftException(
            SQL_ERROR_INSERT_FAILED,
            (String(u"VSQLDatabase::Insert: the row was not inserted ") + statement.GetMessage())
                .GetText());
    if (readKey) {
        VSQLDatum& key = row.GetFieldAt(0);
        ReadGeneratedKey(key, keyColumn, tableName, returning);
        if (!objects.empty())
            WriteLargeObjects(source, statement, tableName, row, definition, &key, objects);
    } else {
        statement.CloseResults();
        if (!objects.empty())
            WriteLargeObjects(source, statement, tableName, row, definition, nullptr, objects);
    }
    if (hasSequence && explicitSequence == 1) {
        const String catchUp = dialect.KeyCatchUpText(tableName, keyColumn, row.GetFieldAt(0));
        if (!catchUp.IsEmpty()) {
            statement.Execute(catchUp);
            statement.CloseResults();
        }
    }
}

bool VSQLDatabaseProxy::InsertWithKeysAhead(RowSet& rows) {
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    const VSQLTable& table = *rows.GetTable();
    VDataSource& source = Source();
    const VSQLDialect& dialect = source.GetDialect();
    // The key read back is the first column (ReadGeneratedKey); a row with a long text writes
    // it by its key after its own insert.
    if ((definition.GetFieldType(0) & SQL_TYPE_MASK) != TYPE_SEQUENCE)
        return false;
    for (int r = 0; r < rows.GetRowCount(); ++r)
        for (int f = 0; f < definition.GetFieldCount(); ++f)
            if ((definition.GetFieldType(f) & SQL_TYPE_MASK) == TYPE_TEXT &&
                source.NeedsLob(rows.GetRow(r).GetFieldAt(f).GetLength()))
                return false;
    const int count = rows.GetRowCount();
    // The rows from `start` on go in with the keys they are given here.
    int start = 0;
    if (dialect.KeysFollowOwnInsert()) {
        // The first insert gives its row the key after every key the table has held; from it
        // to the transaction's end no other writer can insert.
        InsertRow(rows, rows.GetRow(0), 1, 0);
        const uint32_t key = rows.GetRow(0).GetFieldAt(0).Value();
        for (int r = 1; r < count; ++r)
            rows.GetRow(r).GetFieldAt(0).SetValue(key + static_cast<uint32_t>(r));
        start = 1;
    } else {
        const String ahead =
            dialect.KeysAheadText(table.GetDatabaseName(), definition.ColumnName(0), count);
        if (ahead.IsEmpty())
            return false;
        VDataSource::Stmt& statement = *m_statement;
        statement.Execute(ahead);
        std::vector<uint32_t> keys;
        keys.reserve(static_cast<size_t>(count));
        while (statement.Fetch()) {
            uint32_t value = 0;
            int64_t length = 0;
            statement.GetData(1, TYPE_SEQUENCE, &value, sizeof value, &length);
            if (length < 0)
                break;
            keys.push_back(value);
        }
        statement.CloseCursor();
        statement.CloseResults();
        // A key column whose generator the product does not name (no keys, all null) leaves
        // the rows to the inserts that read each key back.
        if (keys.size() != static_cast<size_t>(count))
            return false;
        // In the rows' order, as one insert after the other would have handed them out.
        std::sort(keys.begin(), keys.end());
        for (int r = 0; r < count; ++r)
            rows.GetRow(r).GetFieldAt(0).SetValue(keys[static_cast<size_t>(r)]);
    }
    const int limit = dialect.GetInsertRowsLimit();
    for (int first = start; first < count; first += limit)
        InsertRowGroup(rows, first, std::min(limit, count - first), true);
    return true;
}

namespace {

// Whether the datums surely write the same literal: the same type and null state, and the same
// characters or the same stored bytes (datums alike but for padding count as different, which
// costs a literal, never a wrong one).
bool SameLiteral(const VSQLDatum& a, const VSQLDatum& b) {
    if (a.GetType() != b.GetType() || a.IsNull() != b.IsNull())
        return false;
    if (a.IsNull())
        return true;
    if (IsTextDatumType(a.GetType()))
        return a.ValueView() == b.ValueView();
    const int size = a.BufferSize();
    return size == b.BufferSize() &&
           std::memcmp(const_cast<VSQLDatum&>(a).GetValueAddress(),
                       const_cast<VSQLDatum&>(b).GetValueAddress(), size_t(size)) == 0;
}

} // namespace

bool VSQLDatabaseProxy::InsertRowGroup(RowSet& rows, int first, int count, bool withKeys) {
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    const VSQLTable& table = *rows.GetTable();
    VDataSource& source = Source();
    const VSQLDialect& dialect = source.GetDialect();
    // The columns written, with the first row's value and literal; whether every row writes
    // the column's literal.
    struct Column {
        int field;
        int type;
        const VSQLDatum* first;
        String literal;
        bool shared;
    };
    std::vector<Column> columns;
    columns.reserve(static_cast<size_t>(definition.GetFieldCount()));
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        const int type = definition.GetFieldType(f) & SQL_TYPE_MASK;
        if (type != TYPE_SEQUENCE || withKeys)
            columns.push_back({f, type, nullptr, String(), true});
    }
    const std::vector<TextLimit> limits = TextLimitsOf(definition, true);
    for (int r = first; r < first + count; ++r) {
        const Row& row = rows.GetRow(r);
        CheckTextLengths(table, definition, limits, row);
        for (Column& column : columns) {
            const VSQLDatum& datum = row.GetFieldAt(column.field);
            // A long text goes through the large-object statements of its own row.
            if (column.type == TYPE_TEXT && source.NeedsLob(datum.GetLength()))
                return false;
            if (r == first) {
                column.first = &datum;
                dialect.AppendLiteral(column.literal, datum);
            } else if (column.shared && !SameLiteral(datum, *column.first)) {
                // Compared exactly: texts alike but for case are different values.
                column.shared = dialect.LiteralText(datum).GetView() == column.literal.GetView();
            }
        }
    }
    const size_t sharedCount = static_cast<size_t>(
        std::count_if(columns.begin(), columns.end(), [](const Column& c) { return c.shared; }));
    const bool sharing =
        dialect.SharesGroupValues() && count > 1 && sharedCount > 0 && sharedCount < columns.size();
    // The value groups as FormatInsert's values: the first group's opening and the last
    // group's closing bracket are its own. Shared values stay out of them; a value the same
    // as the first row's takes its literal.
    String values;
    values.SetGrowBy(4096);
    for (int r = first; r < first + count; ++r) {
        if (r > first)
            values += u"),(";
        const Row& row = rows.GetRow(r);
        bool firstValue = true;
        for (const Column& column : columns) {
            if (sharing && column.shared)
                continue;
            if (!firstValue)
                values += u',';
            firstValue = false;
            const VSQLDatum& datum = row.GetFieldAt(column.field);
            if (r == first || column.shared || SameLiteral(datum, *column.first))
                values += column.literal;
            else
                dialect.AppendLiteral(values, datum);
        }
    }
    const String& columnList = withKeys ? table.GetSelectList() : table.GetInsertColumnList();
    String text;
    if (sharing) {
        // The shared values in place, the others as the VALUES list names its columns.
        String select;
        int listed = 0;
        for (const Column& column : columns) {
            if (!select.IsEmpty())
                select += u',';
            if (column.shared)
                select += column.literal;
            else
                select += dialect.GroupValueColumn(column.type, ++listed);
        }
        text.Printf(u"INSERT INTO %s (%s) SELECT %s FROM (VALUES (%s)) AS v",
                    table.GetDatabaseName(), columnList, select, values);
    } else {
        source.FormatInsert(text, table.GetDatabaseName(), columnList, values);
    }
    VDataSource::Stmt& statement = *m_statement;
    statement.Execute(text);
    const int inserted = statement.GetRowCount();
    if (inserted != count)
        throw VSQLSoftException(
            SQL_ERROR_INSERT_FAILED,
            (String(u"VSQLDatabase::Insert: the row was not inserted ") + statement.GetMessage())
                .GetText());
    statement.CloseResults();
    return true;
}

void VSQLDatabaseProxy::ReadGeneratedKey(VSQLDatum& key, const String& column, const String& table,
                                         bool returning) {
    VDataSource::Stmt& statement = *m_statement;
    if (returning) {
        // The insert's own result row holds the key.
        if (!statement.Fetch())
            throw VSQLSoftException(SQL_ERROR_INSERT_FAILED,
                                    (String(u"VSQLDatabase::Insert: the row was not inserted ") +
                                     statement.GetMessage())
                                        .GetText());
    } else {
        statement.CloseResults();
        statement.Execute(GetDialect().KeyReadBackText(column, table));
        if (!statement.Fetch())
            throw VSQLHardException(SQL_ERROR_KEY_READBACK,
                                    u"VSQLDatabaseProxy::Insert: cannot reload sequence");
    }
    uint32_t value = 0;
    int64_t length = 0;
    statement.GetData(1, TYPE_SEQUENCE, &value, sizeof value, &length);
    if (length < 0)
        throw VSQLHardException(SQL_ERROR_KEY_READBACK,
                                u"VSQLDatabaseProxy::Insert: cannot reload sequence");
    statement.CloseCursor();
    if (returning)
        statement.CloseResults();
    else
        statement.Cancel();
    key.SetValue(value);
}

void VSQLDatabaseProxy::UpdateRow(RowSet& rows, Row& row) {
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    const VSQLTable& table = *rows.GetTable();
    VDataSource& source = Source();
    const VSQLDialect& dialect = source.GetDialect();
    VDataSource::Stmt& statement = *m_statement;
    CheckTextLengths(table, definition, row, false);

    const bool bind = BindsUpdates(source);
    BoundValues values;
    String assignments;
    assignments.SetGrowBy(256);
    std::vector<LargeObject> objects;
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        if (definition.IsPrimary(f))
            continue;
        const VSQLDatum& datum = row.GetFieldAt(f);
        if (!assignments.IsEmpty())
            assignments += u',';
        const String column = definition.ColumnName(f);
        assignments += column;
        assignments += u'=';
        if ((table.GetFieldType(f) & SQL_TYPE_MASK) == TYPE_TEXT &&
            source.NeedsLob(datum.GetLength())) {
            assignments += u"' '";
            objects.push_back({column, &datum});
        } else if (bind) {
            assignments += u'?';
            values.Add(datum);
        } else {
            assignments += dialect.LiteralText(datum);
        }
    }
    // A row made of its key alone has nothing to write ("SET" with no assignment is not SQL).
    if (assignments.IsEmpty())
        return;

    const String& tableName = table.GetDatabaseName();
    String text;
    // A text key is written out, as the dialect compares texts.
    String where = bind ? BoundPrimaryWhere(row, values) : String();
    if (where.IsEmpty())
        where = dialect.PrimaryWhere(row);
    source.FormatUpdate(text, tableName, assignments, where);
    if (bind)
        statement.ExecuteWithValues(text, values);
    else
        statement.Execute(text);
    if (statement.GetRowCount() != 1)
        throw VSQLSoftException(SQL_ERROR_UPDATE_NO_ROW,
                                u"VSQLDatabase::Update: row does not exist");
    statement.CloseResults();
    if (!objects.empty())
        WriteLargeObjects(source, statement, tableName, row, definition, nullptr, objects);
}

void VSQLDatabaseProxy::DeleteRow(RowSet& rows, Row& row) {
    ProxyDependentTarget target(*this);
    rows.GetDependents().CheckRow(target, row.GetFields(), row.GetFieldCount());

    VDataSource& source = Source();
    String text;
    source.FormatDelete(text, rows.GetTable()->GetDatabaseName(),
                        source.GetDialect().PrimaryWhere(row));
    ExecuteMapped(text);
    if (m_statement->GetRowCount() > 1)
        throw VSQLSoftException(SQL_ERROR_DELETE_MANY,
                                u"VSQLDatabase::Delete: attempt to delete more than one row");
    m_statement->CloseResults();
}

int VSQLDatabaseProxy::RunUpdate(RowSet& rows, const String& assignments,
                                 const VSQLQuery& condition) {
    if (assignments.IsEmpty())
        return 0;
    String text;
    Source().FormatUpdate(
        text, rows.GetTable()->GetDatabaseName(), assignments,
        GetDialect().WhereText(GetCatalog(), condition, *rows.GetFullDefinition()));
    m_statement->Execute(text);
    const int changed = m_statement->GetRowCount();
    m_statement->CloseResults();
    return changed;
}

int VSQLDatabaseProxy::UpdateWhere(Row& row, const VSQLQuery& condition) {
    RowSet& rows = const_cast<RowSet&>(row.GetRowSet());
    const int kind = rows.GetTableKind();
    if (kind == SQL_KIND_PROCVIEW)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                u"VSQLDatabaseProxy::UpdateWhere: PROC_VIEW: not allowed");
    if (kind == SQL_KIND_CONCEPT)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                u"VSQLDatabaseProxy::UpdateWhere: CONCEPT: not allowed");
    if (kind == SQL_KIND_JOIN)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                u"VSQLDatabaseProxy::UpdateWhere: JOIN: not allowed");
    if (!OwnsRowSet(rows))
        throw VSQLHardException(SQL_ERROR_OTHER_ROWSET,
                                u"VSQLDatabaseProxy::UpdateWhere: Alien rowset");

    CheckTextLengths(*rows.GetTable(), *rows.GetRowDefinition(), row, false);
    VSQLTransaction transaction(this);
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    VDataSource& source = Source();
    const VSQLDialect& dialect = source.GetDialect();
    const bool bind = BindsUpdates(source);
    BoundValues values;
    String assignments;
    assignments.SetGrowBy(256);
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        if (definition.IsPrimary(f))
            continue;
        const VSQLDatum& datum = row.GetFieldAt(f);
        if ((definition.GetFieldType(f) & SQL_TYPE_MASK) == TYPE_TEXT &&
            source.NeedsLob(datum.GetLength()))
            throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                    u"VSQLDatabaseProxy::UpdateWhere: You cannot do a large object "
                                    u"update through UpdateWhere, use Update instead");
        if (!assignments.IsEmpty())
            assignments += u',';
        assignments += definition.ColumnName(f);
        assignments += u'=';
        if (bind) {
            assignments += u'?';
            values.Add(datum);
        } else {
            assignments += dialect.LiteralText(datum);
        }
    }
    const int changed = bind ? RunBoundUpdate(source, GetCatalog(), *m_statement, rows, assignments,
                                              condition, values)
                             : RunUpdate(rows, assignments, condition);
    transaction.Commit();
    return changed;
}

int VSQLDatabaseProxy::AddToWhere(Row& row, const VSQLQuery& condition) {
    RowSet& rows = const_cast<RowSet&>(row.GetRowSet());
    if (rows.GetTableKind() != SQL_KIND_TABLE)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                u"VSQLDatabaseProxy::AddToWhere: only a table can be added to");
    if (!OwnsRowSet(rows))
        throw VSQLHardException(SQL_ERROR_OTHER_ROWSET,
                                u"VSQLDatabaseProxy::AddToWhere: Alien rowset");

    VSQLTransaction transaction(this);
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    VDataSource& source = Source();
    const VSQLDialect& dialect = source.GetDialect();
    // On PostgreSQL an add goes as text, with the statement the server keeps for it: the driver
    // sends the transaction's start with a text, but on its own before a prepared statement,
    // and the statement savepoint goes along with a text too.
    const bool bind = BindsUpdates(source);
    const bool kept = source.GetDBMS() == DBMS_POSTGRESQL;
    BoundValues values;
    String assignments;
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        if (definition.IsPrimary(f))
            continue;
        const int type = definition.GetFieldType(f) & SQL_TYPE_MASK;
        if (type != TYPE_NUMERIC && type != TYPE_MONEY && type != TYPE_INT && type != TYPE_REAL)
            throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                    u"VSQLDatabaseProxy::AddToWhere: not a numeric column");
        // The amount is the datum's own literal, never text from outside.
        const String column = definition.ColumnName(f);
        if (!assignments.IsEmpty())
            assignments += u',';
        assignments += column;
        assignments += u"=COALESCE(";
        assignments += column;
        assignments += u",0)+(";
        if (bind) {
            assignments += u'?';
            values.Add(row.GetFieldAt(f));
        } else {
            assignments += dialect.LiteralText(row.GetFieldAt(f));
        }
        assignments += u')';
    }
    const int changed = bind ? RunBoundUpdate(source, GetCatalog(), *m_statement, rows, assignments,
                                              condition, values, kept)
                             : RunUpdate(rows, assignments, condition);
    transaction.Commit();
    return changed;
}

void VSQLDatabaseProxy::DeletePaged(const VSQLTable& table, const VSQLQuery* condition) {
    VSQLTransaction transaction(this);
    VSQLRowSet rows(this, &table);
    Select(rows, condition, nullptr, 0, PAGE);
    while (rows.GetRowCount() > 0) {
        Delete(rows);
        SelectNext(rows, rows, PAGE);
    }
    transaction.Commit();
}

void VSQLDatabaseProxy::DeleteAll(const char16_t* table) {
    DeleteAll(FindTable(table));
}

void VSQLDatabaseProxy::DeleteAll(int catalogueIndex) {
    DeleteAll(*GetTable(catalogueIndex));
}

void VSQLDatabaseProxy::DeleteAll(const VSQLTable& table) {
    if (table.GetDependents().GetCount() > 0) {
        DeletePaged(table, nullptr);
        return;
    }
    VSQLTransaction transaction(this);
    String text;
    Source().FormatDelete(text, table.GetDatabaseName(), String(u"1=1"));
    ExecuteMapped(text);
    m_statement->CloseResults();
    transaction.Commit();
}

void VSQLDatabaseProxy::DeleteWhere(const char16_t* table, const VSQLQuery& condition) {
    DeleteWhere(FindTable(table), condition);
}

void VSQLDatabaseProxy::DeleteWhere(int catalogueIndex, const VSQLQuery& condition) {
    DeleteWhere(*GetTable(catalogueIndex), condition);
}

void VSQLDatabaseProxy::DeleteWhere(const VSQLTable& table, const VSQLQuery& condition) {
    if (table.GetKind() == SQL_KIND_CONCEPT) {
        VSQLTransaction transaction(this);
        VSQLRowSet rows(this, &table);
        Select(rows, &condition, nullptr, 0, -1);
        Delete(rows);
        transaction.Commit();
        return;
    }
    if (table.GetDependents().GetCount() > 0) {
        DeletePaged(table, &condition);
        return;
    }
    VSQLTransaction transaction(this);
    String text;
    Source().FormatDelete(text, table.GetDatabaseName(),
                          GetDialect().WhereText(GetCatalog(), condition, table));
    ExecuteMapped(text);
    m_statement->CloseResults();
    transaction.Commit();
}

namespace {

// Writes the key or the value of the i-th row into a keyed statement's text: its literal, or a
// "?" marker with its datum bound.
using KeyedPart = std::function<void(String& out, size_t i)>;

// The expression a column of a keyed statement takes: the value of row i for the row with the
// key of row i, the column itself for any row not listed. Rows that give one value (`values`,
// each row's literal, compared exactly, as texts that differ only in case are different
// values) share it: all of them plainly, when every row of the statement is listed; else in
// one branch over their keys, where that is the shorter text.
String KeyedValues(const String& column, const String& keyColumn,
                   std::span<const std::u16string_view> values, bool everyRow, const KeyedPart& key,
                   const KeyedPart& value) {
    // The distinct values in the order they come, each with its rows.
    std::vector<std::pair<std::u16string_view, std::vector<size_t>>> groups;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::u16string_view literal = values[i];
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == literal; });
        if (group == groups.end())
            groups.push_back({literal, {i}});
        else
            group->second.push_back(i);
    }
    String out;
    out.SetGrowBy(1024);
    if (groups.size() == 1 && everyRow) {
        value(out, 0);
        return out;
    }
    out += u"CASE";
    if (groups.size() * 2 > values.size()) {
        out += u' ';
        out += keyColumn;
        for (size_t i = 0; i < values.size(); ++i) {
            out += u" WHEN ";
            key(out, i);
            out += u" THEN ";
            value(out, i);
        }
    } else {
        for (const auto& [literal, members] : groups) {
            out += u" WHEN ";
            out += keyColumn;
            out += u" IN (";
            for (size_t m = 0; m < members.size(); ++m) {
                if (m > 0)
                    out += u',';
                key(out, members[m]);
            }
            out += u") THEN ";
            value(out, members.front());
        }
    }
    // The ELSE also gives the column's type to products that type the branches' literals or
    // markers from it.
    out += u" ELSE ";
    out += column;
    out += u" END";
    return out;
}

// The rows with a key that `keep` keeps, in key order; rows of one key in the order they come.
template <typename Keep>
std::vector<Row*> RowsInKeyOrder(RowSet& rows, int key, Keep keep) {
    std::vector<Row*> ordered;
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        Row& row = rows.GetRow(r);
        if (!row.GetFieldAt(key).IsNull() && keep(row))
            ordered.push_back(&row);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [key](const Row* a, const Row* b) {
        return a->GetFieldAt(key).Value() < b->GetFieldAt(key).Value();
    });
    return ordered;
}

} // namespace

int VSQLDatabaseProxy::AddToEach(RowSet& rows) {
    if (rows.GetTableKind() != SQL_KIND_TABLE)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                u"VSQLDatabaseProxy::AddToEach: only a table can be added to");
    if (!OwnsRowSet(rows))
        throw VSQLHardException(SQL_ERROR_OTHER_ROWSET,
                                u"VSQLDatabaseProxy::AddToEach: Alien rowset");
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    const int key = SingleKeyColumn(definition, u"VSQLDatabaseProxy::AddToEach");
    std::vector<int> columns;
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        if (f == key)
            continue;
        const int type = definition.GetFieldType(f) & SQL_TYPE_MASK;
        if (type != TYPE_NUMERIC && type != TYPE_MONEY && type != TYPE_INT && type != TYPE_REAL)
            throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                    u"VSQLDatabaseProxy::AddToEach: not a numeric column");
        columns.push_back(f);
    }
    // A row without any value is left out.
    const std::vector<Row*> ordered = RowsInKeyOrder(rows, key, [&](const Row& row) {
        return std::any_of(columns.begin(), columns.end(),
                           [&](int f) { return !row.GetFieldAt(f).IsNull(); });
    });
    if (ordered.empty())
        return 0;

    VSQLTransaction transaction(this);
    VDataSource& source = Source();
    const VSQLDialect& dialect = source.GetDialect();
    const String& table = rows.GetTable()->GetDatabaseName();
    const String keyColumn = definition.ColumnName(key);
    int changed = 0;
    String keys;
    keys.SetGrowBy(256);
    for (const Row* row : ordered) {
        if (!keys.IsEmpty())
            keys += u',';
        keys += dialect.LiteralText(row->GetFieldAt(key));
    }
    const String where =
        ordered.size() > 1 ? dialect.KeyOrderUpdateWhere(table, keyColumn, keys) : String();
    if (where.IsEmpty()) {
        // A statement a row, in key order, adding the columns the row has a value for.
        for (const Row* row : ordered) {
            VSQLFieldList fields;
            fields.AddField(definition.FieldName(key));
            for (int f : columns)
                if (!row->GetFieldAt(f).IsNull())
                    fields.AddField(definition.FieldName(f));
            VSQLRowSet one(this, rows.GetTable(), fields);
            Row& amounts = *one.AddRow();
            for (int f : columns)
                if (!row->GetFieldAt(f).IsNull())
                    amounts.GetField(definition.FieldName(f).GetText()).Assign(row->GetFieldAt(f));
            changed +=
                AddToWhere(amounts, WhereEqual(definition.FieldName(key), row->GetFieldAt(key)));
        }
    } else {
        // Per column, the amounts over the keys, which leave the column of a row without a value
        // as it is. The amounts are the datums' own literals, never text from outside; where
        // updates go with their values bound, each key and amount is a marker instead, and the
        // statement, whose text then differs only with the grouping of its amounts, is kept.
        const bool bind = BindsUpdates(source);
        BoundValues values;
        std::vector<String> keyLiterals;
        keyLiterals.reserve(ordered.size());
        for (const Row* row : ordered)
            keyLiterals.push_back(dialect.LiteralText(row->GetFieldAt(key)));
        String assignments;
        assignments.SetGrowBy(256);
        for (int f : columns) {
            const String column = definition.ColumnName(f);
            std::vector<size_t> added; // the rows with an amount for the column
            std::vector<String> amounts;
            for (size_t r = 0; r < ordered.size(); ++r) {
                const VSQLDatum& amount = ordered[r]->GetFieldAt(f);
                if (amount.IsNull())
                    continue;
                added.push_back(r);
                amounts.push_back(dialect.LiteralText(amount));
            }
            if (added.empty())
                continue;
            if (!assignments.IsEmpty())
                assignments += u',';
            assignments += column;
            assignments += u'=';
            std::vector<std::u16string_view> views;
            for (const String& amount : amounts)
                views.push_back(amount.GetView());
            const KeyedPart keyOf = [&](String& out, size_t i) {
                if (!bind) {
                    out += keyLiterals[added[i]];
                    return;
                }
                out += u'?';
                values.Add(ordered[added[i]]->GetFieldAt(key));
            };
            const KeyedPart sumOf = [&](String& out, size_t i) {
                out += u"COALESCE(";
                out += column;
                out += u",0)+(";
                if (bind) {
                    out += u'?';
                    values.Add(ordered[added[i]]->GetFieldAt(f));
                } else {
                    out += amounts[i];
                }
                out += u')';
            };
            assignments +=
                KeyedValues(column, keyColumn, views, added.size() == ordered.size(), keyOf, sumOf);
        }
        String text;
        if (bind) {
            String markers;
            for (const Row* row : ordered) {
                markers += markers.IsEmpty() ? u"?" : u",?";
                values.Add(row->GetFieldAt(key));
            }
            source.FormatUpdate(text, table, assignments,
                                dialect.KeyOrderUpdateWhere(table, keyColumn, markers));
            m_statement->ExecuteKept(text, values);
        } else {
            source.FormatUpdate(text, table, assignments, where);
            m_statement->Execute(text);
        }
        changed = m_statement->GetRowCount();
        m_statement->CloseResults();
    }
    transaction.Commit();
    return changed;
}

int VSQLDatabaseProxy::UpdateEach(RowSet& rows) {
    if (rows.GetTableKind() != SQL_KIND_TABLE)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                u"VSQLDatabaseProxy::UpdateEach: only a table can be updated");
    if (!OwnsRowSet(rows))
        throw VSQLHardException(SQL_ERROR_OTHER_ROWSET,
                                u"VSQLDatabaseProxy::UpdateEach: Alien rowset");
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    const VSQLTable& table = *rows.GetTable();
    const int key = SingleKeyColumn(definition, u"VSQLDatabaseProxy::UpdateEach");
    std::vector<int> columns;
    for (int f = 0; f < definition.GetFieldCount(); ++f)
        if (f != key)
            columns.push_back(f);
    const std::vector<Row*> ordered = RowsInKeyOrder(rows, key, [](const Row&) { return true; });

    VSQLTransaction transaction(this);
    VDataSource& source = Source();
    const VSQLDialect& dialect = source.GetDialect();
    const String& tableName = table.GetDatabaseName();
    const String keyColumn = definition.ColumnName(key);
    const size_t limit = static_cast<size_t>(std::max(1, dialect.GetInsertRowsLimit()));
    int changed = 0;
    for (size_t first = 0; first < ordered.size(); first += limit) {
        const std::span<Row* const> group(ordered.data() + first,
                                          std::min(limit, ordered.size() - first));
        // A row posted twice keeps its last values, as when each is written in turn.
        bool together = group.size() > 1;
        for (size_t i = 1; together && i < group.size(); ++i)
            together = group[i - 1]->GetFieldAt(key).Value() != group[i]->GetFieldAt(key).Value();
        std::vector<String> keyLiterals;
        keyLiterals.reserve(group.size());
        String keys;
        keys.SetGrowBy(256);
        for (const Row* row : group) {
            CheckTextLengths(table, definition, *row, false);
            for (int f : columns)
                if ((definition.GetFieldType(f) & SQL_TYPE_MASK) == TYPE_TEXT &&
                    source.NeedsLob(row->GetFieldAt(f).GetLength()))
                    together = false;
            keyLiterals.push_back(dialect.LiteralText(row->GetFieldAt(key)));
            if (!keys.IsEmpty())
                keys += u',';
            keys += keyLiterals.back();
        }
        const String where =
            together ? dialect.KeyOrderUpdateWhere(tableName, keyColumn, keys) : String();
        if (where.IsEmpty()) {
            for (Row* row : group)
                changed +=
                    UpdateWhere(*row, WhereEqual(definition.FieldName(key), row->GetFieldAt(key)));
            continue;
        }
        // Texts go in as the dialect's quoted literals, as UpdateWhere writes them on products
        // that take no bound values; where updates go with their values bound, each key and
        // value is a marker instead, and the statement, whose text then differs only with the
        // grouping of its values, is kept.
        // A row's value like the row's before it takes that one's literal.
        const bool bind = BindsUpdates(source);
        BoundValues values;
        std::vector<String> made;
        made.reserve(group.size()); // never moved: the views point into them
        std::vector<std::u16string_view> literals(group.size());
        String assignments;
        assignments.SetGrowBy(4096);
        for (int f : columns) {
            made.clear();
            for (size_t r = 0; r < group.size(); ++r) {
                const VSQLDatum& datum = group[r]->GetFieldAt(f);
                if (r > 0 && SameLiteral(datum, group[r - 1]->GetFieldAt(f))) {
                    literals[r] = literals[r - 1];
                    continue;
                }
                made.push_back(dialect.LiteralText(datum));
                literals[r] = made.back().GetView();
            }
            const String column = definition.ColumnName(f);
            if (!assignments.IsEmpty())
                assignments += u',';
            assignments += column;
            assignments += u'=';
            const KeyedPart keyOf = [&](String& out, size_t i) {
                if (!bind) {
                    out += keyLiterals[i];
                    return;
                }
                out += u'?';
                values.Add(group[i]->GetFieldAt(key));
            };
            const KeyedPart valueOf = [&](String& out, size_t i) {
                if (!bind) {
                    out += literals[i];
                    return;
                }
                out += u'?';
                values.Add(group[i]->GetFieldAt(f));
            };
            assignments += KeyedValues(column, keyColumn, literals, true, keyOf, valueOf);
        }
        String text;
        if (bind) {
            String markers;
            for (const Row* row : group) {
                markers += markers.IsEmpty() ? u"?" : u",?";
                values.Add(row->GetFieldAt(key));
            }
            source.FormatUpdate(text, tableName, assignments,
                                dialect.KeyOrderUpdateWhere(tableName, keyColumn, markers));
            m_statement->ExecuteKept(text, values);
        } else {
            source.FormatUpdate(text, tableName, assignments, where);
            m_statement->Execute(text);
        }
        changed += m_statement->GetRowCount();
        m_statement->CloseResults();
    }
    transaction.Commit();
    return changed;
}
