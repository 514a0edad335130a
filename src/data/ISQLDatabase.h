// The database as business objects, pages and reports see it: select rows into a row set,
// write them back, delete, count, run raw SQL, and group work into transactions. The database
// proxy of each server thread implements it; the row sets forward their reads and writes to
// it.
//
// Conditions and sort orders may be absent (null). A row set handed to an operation must be
// bound to a proxy of the same database.
#pragma once

#include "base/Exception.h"
#include "base/StringT.h"

#include <span>
#include <vector>

class IDatabaseApplication;
class IDatabaseContext;
class ISQLCatalog;
class ISQLRowDefinition;
class Row;
class RowSet;
class VSQLDatum;
class VSQLDialect;
class VSQLManualFetch;
class VSQLQuery;
class VSQLSelectState;
class VSQLSortOrder;
class VSQLTable;
class VSQLTransaction;

class ISQLDatabase {
public:
    // The database's catalogue, or null without one.
    virtual ISQLCatalog* GetCatalog() = 0;
    // The data source's SQL dialect.
    virtual const VSQLDialect& GetDialect() = 0;
    // A new manual fetch bound to this database, its select already open.
    virtual VSQLManualFetch* CreateManualFetch(RowSet& rows, const VSQLQuery* condition,
                                               const VSQLSortOrder* order) = 0;
    // The rows of a SELECT that stands for the row set's table: its result has the table's
    // columns (those the row set reads, under their names), "?" markers stand for the values in
    // order (pointers the caller keeps alive until the fetch is closed). The condition, field
    // list, grouping and order apply to it as they would to the table.
    struct DerivedTable {
        Vantrel::String select;
        std::vector<const VSQLDatum*> values;
    };
    // A new manual fetch over the derived table, its select open; null where the database
    // reads no derived table (the caller then reads the table itself).
    virtual VSQLManualFetch* CreateDerivedFetch(RowSet& rows, const DerivedTable& from,
                                                const VSQLQuery* condition,
                                                const VSQLSortOrder* order);
    // Runs the text and reads its result columns into the row set, typed by the type codes
    // (none: VARCHAR); returns the row set's select state.
    virtual VSQLSelectState& SelectManual(RowSet& rows, const Vantrel::String& text, int skip,
                                          int count, std::span<const int> types) = 0;
    // Replaces the row set's rows by the matching rows, skipping first and reading at most
    // count (-1: all).
    virtual void Select(RowSet& rows, const VSQLQuery* condition, const VSQLSortOrder* order,
                        int first, int count) = 0;
    // Reads into output the page that follows previous's rows.
    virtual void SelectNext(RowSet& previous, RowSet& output, int count) = 0;
    // One read of SelectTogether: the row set, its condition and its sort order (either null).
    struct TogetherSelect {
        RowSet* rows;
        const VSQLQuery* condition;
        const VSQLSortOrder* order;
    };
    // Replaces each row set's rows by all its matching rows, as Select would, one row set
    // after the other. Where the product runs several selects in one text, those of tables and
    // views go to its server together, in one exchange. The default selects them in turn.
    virtual void SelectTogether(std::span<const TogetherSelect> selects);
    // Whether SelectTogether sends its selects in one exchange: a read that is most often left
    // out when it would find nothing may then simply go with the others.
    virtual bool ReadsTogether() { return false; }
    // Inside a transaction, on a product that holds the rows a transaction reads for an update
    // (PostgreSQL: SELECT ... FOR UPDATE): replaces the row set's rows by the matching rows of
    // its table, held until the transaction ends, so that another transaction's writes and
    // holds of them wait for it; true. False, with nothing read or held, on a product without
    // such a read (SQLite, whose transaction holds the whole database from its first write).
    virtual bool SelectHeld(RowSet& rows, const VSQLQuery& condition);
    // explicitSequence: 0 lets the database choose sequence keys; 1 writes them as the rows
    // hold them and moves the identity past them; 2 writes them and leaves the identity to the
    // caller (a bulk copy that moves it once at its end).
    virtual void Insert(RowSet& rows, int reload, int explicitSequence) = 0;
    virtual void Update(RowSet& rows) = 0;
    virtual void Delete(RowSet& rows) = 0;
    virtual void DeleteAll(const char16_t* table) = 0;
    virtual void DeleteAll(int catalogueIndex) = 0;
    virtual void DeleteAll(const VSQLTable& table) = 0;
    virtual void DeleteWhere(const char16_t* table, const VSQLQuery& condition) = 0;
    virtual void DeleteWhere(int catalogueIndex, const VSQLQuery& condition) = 0;
    virtual void DeleteWhere(const VSQLTable& table, const VSQLQuery& condition) = 0;
    // The number of rows of the row set's table that match.
    virtual int Count(RowSet& rows, const VSQLQuery* condition) = 0;
    // Sets the non-key fields of every matching row to the row's values; the rows changed.
    virtual int UpdateWhere(Row& row, const VSQLQuery& condition) = 0;
    // Adds the row's non-key values to those columns of every matching row, in one statement
    // (a null column counts as 0), so that concurrent additions all count; the rows changed.
    // Only numeric columns may take part. Databases without it: ERROR_NOTIMPLEMENTED.
    virtual int AddToWhere(Row& row, const VSQLQuery& condition);
    // Adds each row's non-key values to those columns of the stored row with the row's key (a
    // null value leaves its column alone, a null column counts as 0). The table's key is one
    // non-text column. The rows are locked in key order: in one statement where the product
    // can, else one statement a row, so that concurrent additions to overlapping rows neither
    // lose one another nor deadlock. The rows changed. Only numeric columns may take part.
    // Databases without it: ERROR_NOTIMPLEMENTED.
    virtual int AddToEach(RowSet& rows);
    // Sets the non-key fields of the stored row with each row's key to the row's values, as
    // UpdateWhere on the key would, row by row; the table's key is one non-text column and a
    // row without one changes nothing. Where the product can, the rows go in few statements,
    // locked in key order. The rows changed.
    virtual int UpdateEach(RowSet& rows);
    // Whether a row of the table matches.
    virtual bool Exists(const VSQLTable& table, const VSQLQuery& condition) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void BeginTransaction() = 0;
    virtual void EndTransaction(VSQLTransaction& transaction) = 0;
    // This proxy's index among the database's proxies (the thread index).
    virtual int GetIndex() = 0;
    // The data source's database kind (VSQLDBMS).
    virtual int GetDBMS() = 0;
    virtual IDatabaseContext* GetContext() = 0;
    virtual IDatabaseApplication* GetApplication() = 0;
    virtual ~ISQLDatabase() = default;
};

// The position of the one key column of rows written by their keys (UpdateEach); a row
// definition without one, with several, or with a text key is refused with
// SQL_ERROR_NOT_ALLOWED, naming the method.
int SingleKeyColumn(const ISQLRowDefinition& definition, const char16_t* method);

inline bool ISQLDatabase::SelectHeld(RowSet&, const VSQLQuery&) {
    return false;
}

inline int ISQLDatabase::AddToWhere(Row&, const VSQLQuery&) {
    throw Vantrel::Exception(Vantrel::ERROR_NOTIMPLEMENTED);
}

inline int ISQLDatabase::AddToEach(RowSet&) {
    throw Vantrel::Exception(Vantrel::ERROR_NOTIMPLEMENTED);
}
