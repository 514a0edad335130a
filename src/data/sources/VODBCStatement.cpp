// VODBCDataSource::Stmt: one statement of the ODBC data source over a pooled connection.
#include "data/sources/VODBCDataSource.h"

#include "base/Exception.h"
#include "base/TextUtil.h"
#include "base/VLogger.h"
#include "base/VThread.h"
#include "data/VSQLDatum.h"
#include "data/sources/VDSException.h"
#include "data/sources/VStatementLog.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using namespace ODBC;
using namespace Vantrel::Database;
using Vantrel::String;

namespace {

// The text with the first `count` "?" markers outside quotes replaced, each by the text
// `replacement(out, index)` appends for its index.
template <class Replacement>
String ReplaceMarkers(const String& text, unsigned int count, Replacement replacement) {
    String out;
    out.SetGrowBy(256);
    const char16_t* chars = text.GetText();
    const unsigned int length = text.GetLength();
    unsigned int next = 0;
    char16_t quote = 0;
    unsigned int run = 0; // the start of the text not yet copied
    for (unsigned int i = 0; i < length && next < count; ++i) {
        const char16_t c = chars[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out.Append(chars + run, i - run);
            replacement(out, next++);
            run = i + 1;
        }
    }
    out.Append(chars + run, length - run);
    return out;
}

// The text with each "?" marker outside quotes replaced by the literal of its value: the form
// the statement log keeps for a deadlock replay, which runs texts alone.
String WithValuesWritten(const VSQLDialect& dialect, const String& text,
                         const VPointerArray& values) {
    if (values.GetCount() == 0)
        return text;
    return ReplaceMarkers(text, values.GetCount(), [&](String& out, unsigned int i) {
        dialect.AppendLiteral(out, *static_cast<const VSQLDatum*>(values.GetAt(i)));
    });
}

// The text with each "?" marker outside quotes numbered as PostgreSQL numbers the parameters
// of a statement it prepares: $1, $2, ...
String NumberedMarkers(const String& text, unsigned int count) {
    return ReplaceMarkers(text, count, [](String& out, unsigned int i) {
        out += u'$';
        out += Vantrel::DecimalText(i + 1);
    });
}

// "(v1,v2,...)", the literals of the values of an EXECUTE; nothing without values.
void AppendArguments(String& text, const VSQLDialect& dialect, const VPointerArray& values) {
    if (values.GetCount() == 0)
        return;
    text += u'(';
    for (unsigned int i = 0; i < values.GetCount(); ++i) {
        if (i != 0)
            text += u',';
        dialect.AppendLiteral(text, *static_cast<const VSQLDatum*>(values.GetAt(i)));
    }
    text += u')';
}

// The name of a kept text the server could not prepare.
constexpr const char16_t* kNotPrepared = u"-";

} // namespace

// --- Statement ---

VODBCDataSource::Stmt::Stmt(VODBCDataSource& source) : m_source(source) {
    m_source.m_pool.AddStatement(this);
}

VODBCDataSource::Stmt::~Stmt() {
    if (m_entry) {
        auto* entry = static_cast<VODBCEnvironment*>(m_entry);
        m_entry = nullptr;
        entry->ClearLog();
        try {
            m_source.EndTran(*entry, SQL_ROLLBACK, true);
        } catch (...) {
        }
        // The owner should have released it; a rolled-back connection is safe to lend again,
        // and keeping it would shrink the pool for good. A broken one is made anew first.
        if (entry->connection.statement && !entry->connection.broken.is)
            m_source.m_api.SQLFreeStmt(entry->connection.statement->current, SQL_CLOSE);
        m_source.m_pool.Release(entry);
    }
    m_source.m_pool.RemoveStatement(this);
}

VODBCEnvironment& VODBCDataSource::Stmt::Take() {
    if (!m_entry)
        m_entry = m_source.m_pool.Acquire();
    auto& entry = static_cast<VODBCEnvironment&>(*m_entry);
    // Nothing more of the work runs on a broken connection (see VODBCConnection::Broken).
    if (entry.connection.broken.is)
        ThrowBroken(entry);
    // A connection from the pool keeps the mode of its last borrower.
    KeepCommitMode(entry);
    return entry;
}

