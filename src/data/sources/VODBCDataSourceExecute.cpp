// VODBCDataSource: running statements, the statement log that a deadlock replays, commits and the
// per-connection setup statements.
#include "data/sources/VODBCDataSource.h"

#include "base/Exception.h"
#include "base/VLogger.h"
#include "base/VThread.h"
#include "data/VSQLDatum.h"
#include "data/sources/VDSException.h"
#include "data/sources/VStatementLog.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

using namespace ODBC;
using namespace Vantrel::Database;
using Vantrel::String;

// --- Execution, the statement log and the deadlock replay ---

// The savepoint a failed statement returns to on PostgreSQL (see UndoFailedStatement).
namespace {
constexpr const char16_t* kSetSavepoint = u"SAVEPOINT zq_statement";
// One savepoint at a time: the one before is merged into the transaction.
constexpr const char16_t* kMoveSavepoint = u"RELEASE SAVEPOINT zq_statement;SAVEPOINT zq_statement";
constexpr const char16_t* kBackToSavepoint = u"ROLLBACK TO SAVEPOINT zq_statement";
} // namespace

void VODBCDataSource::ExecuteOnce(VODBCEnvironment& entry, const String& text, bool replaying,
                                  const std::string_view* utf8) {
    VODBCStatementHandle& statement = *entry.connection.statement;
    VODBCConnection::StatementRollback& rollback = entry.connection.rollback;
    // A text run directly carries the savepoint's moves with it, no round trip of their own:
    // in front, behind writes that ran since it was set; behind, when the text writes, so that
    // the statement after it (a prepared read, say) needs no move before it.
    const bool undoes = !replaying && UndoesFailedStatements(entry);
    const bool carriesSavepoint = undoes && rollback.unsaved;
    const bool savesAfter = undoes && !VStatementLog::StartsWithSelect(text.GetView());
    MakeCurrent(entry, statement.handle);
    try {
        SQLRETURN rc;
        if (entry.connection.dbms == DBMS_SQLITE) {
            // The SQLite3 driver has no wide entry points, and the driver manager narrows
            // wide text to it by cutting every character to its low byte: hand it UTF-8.
            Vantrel::NarrowString converted;
            std::string_view narrow;
            if (utf8) {
                narrow = *utf8;
            } else {
                converted = Vantrel::WideToAnsi(text);
                narrow = std::string_view(converted.GetText(), converted.GetLength());
            }
            rc = m_api.SQLExecDirect(statement.handle,
                                     reinterpret_cast<const SQLCHAR*>(narrow.data()),
                                     static_cast<SQLINTEGER>(narrow.size()));
        } else if (carriesSavepoint || savesAfter) {
            String carried;
            int skip = 0;
            if (carriesSavepoint) {
                const bool move = rollback.saved;
                carried = move ? kMoveSavepoint : kSetSavepoint;
                carried += u";";
                skip = move ? 2 : 1;
                // Set before the run: when the text fails, the savepoint stands behind the
                // last write whether or not the move ran.
                rollback.saved = true;
                rollback.unsaved = false;
            }
            carried += text;
            if (savesAfter) {
                // Runs only when the text succeeded (the server stops a query at its first
                // error), and its results follow the text's, which the caller reads. On a line
                // of its own, past a comment that ends the text.
                carried += u"\n;";
                carried += rollback.saved ? kMoveSavepoint : kSetSavepoint;
            }
            rc = m_api.SQLExecDirectW(statement.handle, carried.GetText(), SQL_NTS);
            // The text's own result follows those of the savepoint's statements in front.
            for (; skip > 0 && Succeeded(rc); --skip)
                rc = m_api.SQLMoreResults(statement.handle);
            // A write that changed no row (no data) succeeded too.
            if (savesAfter && (Succeeded(rc) || rc == SQL_NO_DATA))
                rollback.saved = true;
        } else {
            rc = m_api.SQLExecDirectW(statement.handle, text.GetText(), SQL_NTS);
        }
        if (rc == SQL_SUCCESS)
            statement.lastMessage.Clear();
        else {
            CheckStatement(rc, entry);
            statement.lastMessage = statement.message;
        }
        // A write the savepoint already stands behind leaves nothing unsaved.
        if (!savesAfter)
            AfterStatement(entry, text.GetView());
    } catch (const VDSException& failure) {
        if (failure.GetCode() == DS_DEADLOCK && !replaying)
            throw;
        if (!replaying)
            UndoFailedStatement(entry, failure.GetCode());
        ThrowWithStatement(failure, text);
    } catch (...) {
        ThrowUnhandled(text);
    }
}

