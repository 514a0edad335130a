// The database as one server thread sees it: ISQLDatabase on one VSQLDatabase.
//
// Each thread that touches a database has its own proxy, chosen by the thread index. A proxy
// owns one statement of the database's data source, so its work runs on one pooled connection
// at a time: the connection is taken by the first Lock or BeginTransaction and given back when
// the last Unlock or EndTransaction brings the use count to 0.
//
// Exclusion between threads. Every proxy of a database shares the database lock and has its
// own reader mutex (an array made by whoever makes the proxies, one per thread index). Where
// the data source runs transactions concurrently, Lock takes only the proxy's own reader mutex
// and transactions take nothing, so threads do not wait on each other. Where reads are
// concurrent but transactions are not (SQLite with its write-ahead log), transactions take the
// database lock and Lock only the reader mutex, so pages read while one save writes. Where
// neither is (other file databases), every Lock and every transaction takes the one database
// lock, so the database is used by one thread at a time. The mutexes are recursive: a thread
// may Lock inside its own transaction and nest transactions.
//
// Reads (Select, SelectNext, Count, Exists, SelectManual, manual fetches) build their SQL from
// the row set's definitions with the data source's dialect and copy the result rows into the
// row set; paging skips rows on the client. Writes (Insert, Update, Delete, UpdateWhere,
// DeleteAll, DeleteWhere) each run in a transaction of their own that nests into the
// caller's. A new row's generated key is read back through the database's own identity
// mechanism (the dialect's key read-back), never by a separate MAX() on products that have
// one.
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"
#include "base/VPointerArray.h"
#include "data/ISQLDatabase.h"
#include "data/sources/VDataSource.h"

#include <memory>
#include <span>
#include <vector>

class Row;
class VSQLDatabase;
class VSQLManualFetch;
class VSQLDatum;
class VSQLRowSet;
class VSQLValueList;

class VSQLDatabaseProxy : public virtual ISQLDatabase {
public:
    // A statement of the database's data source, and the exclusion set: readerMutexes points
    // to proxyCount mutexes, the one at index being this proxy's; databaseLock is shared by
    // every proxy of the database. None of them is owned.
    VSQLDatabaseProxy(VSQLDatabase* database, VMutex* readerMutexes, VMutex* databaseLock,
                      int index, int proxyCount);
    VSQLDatabaseProxy(const VSQLDatabaseProxy&) = delete;
    VSQLDatabaseProxy& operator=(const VSQLDatabaseProxy&) = delete;
    ~VSQLDatabaseProxy() override;

    // --- ISQLDatabase ---
    ISQLCatalog* GetCatalog() override;
    const VSQLDialect& GetDialect() override;
    VSQLManualFetch* CreateManualFetch(RowSet& rows, const VSQLQuery* condition,
                                       const VSQLSortOrder* order) override;
    VSQLManualFetch* CreateDerivedFetch(RowSet& rows, const DerivedTable& from,
                                        const VSQLQuery* condition,
                                        const VSQLSortOrder* order) override;
    VSQLSelectState& SelectManual(RowSet& rows, const Vantrel::String& text, int skip, int count,
                                  std::span<const int> types) override;
    void Select(RowSet& rows, const VSQLQuery* condition, const VSQLSortOrder* order, int first,
                int count) override;
    void SelectNext(RowSet& previous, RowSet& output, int count) override;
    void SelectTogether(std::span<const TogetherSelect> selects) override;
    bool ReadsTogether() override { return m_statement->RunsSelectsTogether(); }
    // PostgreSQL: the select runs as a statement the server prepared, by its name, as the
    // selects read together do: its plan is kept, and it goes with the transaction's start.
    bool SelectHeld(RowSet& rows, const VSQLQuery& condition) override;
    void Insert(RowSet& rows, int reload, int explicitSequence) override;
    void Update(RowSet& rows) override;
    void Delete(RowSet& rows) override;
    void DeleteAll(const char16_t* table) override;
    void DeleteAll(int catalogueIndex) override;
    void DeleteAll(const VSQLTable& table) override;
    void DeleteWhere(const char16_t* table, const VSQLQuery& condition) override;
    void DeleteWhere(int catalogueIndex, const VSQLQuery& condition) override;
    void DeleteWhere(const VSQLTable& table, const VSQLQuery& condition) override;
    int Count(RowSet& rows, const VSQLQuery* condition) override;
    int UpdateWhere(Row& row, const VSQLQuery& condition) override;
    int AddToWhere(Row& row, const VSQLQuery& condition) override;
    int AddToEach(RowSet& rows) override;
    int UpdateEach(RowSet& rows) override;
    bool Exists(const VSQLTable& table, const VSQLQuery& condition) override;
    void Lock() override;
    void Unlock() override;
    void BeginTransaction() override;
    void EndTransaction(VSQLTransaction& transaction) override;
    int GetIndex() override { return m_index; }
    int GetDBMS() override;
    // A plain proxy has neither: Vantrel::Exception ERROR_ASSERT.
    IDatabaseContext* GetContext() override;
    IDatabaseApplication* GetApplication() override;