bool VODBCDataSource::Stmt::IsBroken() const {
    return m_entry && static_cast<VODBCEnvironment*>(m_entry)->connection.broken.is;
}

void VODBCDataSource::Stmt::KeepCommitMode(VODBCEnvironment& entry) {
    if (entry.connection.broken.is)
        return;
    if (entry.connection.rollback.own && entry.connection.autocommit == m_work)
        m_source.UseCommitMode(entry, m_work);
}

void VODBCDataSource::Stmt::BeginWork() {
    m_work = true;
    if (m_entry)
        KeepCommitMode(Held());
}

void VODBCDataSource::Stmt::EndWork() {
    m_work = false;
    if (m_entry)
        KeepCommitMode(Held());
}

VODBCEnvironment& VODBCDataSource::Stmt::Held() {
    if (!m_entry)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return static_cast<VODBCEnvironment&>(*m_entry);
}

void VODBCDataSource::Stmt::Execute(const String& text) {
    m_source.Execute(Take(), text);
}

void VODBCDataSource::Stmt::ExecuteProcView(const String& viewName, const char16_t*,
                                            const VPointerArray& values) {
    VODBCEnvironment& entry = Take();
    String list;
    for (unsigned int i = 0; i < values.GetCount(); ++i) {
        if (i)
            list += u',';
        list += m_source.m_dialect.LiteralText(*static_cast<const VSQLDatum*>(values.GetAt(i)));
    }
    String text;
    switch (entry.connection.dbms) {
    case DBMS_POSTGRESQL:
        // A procedure view is a set-returning function there.
        text.Printf(u"SELECT * FROM %s(%s)", viewName, list);
        break;
    case DBMS_SQLITE:
        // SQLite has neither procedures nor parameterised views.
        if (values.GetCount() != 0)
            throw VDSHardException(DS_CAPABILITY, u"ODBC Driver does not support procedures", u"");
        text.Printf(u"SELECT * FROM %s", viewName);
        break;
    default:
        if (values.GetCount() == 0)
            text.Printf(u"{CALL %s}", viewName);
        else
            text.Printf(u"{CALL %s (%s)}", viewName, list);
    }
    m_source.Execute(entry, text);
}