void VODBCDataSource::Execute(VODBCEnvironment& entry, const String& text, const String* logged) {
    // SQLite's statements are logged in the narrow form the driver is handed, which then runs
    // from the log without a conversion of its own.
    std::string_view utf8;
    const bool narrow = entry.connection.dbms == DBMS_SQLITE && !logged;
    if (narrow)
        utf8 = entry.LogStatementUtf8(text);
    else
        entry.LogStatement(logged ? *logged : text);
    try {
        ExecuteOnce(entry, text, false, narrow ? &utf8 : nullptr);
    } catch (const VDSException& failure) {
        if (failure.GetCode() != DS_DEADLOCK)
            throw;
        ReplayAfterDeadlock(entry, logged ? *logged : text);
    }
    // Counted when asked for: most callers know what their statement answers.
    entry.connection.statement->columnCount = -1;
}

void VODBCDataSource::ReplayAfterDeadlock(VODBCEnvironment& entry, const String& statement) {
    try {
        Replay(entry, false);
    } catch (const VDSException& replayFailure) {
        ThrowWithStatement(replayFailure, statement);
    }
}

void VODBCDataSource::MakeCurrent(VODBCEnvironment& entry, SQLHSTMT handle) {
    VODBCStatementHandle& statement = *entry.connection.statement;
    if (statement.current == handle)
        return;
    // A result left open keeps SQLite's read of the database going.
    m_api.SQLFreeStmt(statement.current, SQL_CLOSE);
    statement.current = handle;
}

SQLHSTMT VODBCDataSource::TakePrepared(VODBCEnvironment& entry, std::u16string_view key,
                                       const String& text) {
    VODBCStatementHandle& statement = *entry.connection.statement;
    auto& prepared = statement.prepared;
    auto& byKey = statement.preparedByKey;
    if (auto found = byKey.find(key); found != byKey.end()) {
        prepared.splice(prepared.begin(), prepared, found->second);
    } else {
        SQLHSTMT handle = nullptr;
        CheckConnection(m_api.SQLAllocHandle(SQL_HANDLE_STMT, entry.connection.handle, &handle),
                        entry);
        MakeCurrent(entry, handle);
        SQLRETURN rc;
        if (entry.connection.dbms == DBMS_SQLITE) {
            // The SQLite3 driver takes text as UTF-8 only (see ExecuteOnce).
            const Vantrel::NarrowString utf8 = Vantrel::WideToAnsi(text);
            rc = m_api.SQLPrepare(handle, reinterpret_cast<const SQLCHAR*>(utf8.GetText()),
                                  static_cast<SQLINTEGER>(utf8.GetLength()));
        } else {
            rc = m_api.SQLPrepareW(handle, text.GetText(), SQL_NTS);
        }
        if (!Succeeded(rc)) {
            try {
                CheckStatement(rc, entry);
            } catch (const VDSException& failure) {
                statement.current = statement.handle;
                m_api.SQLFreeHandle(SQL_HANDLE_STMT, handle);
                ThrowWithStatement(failure, text);
            }
        }
        prepared.push_front({std::u16string(key), handle});
        byKey.emplace(prepared.front().key, prepared.begin());
        if (prepared.size() > VODBCStatementHandle::kPreparedLimit) {
            m_api.SQLFreeHandle(SQL_HANDLE_STMT, prepared.back().handle);
            byKey.erase(prepared.back().key);
            prepared.pop_back();
        }
    }
    SQLHSTMT handle = prepared.front().handle;
    MakeCurrent(entry, handle);
    // What the previous run left open or bound to its columns does not carry over to this one.
    // Its parameters stay bound: the run binds each again (the key holds the same markers and
    // types), and a driver that keeps its parameter list then need not build it anew.
    m_api.SQLFreeStmt(handle, SQL_CLOSE);
    m_api.SQLFreeStmt(handle, SQL_UNBIND);
    return handle;
}