    // --- The catalogue, forwarded ---
    virtual unsigned int TableCount();
    virtual void GetTableName(Vantrel::String& name, int index);
    virtual int TableIndex(const VSQLTable* table);
    virtual int FindTable(const char16_t* name);
    virtual VSQLTable* GetTable(const char16_t* name);
    virtual VSQLTable* GetTable(int index);
    // SQL Server only; the empty text, and nothing done, on every other product.
    virtual Vantrel::String& GetCompatibilityLevel(Vantrel::String& level);
    virtual void SetCompatibilityLevel(const Vantrel::String& level);

    // The database name (SQL Server only; empty elsewhere).
    Vantrel::String& GetDatabaseName(Vantrel::String& name);
    // Executes a statement; an integrity violation becomes VSQLSoftException 207 with the
    // driver's message.
    void ExecuteMapped(const Vantrel::String& text);

    VSQLDatabase* GetDatabase() const { return m_database; }
    VDataSource::Stmt& GetStatement() { return *m_statement; }
    // Transaction depth and use count (the unmatched Lock and BeginTransaction calls).
    int GetTransactionDepth() const { return m_depth; }
    int GetUseCount() const { return m_useCount; }

    // --- Row operations on the statement (manual fetch, reads, writes) ---
    // Reads the current result row into the row's datums, column 1 first; a text longer than
    // its fetch buffer is read in a second piece.
    void FetchRow(Row& row);
    // Appends the current result row to the row set as a new row, typed as the shape's
    // datums (the shape is a row of that row set); each datum is what copying the shape after
    // FetchRow would give. Returns the new row's index.
    int FetchNewRow(RowSet& rows, const Row& shape);
    // Replaces the row set's rows by the rows of the statement's current result, and records
    // the condition and order they were read with (no paging: the whole result).
    void ReadWholeResult(RowSet& rows, const VSQLQuery& condition, const VSQLSortOrder& order);
    // For its life, the value columns of the statement's result (typed as the shape's datums)
    // are bound to the datums FetchNewRow reads them into: each Fetch writes them at once,
    // instead of a read per column; the text columns to kept buffers where the source also
    // reads a bound column with GetData (for a text longer than its buffer). Where the source
    // cannot read the texts beside bound columns, nothing is bound and FetchNewRow reads every
    // column.
    class BoundRowValues {
    public:
        BoundRowValues(VSQLDatabaseProxy& proxy, const Row& shape);
        ~BoundRowValues();
        BoundRowValues(const BoundRowValues&) = delete;
        BoundRowValues& operator=(const BoundRowValues&) = delete;

    private:
        VSQLDatabaseProxy& m_proxy;
        bool m_bound = false; // this one bound the columns (not one around it)
    };

    // The datums of a statement's "?" markers, in order, borrowed from their owners.
    class Datums : public VPointerArray {
    public:
        Datums() = default;
        explicit Datums(const std::vector<const VSQLDatum*>& datums);
        ~Datums() override { RemoveAll(); }
        void DestroyElement(void*) override {}
        void Add(const VSQLDatum& datum) { Append(const_cast<VSQLDatum*>(&datum)); }
    };