void VODBCDataSource::Stmt::ExecuteWithValues(const String& text, const VPointerArray& values) {
    VODBCEnvironment& entry = Take();
    const int dbms = entry.connection.dbms;
    const bool narrow = dbms == DBMS_SQLITE; // no wide text in that driver
    // On SQLite and PostgreSQL a text with bound values is prepared once per connection and run
    // again on its handle: parsing it anew costs more than running it.
    const bool kept = narrow || dbms == DBMS_POSTGRESQL;
    // A savepoint move that is due (a write ran since the last one) would take a round trip of
    // its own before a prepared run: the text runs directly instead, with its values written
    // in, and carries the move with it.
    // A write that recurs runs by the name the server prepared it under, in such a text.
    if (kept && !narrow && m_source.UndoesFailedStatements(entry) &&
        entry.connection.rollback.unsaved) {
        if (VStatementLog::StartsWithSelect(text.GetView()))
            m_source.Execute(entry, WithValuesWritten(m_source.m_dialect, text, values));
        else
            ExecuteKept(text, values);
        return;
    }
    // Every value in a buffer of its own that lives until the statement has run.
    struct Bound {
        int64_t integer = 0;
        double real = 0;
        Vantrel::NarrowString bytes;
        String wide;
        SQLLEN length = 0;
        SQLSMALLINT cType = 0;
        SQLSMALLINT sqlType = 0;
        SQLPOINTER data = nullptr;
        SQLLEN size = 0;
    };
    std::vector<Bound> bound(values.GetCount());
    for (unsigned int i = 0; i < values.GetCount(); ++i) {
        const VSQLDatum& datum = *static_cast<const VSQLDatum*>(values.GetAt(i));
        Bound& b = bound[i];
        const int type = datum.IsNull() ? TYPE_UNKNOWN : datum.GetType();
        // PostgreSQL reads a number with a fraction from its text as the column's type, as it
        // reads the literal; a double would compare and store as a double.
        const bool numberAsText = !narrow && (type == TYPE_NUMERIC || type == TYPE_MONEY);
        switch (numberAsText ? TYPE_UNKNOWN : type) {
        case TYPE_SEQUENCE:
        case TYPE_REFERENCE:
        case TYPE_ENUM:
        case TYPE_ELAPSEDTIME:
            b.integer = datum.Value();
            b.cType = SQL_C_SBIGINT, b.sqlType = SQL_BIGINT, b.data = &b.integer;
            break;
        case TYPE_INT:
        case TYPE_BIT:
            b.integer = datum.GetType() == TYPE_INT ? datum.ValueInt() : datum.ValueBit();
            b.cType = SQL_C_SBIGINT, b.sqlType = SQL_BIGINT, b.data = &b.integer;
            break;
        case TYPE_REAL:
        case TYPE_NUMERIC:
        case TYPE_MONEY:
            b.real =
                datum.GetType() == TYPE_REAL ? datum.ValueReal() : datum.ValueNumeric().Value();
            b.cType = SQL_C_DOUBLE, b.sqlType = SQL_DOUBLE, b.data = &b.real;
            break;
        default: {
            // Texts as they are; numbers, dates and times in the text form of the product's
            // literals, without their delimiters; null with no data.
            String textValue;
            if (!datum.IsNull()) {
                const int datumType = datum.GetType() & SQL_TYPE_MASK;
                if (datumType == TYPE_CHAR || datumType == TYPE_VARCHAR || datumType == TYPE_TEXT) {
                    datum.ValueString(textValue);
                } else {
                    textValue = m_source.m_dialect.LiteralText(datum);
                    if (!numberAsText && textValue.GetLength() >= 2)
                        textValue = textValue.Mid(1, textValue.GetLength() - 2);
                }
            }
            if (narrow) {
                b.bytes = Vantrel::WideToAnsi(textValue);
                b.cType = SQL_C_CHAR, b.sqlType = SQL_VARCHAR;
                b.data = const_cast<char*>(b.bytes.GetText());
                b.length = static_cast<SQLLEN>(b.bytes.GetLength());
            } else {
                b.wide = std::move(textValue);
                b.cType = SQL_C_WCHAR, b.sqlType = SQL_WVARCHAR;
                b.data = const_cast<char16_t*>(b.wide.GetText());
                b.length = static_cast<SQLLEN>(b.wide.GetLength() * sizeof(char16_t));
            }
            b.size = b.length > 0 ? b.length : 1;
            break;
        }
        }
        if (datum.IsNull())
            b.length = SQL_NULL_DATA;
    }
    SQLHSTMT handle;
    if (kept) {
        std::u16string& key = entry.connection.statement->preparedKey;
        key.assign(text.GetView());
        key += u'\0';
        for (const Bound& b : bound)
            key += static_cast<char16_t>(b.sqlType);
        handle = m_source.TakePrepared(entry, key, text);
    } else {
        m_source.MakeCurrent(entry, entry.connection.statement->handle);
        handle = entry.connection.statement->handle;
    }
    // A kept text's parameters are bound again before its next run, which alone reads them.
    auto unbind = [&] {
        if (!kept)
            m_source.m_api.SQLFreeStmt(handle, SQL_RESET_PARAMS);
    };
    try {
        for (unsigned int i = 0; i < bound.size(); ++i) {
            Bound& b = bound[i];
            m_source.CheckStatement(m_source.m_api.SQLBindParameter(
                                        handle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                        b.cType, b.sqlType, static_cast<SQLULEN>(b.size), 0, b.data,
                                        b.size, &b.length),
                                    entry);
        }
        // The log keeps the text with its values written in: a replay runs texts alone.
        const String logged = WithValuesWritten(m_source.m_dialect, text, values);
        if (kept)
            m_source.ExecutePrepared(entry, handle, logged);
        else
            m_source.Execute(entry, text, &logged);
    } catch (...) {
        unbind();
        throw;
    }
    unbind();
}