void VODBCDataSource::ExecutePrepared(VODBCEnvironment& entry, SQLHSTMT prepared,
                                      const String& logged) {
    entry.LogStatement(logged);
    VODBCStatementHandle& statement = *entry.connection.statement;
    try {
        try {
            BeforeStatement(entry);
            const SQLRETURN rc = m_api.SQLExecute(prepared);
            if (rc == SQL_SUCCESS)
                statement.lastMessage.Clear();
            else {
                CheckStatement(rc, entry);
                statement.lastMessage = statement.message;
            }
            AfterStatement(entry, logged.GetView());
        } catch (const VDSException& failure) {
            if (failure.GetCode() == DS_DEADLOCK)
                throw;
            UndoFailedStatement(entry, failure.GetCode());
            ThrowWithStatement(failure, logged);
        } catch (...) {
            ThrowUnhandled(logged);
        }
    } catch (const VDSException& failure) {
        if (failure.GetCode() != DS_DEADLOCK)
            throw;
        // The log runs again from its texts, this one with its values written in.
        ReplayAfterDeadlock(entry, logged);
    }
    statement.columnCount = -1;
}

// --- Failed statements undone alone (PostgreSQL) ---

void VODBCDataSource::BeforeStatement(VODBCEnvironment& entry) {
    VODBCConnection::StatementRollback& rollback = entry.connection.rollback;
    // Reads since the last write change nothing a failure would lose: the savepoint stays.
    if (!UndoesFailedStatements(entry) || !rollback.unsaved)
        return;
    RunSavepointText(entry, rollback.saved ? kMoveSavepoint : kSetSavepoint);
    rollback.saved = true;
    rollback.unsaved = false;
}

void VODBCDataSource::AfterStatement(VODBCEnvironment& entry, std::u16string_view text) {
    if (UndoesFailedStatements(entry) && !VStatementLog::StartsWithSelect(text))
        entry.connection.rollback.unsaved = true;
}

void VODBCDataSource::UndoFailedStatement(VODBCEnvironment& entry, int code) {
    VODBCConnection::StatementRollback& rollback = entry.connection.rollback;
    // A statement that commits itself takes nothing else with it when it fails; a broken
    // connection has no transaction left to go on with.
    if (!UndoesFailedStatements(entry) || code == DS_DEADLOCK || code == DS_CONNECTION_LOST ||
        entry.connection.broken.is)
        return;
    try {
        if (rollback.saved) {
            RunSavepointText(entry, kBackToSavepoint);
            rollback.unsaved = false;
        } else {
            // Only reads ran: each saw what was committed when it ran, as the next will.
            EndTran(entry, SQL_ROLLBACK, true);
        }
    } catch (const VDSException&) {
        // The statement's own failure is the one the caller hears of; a connection that
        // cannot undo it fails its next statement.
    }
}

void VODBCDataSource::UseCommitMode(VODBCEnvironment& entry, bool work) {
    if (!work)
        EndTran(entry, SQL_ROLLBACK, true);
    CheckConnection(m_api.SQLSetConnectAttrW(
                        entry.connection.handle, SQL_ATTR_AUTOCOMMIT,
                        reinterpret_cast<SQLPOINTER>(work ? SQL_AUTOCOMMIT_OFF : SQL_AUTOCOMMIT_ON),
                        SQL_IS_UINTEGER),
                    entry);
    entry.connection.autocommit = !work;
}