    // The SELECT statement of a table, view or join select, and the table and condition its
    // COUNT form is made of when a count is asked for (most selects ask for none); the row set
    // must be this database's (259 with the operation's name otherwise). Unordered: without
    // ORDER BY, for a read that only asks whether a row exists. Where the product runs its
    // statements with bound values, the values of the condition are markers in both, their
    // datums (the condition's, which must outlive the statements) in values. With a derived
    // table the statements read it in place of the table, its values first.
    struct SelectText {
        Vantrel::String select;
        Vantrel::String table;
        Vantrel::String where;
        bool bound = false;
        std::vector<const VSQLDatum*> values;
    };
    SelectText ComposeSelect(RowSet& rows, const VSQLQuery* condition, const VSQLSortOrder* order,
                             bool ordered = true, const DerivedTable* from = nullptr);
    // Runs the select or count statement of the text with its values.
    void ExecuteSelect(const Vantrel::String& statement, const SelectText& text);
    // Runs a procview's statement (under the caller's lock).
    void ExecuteProcView(RowSet& rows, const VSQLValueList& values);
    // Runs the COUNT statement and reads its number (264 when it returns no row).
    int RunCount(const SelectText& text);
    // Whether the row set's catalogue is this database's.
    bool OwnsRowSet(RowSet& rows);
    // Whether the row set reads fewer fields than its full definition.
    static bool IsPartial(const RowSet& rows);

private:
    // The row set a concept's handlers take; ERROR_ASSERT when rows is not a VSQLRowSet.
    static VSQLRowSet& ConceptRowSet(RowSet& rows);
    VDataSource& Source();
    // Whether the product runs reads with their values bound: the text is then the same for
    // every value, and prepared once per connection where the source keeps prepared texts.
    bool BindsSelectValues();
    // Runs UPDATE table SET assignments WHERE condition for the row set's table (nothing for
    // no assignments); the rows changed.
    int RunUpdate(RowSet& rows, const Vantrel::String& assignments, const VSQLQuery& condition);
    // The data source runs transactions and reads concurrently.
    bool ConcurrentTransactions();
    bool ConcurrentReads();
    // Transactions run one at a time and every reader waits for them.
    bool ReadersKeptOut();
    VMutex& ProxyMutex();
    // Subtracts a use and gives the connection back when none is left.
    void ReleaseUse(bool ignoreFailure);
    // FetchRow's column readers: a value into a datum of a non-text type; the start of a text
    // into the kept buffer (null for a null text), then the rest of a long one into the datum.
    void FetchValue(VSQLDatum& datum, int column);
    const char16_t* FetchTextStart(int column, int type, int64_t& length);
    // FetchNewRow's text of a bound column, as FetchTextStart gives it (read with GetData when
    // the fetch cut it short).
    const char16_t* BoundText(size_t field, int type, int64_t& length);
    void FetchTextRest(VSQLDatum& datum, int column, int64_t length);
    // Closes the statement's cursor after a failed read, ignoring failures.
    void AbandonCursor();

    // The table select (tables, views, joins) and the procview select.
    void TableSelect(RowSet& rows, const VSQLQuery* condition, const VSQLSortOrder* order,
                     int first, int count, bool ordered = true);
    void ProcViewSelect(RowSet& rows, const VSQLValueList& values, int first, int count);
    // Insert, Update and Delete of one row.
    void InsertRow(RowSet& rows, Row& row, int reload, int explicitSequence);
    // Inserts count rows from first in one statement: their keys generated and not read back,
    // or (withKeys) as the rows hold them; false, with nothing written, when one of them needs
    // the large-object statements.
    bool InsertRowGroup(RowSet& rows, int first, int count, bool withKeys = false);
    // Moves the identity past the largest key of the first count rows.
    void CatchUpKeys(RowSet& rows, int count);
    // Inserts rows whose keys are read back in groups, where the product hands out keys ahead
    // (KeysAheadText: the rows take theirs first, then go in with them) or holds the database
    // to the inserting writer (KeysFollowOwnInsert: the first row goes in alone, the others
    // with the keys after its own). False, with nothing written, where it cannot.
    bool InsertWithKeysAhead(RowSet& rows);
    void UpdateRow(RowSet& rows, Row& row);
    void DeleteRow(RowSet& rows, Row& row);
    // Reads the generated key of the last insert into the datum.
    void ReadGeneratedKey(VSQLDatum& key, const Vantrel::String& column,
                          const Vantrel::String& table, bool returning);
    // Deletes a table's rows page by page, applying its dependents to each.
    void DeletePaged(const VSQLTable& table, const VSQLQuery* condition);
    // The checks shared by Insert, Update and Delete; true when a concept's handler did the
    // work.
    bool CheckWrite(RowSet& rows, int reload, int kind);

    VSQLDatabase* m_database;
    VDataSource::StmtPtr m_statement;
    std::vector<char16_t> m_fetchText; // FetchRow's text buffer, kept between rows
    // FetchNewRow's texts of the row being read, each with its terminator, and where each
    // one goes; kept between rows.
    struct RowText {
        int field;
        uint32_t offset;
        uint32_t length;
    };
    std::vector<char16_t> m_rowText;
    std::vector<RowText> m_rowTexts;
    // FetchNewRow's read of each column, kept between rows: a value read into the column's
    // datum, a text longer than its buffer held there, a null text, or a text in m_rowText.
    enum class Fetched : uint8_t { VALUE, LONG_TEXT, NULL_TEXT, TEXT };
    std::vector<VSQLDatum> m_rowFields;
    std::vector<Fetched> m_rowFetched;
    // While a BoundRowValues lives: the lengths the driver writes for the bound columns, which
    // columns are texts bound to their buffers (kept from select to select).
    std::vector<int64_t> m_rowLengths;
    std::vector<uint8_t> m_textBound;
    std::vector<std::vector<char16_t>> m_textBinds;
    bool m_valuesBound = false;
    int m_depth = 0;
    int m_useCount = 0;
    VMutex* m_readerMutexes;
    VMutex* m_databaseLock;
    int m_index;
    int m_proxyCount;
};