bool VODBCDataSource::Stmt::RunsSelectsTogether() {
    return m_source.GetDBMS() == DBMS_POSTGRESQL;
}

void VODBCDataSource::Stmt::ExecuteSelectsTogether(std::span<const SelectText> selects) {
    VODBCEnvironment& entry = Take();
    if (entry.connection.dbms != DBMS_POSTGRESQL) {
        VDataSource::Stmt::ExecuteSelectsTogether(selects); // refused
        return;
    }
    // The driver sends a text of several statements as one query, whose results come back
    // together. Each select runs as a statement the server prepared, by its name, with its
    // values written in: the server plans it once a session, and the driver, which reads a
    // text of several statements character by character, reads a short one. The selects run
    // for the first time are prepared before, outside the statement log: the server keeps a
    // prepared statement for the session whatever becomes of the transaction, so a replay
    // after a deadlock finds it.
    VODBCStatementHandle& handle = *entry.connection.statement;
    String prepares;
    String text;
    text.SetGrowBy(512);
    std::vector<std::u16string> added;
    for (const SelectText& select : selects) {
        const std::u16string_view key = select.text->GetView();
        auto known = handle.together.find(key);
        if (known == handle.together.end()) {
            // A select that holds its rows (FOR UPDATE) is named as no read is: it counts as a
            // write, so that a failed statement after it goes back to a savepoint behind it
            // rather than to the transaction's start, and a deadlock's replay takes it again.
            const bool holds = key.ends_with(u" FOR UPDATE");
            String name = (holds ? u"zq_held_" : u"zq_together_") +
                          Vantrel::DecimalText(++handle.togetherNames);
            if (!prepares.IsEmpty())
                prepares += u";\n";
            prepares += u"PREPARE " + name + u" AS " +
                        NumberedMarkers(*select.text, select.values->GetCount());
            known = handle.together.emplace(std::u16string(key), std::move(name)).first;
            added.emplace_back(key);
        }
        if (!text.IsEmpty())
            text += u";\n";
        text += u"EXECUTE ";
        text += known->second;
        AppendArguments(text, m_source.m_dialect, *select.values);
    }
    if (!prepares.IsEmpty()) {
        try {
            m_source.ExecuteOnce(entry, prepares, false, nullptr);
        } catch (...) {
            // Whether the server kept any of them or not, these names are not used again.
            for (const std::u16string& key : added)
                handle.together.erase(key);
            throw;
        }
    }
    m_source.Execute(entry, text);
}

void VODBCDataSource::Stmt::ExecuteKept(const String& text, const VPointerArray& values) {
    VODBCEnvironment& entry = Take();
    if (entry.connection.dbms != DBMS_POSTGRESQL) {
        ExecuteWithValues(text, values);
        return;
    }
    VODBCStatementHandle& handle = *entry.connection.statement;
    auto known = handle.kept.find(text.GetView());
    if (known == handle.kept.end()) {
        // Seen once: run with its values written in, as a text that does not recur would be.
        if (handle.kept.size() < VODBCStatementHandle::kKeptLimit)
            handle.kept.emplace(std::u16string(text.GetView()), VODBCStatementHandle::Kept());
        m_source.Execute(entry, WithValuesWritten(m_source.m_dialect, text, values));
        return;
    }
    if (known->second.name.IsEmpty()) {
        String name = u"zq_kept_" + Vantrel::DecimalText(++handle.keptNames);
        // Outside the statement log, as the selects read together are prepared: the server
        // keeps the statement whatever becomes of the transaction, so a replay finds it.
        try {
            m_source.ExecuteOnce(
                entry, u"PREPARE " + name + u" AS " + NumberedMarkers(text, values.GetCount()),
                false, nullptr);
            known->second.name = std::move(name);
        } catch (const VDSException& failure) {
            // A text the server cannot prepare (a value whose type nothing around it tells)
            // keeps running with its values written in; the failed PREPARE undid only itself.
            if (entry.connection.broken.is || failure.GetCode() == DS_DEADLOCK)
                throw;
            known->second.name = kNotPrepared;
        }
    }
    if (known->second.name == kNotPrepared) {
        m_source.Execute(entry, WithValuesWritten(m_source.m_dialect, text, values));
        return;
    }
    String run;
    run.SetGrowBy(256);
    run += u"EXECUTE ";
    run += known->second.name;
    AppendArguments(run, m_source.m_dialect, values);
    m_source.Execute(entry, run);
}