void VODBCDataSource::RunSavepointText(VODBCEnvironment& entry, const char16_t* text) {
    VODBCStatementHandle& statement = *entry.connection.statement;
    if (!statement.savepoint)
        CheckConnection(
            m_api.SQLAllocHandle(SQL_HANDLE_STMT, entry.connection.handle, &statement.savepoint),
            entry);
    // On a handle of its own, so that the current statement keeps its values and results; the
    // diagnostics are read from it while it runs.
    const SQLRETURN rc = m_api.SQLExecDirectW(statement.savepoint, text, SQL_NTS);
    const SQLHSTMT current = statement.current;
    statement.current = statement.savepoint;
    try {
        CheckStatement(rc, entry);
    } catch (...) {
        statement.current = current;
        m_api.SQLFreeStmt(statement.savepoint, SQL_CLOSE);
        throw;
    }
    statement.current = current;
    m_api.SQLFreeStmt(statement.savepoint, SQL_CLOSE);
}

void VODBCDataSource::Replay(VODBCEnvironment& entry, bool forCommit) {
    // A rollback that fails leaves the connection broken and is passed on: the log must not
    // run again where each statement could commit on its own.
    if (!entry.ReplayIsSafe()) {
        // Writes that carry values read earlier in the transaction cannot be run again
        // without those reads: the owner must redo the whole unit of work.
        EndTran(entry, SQL_ROLLBACK, true);
        ThrowDeadlock();
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        EndTran(entry, SQL_ROLLBACK, true);
        Vantrel::SleepMilliseconds(500);
        try {
            unsigned int count = entry.GetLogCount();
            for (unsigned int i = 0; i < count; ++i) {
                bool last = i + 1 == count;
                String text = entry.GetLogged(i);
                if (VConnectionPool::IsSkippedOnReplay(text, last))
                    continue;
                ExecuteOnce(entry, text, true);
                if (!last || forCommit)
                    Cancel(entry);
            }
            if (forCommit)
                EndTran(entry, SQL_COMMIT, true);
            return;
        } catch (const VDSException& failure) {
            if (failure.GetCode() != DS_DEADLOCK)
                ThrowDeadlock();
        }
    }
    ThrowDeadlock();
}

void VODBCDataSource::EndTran(VODBCEnvironment& entry, int16_t completion, bool classified) {
    if (entry.connection.broken.is) {
        TransactionEnded(entry);
        if (classified)
            ThrowBroken(entry);
        return;
    }
    SQLRETURN rc = m_api.SQLEndTran(SQL_HANDLE_DBC, entry.connection.handle, completion);
    TransactionEnded(entry);
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA)
        return;
    try {
        CheckConnection(rc, entry);
    } catch (const VDSException& failure) {
        // What a failed end leaves behind is not known, but for a deadlock: the replay rolls
        // that back and runs the work again.
        if (failure.GetCode() != DS_DEADLOCK)
            MarkBroken(entry, failure.GetCode(), failure.GetMessage(), failure.GetDetails());
        if (classified)
            throw;
    }
}

void VODBCDataSource::MarkBroken(VODBCEnvironment& entry, uint16_t code, const String& message,
                                 const String& details) {
    VODBCConnection::Broken& broken = entry.connection.broken;
    if (broken.is)
        return;
    broken.is = true;
    broken.code = code == DS_CONNECTION_LOST ? DS_CONNECTION_LOST : DS_DRIVER;
    broken.message = message;
    broken.details = details;
    entry.ClearLog();
    // Whatever the server or the file still holds of the work goes; a driver that believes
    // itself in a transaction the product has already ended fails here, which changes nothing.
    if (entry.connection.handle)
        m_api.SQLEndTran(SQL_HANDLE_DBC, entry.connection.handle, SQL_ROLLBACK);
    TransactionEnded(entry);
    m_pool.MarkLost(entry);
}

