// The data source interface: a pool of database connections behind one object, statements
// that borrow a connection for a unit of work, and the few SQL frames that differ per product.
//
// A statement takes a pooled connection at its first operation and keeps it until the owner
// ends the work with CommitAndRelease (also on error paths, after Rollback); it may then be
// used again and takes a connection anew. Every failure is a Vantrel::Database::VDSException.
#pragma once

#include "base/StringT.h"
#include "base/VCountedPtr.h"
#include "base/VPointerArray.h"
#include "base/VStringArray.h"

#include <cstdint>
#include <span>

class VSQLDialect;

// One column as GetColumns reports it.
struct VDSColumn {
    Vantrel::String name;
    int type = 0; // datum type (VSQLType), 0 when the product's type has none
    int size = 0;
};
using VDSColumnList = VOwnedRecordArray<VDSColumn>;

class VDataSource {
public:
    class Stmt;
    using StmtPtr = VCountedPtr<Stmt>;

    VDataSource() = default;
    VDataSource(const VDataSource&) = delete;
    VDataSource& operator=(const VDataSource&) = delete;
    // Disconnects (errors swallowed), unloads the library, frees everything.
    virtual ~VDataSource();

    // The product's SQL text settings; owned by the data source.
    virtual VSQLDialect& GetDialect() = 0;
    // Build the pool; null texts count as empty. A previous pool is disconnected first.
    virtual void ConnectDriver(const char16_t* driver, const char16_t* server,
                               const char16_t* database, const char16_t* user,
                               const char16_t* password, int poolSize) = 0;
    virtual void ConnectServer(const char16_t* dataSourceName, const char16_t* catalog,
                               const char16_t* user, const char16_t* password, int poolSize) = 0;
    virtual void Connect(const char16_t* connectionString, int poolSize) = 0;
    // For the connects that follow: the connections only read. A file database is opened so
    // that nothing in it changes, its journal mode included, and one that cannot be written
    // (a backup, a read-only folder) opens; a data source that says it is read only is taken.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }
    // Closes the pool; hard 156 while statements exist (the pool then stays as it was).
    virtual void Disconnect() = 0;
    virtual int IsConnected() = 0;
    virtual void RepairCompact() = 0;
    // "ODBC" or "OCI".
    virtual const char16_t* GetName() = 0;
    // The database kind (VSQLDBMS).
    virtual int GetDBMS() = 0;
    virtual void GetColumns(const Vantrel::String& table, VDSColumnList& columns) = 0;
    virtual int SupportsConcurrentTransactions() = 0;
    virtual int SupportsConcurrentReads() = 0;
    // Whether reads on other connections go on while a transaction is open (they see what was
    // committed before it), even where transactions themselves run one at a time.
    virtual int SupportsReadsBesideTransactions() { return SupportsConcurrentTransactions(); }
    virtual StmtPtr CreateStatement() = 0;
    // Pooled connections; 0 when not connected.
    virtual int GetPoolSize() = 0;
    virtual int IsCaseSensitive() = 0;
    // "SELECT COUNT(*) FROM %s WHERE %s"
    virtual void FormatCount(Vantrel::String& out, const Vantrel::String& table,
                             const Vantrel::String& where);
    // "SELECT [DISTINCT ]%s FROM %s WHERE %s" with fields, table, where
    virtual void FormatSelect(Vantrel::String& out, const Vantrel::String& table,
                              const Vantrel::String& fields, const Vantrel::String& where,
                              int distinct);
    // "INSERT INTO %s (%s) VALUES (%s)"
    virtual void FormatInsert(Vantrel::String& out, const Vantrel::String& table,
                              const Vantrel::String& fields, const Vantrel::String& values);
    // "UPDATE %s SET %s WHERE %s"
    virtual void FormatUpdate(Vantrel::String& out, const Vantrel::String& table,
                              const Vantrel::String& assignments, const Vantrel::String& where);
    // "DELETE FROM %s WHERE %s"
    virtual void FormatDelete(Vantrel::String& out, const Vantrel::String& table,
                              const Vantrel::String& where);
    // The statements that store a long text through a large object; the default leaves the
    // list untouched.
    virtual void WriteLob(const Vantrel::String& table, const Vantrel::String& column,
                          const VStringArray& keyFields, const VStringArray& keyValues,
                          const Vantrel::String& text, VStringArray& statements);
    // Whether a value of that many bytes must go through WriteLob; default 0.
    virtual int NeedsLob(int length);
    virtual void EnableWaitIndicator(int enable) = 0;
    virtual void SetTrace(int trace) = 0;
    // How often statements had to wait for a connection (net of those that did not).
    virtual uint32_t GetWaitIndicator() = 0;

protected:
    bool m_readOnly = false;
};