bool VODBCDataSource::Stmt::NextResult() {
    VODBCEnvironment& entry = Take();
    VODBCStatementHandle& statement = *entry.connection.statement;
    const SQLRETURN rc = m_source.m_api.SQLMoreResults(statement.current);
    if (rc == SQL_NO_DATA)
        return false;
    m_source.CheckStatement(rc, entry);
    // Each result has columns of its own.
    statement.columnCount = -1;
    return true;
}

int VODBCDataSource::Stmt::GetColumnCount() {
    VODBCStatementHandle& statement = *Held().connection.statement;
    if (statement.columnCount < 0) {
        SQLSMALLINT columns = 0;
        m_source.m_api.SQLNumResultCols(statement.current, &columns);
        statement.columnCount = columns;
    }
    return statement.columnCount;
}

void VODBCDataSource::Stmt::CloseResults() {
    // Nothing is open on a broken connection, which its owner cleans up after.
    if (IsBroken())
        return;
    VODBCEnvironment& entry = Take();
    m_source.CheckStatement(
        m_source.m_api.SQLFreeStmt(entry.connection.statement->current, SQL_CLOSE), entry);
}

void VODBCDataSource::Stmt::Cancel() {
    if (IsBroken())
        return;
    m_source.Cancel(Take());
}

int VODBCDataSource::Stmt::GetRowCount() {
    VODBCEnvironment& entry = Held();
    SQLLEN rows = 0;
    m_source.CheckStatement(m_source.m_api.SQLRowCount(entry.connection.statement->current, &rows),
                            entry);
    // A count the caller acts on is a read: a replay could count differently.
    entry.SetLastAnswered();
    return static_cast<int>(rows);
}

int VODBCDataSource::Stmt::Fetch() {
    VODBCEnvironment& entry = Take();
    SQLRETURN rc = m_source.m_api.SQLFetch(entry.connection.statement->current);
    // The caller reads what the last statement answered: a replay could not give it the same.
    entry.SetLastAnswered();
    m_source.CheckStatement(rc, entry);
    return rc == SQL_NO_DATA ? 0 : 1;
}

int VODBCDataSource::Stmt::CloseCursor() {
    if (IsBroken())
        return 1;
    VODBCEnvironment& entry = Take();
    m_source.m_api.SQLCloseCursor(entry.connection.statement->current);
    return 1;
}

void VODBCDataSource::Stmt::Commit() {
    if (m_entry)
        m_source.Commit(Held());
}

void VODBCDataSource::Stmt::Rollback() {
    if (!m_entry)
        return;
    VODBCEnvironment& entry = Held();
    entry.ClearLog();
    if (!entry.connection.broken.is) {
        try {
            m_source.EndTran(entry, SQL_ROLLBACK, true);
            return;
        } catch (const VDSException&) {
            // A rollback that failed broke the connection: closing it ends the work instead.
            if (!entry.connection.broken.is)
                throw;
        }
    }
    // The owner has given the work up: what it does next (the page that reports the failure)
    // runs on a new connection. One that cannot be made stays broken and refuses the next
    // statement, and the pool tries again before it lends it out.
    m_source.Renew(entry);
}