void VODBCDataSource::ThrowBroken(const VODBCEnvironment& entry) {
    const VODBCConnection::Broken& broken = entry.connection.broken;
    throw VDSHardException(broken.code, broken.message.GetText(), broken.details.GetText());
}

void VODBCDataSource::Reconnect(VODBCEnvironment& entry) {
    if (entry.connection.handle) {
        m_api.SQLEndTran(SQL_HANDLE_DBC, entry.connection.handle, SQL_ROLLBACK);
        FreeStatementHandle(entry);
        m_api.SQLDisconnect(entry.connection.handle);
        m_api.SQLFreeHandle(SQL_HANDLE_DBC, entry.connection.handle);
        entry.connection.handle = nullptr;
    }
    entry.ClearLog();
    TransactionEnded(entry);
    // The new connection's own set-up statements run on it: a failure there breaks it again.
    entry.connection.broken = VODBCConnection::Broken();
    CheckEnv(m_api.SQLAllocHandle(SQL_HANDLE_DBC, entry.environment, &entry.connection.handle),
             entry.environment);
    Establish(entry);
}

bool VODBCDataSource::Renew(VODBCEnvironment& entry) {
    try {
        Reconnect(entry);
    } catch (const VDSException& failure) {
        MarkBroken(entry, failure.GetCode(), failure.GetMessage(), failure.GetDetails());
        m_pool.MarkLost(entry);
        return false;
    } catch (...) {
        MarkBroken(entry, DS_UNHANDLED, String(u"The database connection could not be renewed"),
                   String());
        m_pool.MarkLost(entry);
        return false;
    }
    m_pool.ClearLost(entry);
    return true;
}

void VODBCDataSource::Cancel(VODBCEnvironment& entry) {
    CheckStatement(m_api.SQLCancel(entry.connection.statement->current), entry);
}

void VODBCDataSource::Commit(VODBCEnvironment& entry) {
    if (entry.connection.broken.is) {
        entry.ClearLog();
        ThrowBroken(entry);
    }
    try {
        EndTran(entry, SQL_COMMIT, true);
        entry.ClearLog();
    } catch (const VDSException& failure) {
        if (failure.GetCode() == DS_DEADLOCK) {
            try {
                Replay(entry, true);
            } catch (...) {
                entry.ClearLog();
                throw;
            }
            entry.ClearLog();
            return;
        }
        entry.ClearLog();
        throw;
    }
}

void VODBCDataSource::RunSetupStatement(VODBCEnvironment& entry, const String& text) {
    Execute(entry, text);
    Cancel(entry);
    Commit(entry);
    entry.ClearLog();
    EndTran(entry, SQL_COMMIT, true);
}

void VODBCDataSource::TestLostEntry(VPoolEntry& poolEntry) {
    auto& entry = static_cast<VODBCEnvironment&>(poolEntry);
    // A broken connection is made anew untested: it may still answer a test.
    if (entry.connection.broken.is) {
        Reconnect(entry);
        return;
    }
    try {
        if (!entry.connection.statement)
            Vantrel::ThrowNeverHere();
        RunSetupStatement(entry, String());
    } catch (...) {
        Reconnect(entry);
    }
}

void VODBCDataSource::RunTraceSetup(VPoolEntry& poolEntry) {
    auto& entry = static_cast<VODBCEnvironment&>(poolEntry);
    int dbms = entry.connection.dbms;
    if (dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE) {
        RunSetupStatement(entry, String(u"DBCC TRACEON(1204)"));
        RunSetupStatement(entry, String(u"DBCC TRACEON(3605)"));
    }
    entry.traceSet = 1;
}

void VODBCDataSource::RunSessionSetup(VPoolEntry& poolEntry) {
    auto& entry = static_cast<VODBCEnvironment&>(poolEntry);
    int dbms = entry.connection.dbms;
    if (dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE)
        RunSetupStatement(entry, String(u"SET DATEFORMAT ymd"));
    entry.dateFormatSet = 1;
}