class VDataSource::Stmt {
public:
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    // Rolls back the held connection's transaction (errors swallowed) and leaves the data
    // source's statement list; it does not give the connection back (CommitAndRelease does).
    virtual ~Stmt();

    // Logs and executes the text; a deadlock is replayed.
    virtual void Execute(const Vantrel::String& text) = 0;
    // A parameterised procedure view: names holds each parameter name followed by a NUL;
    // values are VSQLDatum pointers.
    virtual void ExecuteProcView(const Vantrel::String& viewName, const char16_t* names,
                                 const VPointerArray& values) = 0;
    // Logs and executes a SELECT whose "?" markers take the values (VSQLDatum pointers, in
    // order) as bound parameters, never as text. A source without bound parameters raises
    // DS_CAPABILITY.
    virtual void ExecuteWithValues(const Vantrel::String& text, const VPointerArray& values);
    // Logs and executes a write that recurs with other values, its "?" markers taking the
    // values: where the server keeps a statement it prepared, the text is prepared once a
    // connection and run by its name. The default runs it as ExecuteWithValues does.
    virtual void ExecuteKept(const Vantrel::String& text, const VPointerArray& values) {
        ExecuteWithValues(text, values);
    }
    // Whether SELECTs run together in one text (ExecuteSelectsTogether), their results read in
    // turn (NextResult).
    virtual bool RunsSelectsTogether() { return false; }
    // A SELECT of ExecuteSelectsTogether: its text and the values of its "?" markers
    // (VSQLDatum pointers, in order).
    struct SelectText {
        const Vantrel::String* text;
        const VPointerArray* values;
    };
    // Logs and executes the SELECTs as one text, their values written in as literals; the
    // first one's result is read first. A source that cannot raises DS_CAPABILITY.
    virtual void ExecuteSelectsTogether(std::span<const SelectText> selects);
    // Moves to the next result of the text last executed: false when none follows.
    virtual bool NextResult() { return false; }
    virtual int GetColumnCount() = 0;
    virtual void CloseResults() = 0;
    virtual void Cancel() = 0;
    virtual int GetRowCount() = 0;
    // 1 when positioned on a row, 0 when there are no more.
    virtual int Fetch() = 0;
    virtual int CloseCursor() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Empties the connection's statement log, commits, and returns the connection to the pool
    // even when the commit fails (the failure is then passed on).
    virtual void CommitAndRelease() = 0;
    // Binds the column of the last executed statement to the buffer, which each Fetch fills;
    // length receives the byte length, or -1 for NULL.
    virtual void Bind(int column, int type, void* buffer, int64_t bufferLength,
                      int64_t* length) = 0;
    // Whether the columns of the last executed statement can be bound while others are read
    // with GetData, before and after them.
    virtual bool BindsBesideGetData() { return false; }
    // Whether GetData also reads a bound column of the last executed statement, from its
    // start: a text can then be bound, and read again when its buffer was too short.
    virtual bool GetsDataOfBound() { return false; }
    // Ends every binding of the statement's columns: Fetch writes no buffer any more.
    virtual void Unbind() {}
    virtual void SetScale(int column, int scale) = 0;
    // Clears the buffer and reads the column converted for the datum type.
    virtual void GetData(int column, int type, void* buffer, int64_t bufferLength,
                         int64_t* length) = 0;
    // The informational message of the last successful execution.
    virtual Vantrel::String GetMessage() = 0;
    // Until EndWork, the statements are one unit of work, which the commit ends. After it,
    // until BeginWork, the owner runs reads alone (its database outside a transaction): a
    // source may then run each without a transaction begun and committed around it.
    virtual void BeginWork() {}
    virtual void EndWork() {}

    // Whether the statement holds a pooled connection.
    bool HoldsConnection() const { return m_entry != nullptr; }

protected:
    class VPoolEntry* m_entry = nullptr;
};