void VODBCDataSource::Stmt::CommitAndRelease() {
    if (!m_entry)
        return;
    auto* entry = static_cast<VODBCEnvironment*>(m_entry);
    m_entry = nullptr;
    if (entry->connection.broken.is) {
        // Nothing of the work was committed. Once given back the entry is another's: the
        // failure is taken first.
        const VODBCConnection::Broken broken = entry->connection.broken;
        m_source.m_pool.Release(entry);
        throw VDSHardException(broken.code, broken.message.GetText(), broken.details.GetText());
    }
    try {
        entry->ClearLog();
        // A result left open would refuse the next borrower's first statement.
        m_source.m_api.SQLFreeStmt(entry->connection.statement->current, SQL_CLOSE);
        m_source.EndTran(*entry, SQL_COMMIT, true);
    } catch (...) {
        m_source.m_pool.Release(entry);
        throw;
    }
    m_source.m_pool.Release(entry);
}

void VODBCDataSource::Stmt::Bind(int column, int type, void* buffer, int64_t bufferLength,
                                 int64_t* length) {
    VODBCEnvironment& entry = Take();
    m_source.CheckStatement(m_source.m_api.SQLBindCol(entry.connection.statement->current,
                                                      static_cast<SQLUSMALLINT>(column),
                                                      CTypeOf(type), buffer, bufferLength, length),
                            entry);
}

bool VODBCDataSource::Stmt::BindsBesideGetData() {
    return Take().connection.readsUnboundBesideBound;
}

bool VODBCDataSource::Stmt::GetsDataOfBound() {
    return Take().connection.readsBoundAgain;
}

void VODBCDataSource::Stmt::Unbind() {
    if (!m_entry)
        return;
    VODBCEnvironment& entry = Held();
    m_source.m_api.SQLFreeStmt(entry.connection.statement->current, SQL_UNBIND);
}

void VODBCDataSource::Stmt::SetScale(int column, int scale) {
    VODBCEnvironment& entry = Take();
    EntryPoints& api = m_source.m_api;
    SQLHDESC descriptor = nullptr;
    if (!Succeeded(api.SQLGetStmtAttrW(entry.connection.statement->current, SQL_ATTR_APP_ROW_DESC,
                                       &descriptor, 0, nullptr)))
        descriptor = nullptr;
    if (!descriptor)
        throw VDSHardException(DS_NUMERIC_SCALE,
                               u"VODBCDataSource::SetScale: cannot use NUMERIC (hdesc is NULL)",
                               u"");
    auto record = static_cast<SQLSMALLINT>(column);
    m_source.CheckStatement(api.SQLSetDescField(descriptor, record, SQL_DESC_TYPE,
                                                reinterpret_cast<SQLPOINTER>(SQL_NUMERIC), 0),
                            entry);
    m_source.CheckStatement(api.SQLSetDescField(descriptor, record, SQL_DESC_PRECISION,
                                                reinterpret_cast<SQLPOINTER>(28), 0),
                            entry);
    m_source.CheckStatement(
        api.SQLSetDescField(descriptor, record, SQL_DESC_SCALE,
                            reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(scale)), 0),
        entry);
}

void VODBCDataSource::Stmt::GetData(int column, int type, void* buffer, int64_t bufferLength,
                                    int64_t* length) {
    VODBCEnvironment& entry = Take();
    int16_t cType = CTypeOf(type);
    // A value's buffer starts zeroed, whatever the driver leaves of it; a text's buffer only
    // needs an empty start: its reader ends the text at the length the driver reports.
    constexpr int64_t kValueBytes = 64;
    if (buffer && bufferLength > 0)
        std::memset(buffer, 0, static_cast<size_t>(std::min(bufferLength, kValueBytes)));
    m_source.CheckStatement(m_source.m_api.SQLGetData(entry.connection.statement->current,
                                                      static_cast<SQLUSMALLINT>(column), cType,
                                                      buffer, bufferLength, length),
                            entry);
}

String VODBCDataSource::Stmt::GetMessage() {
    return Held().connection.statement->lastMessage;
}
