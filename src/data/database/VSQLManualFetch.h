// A select read page by page from one open cursor: Select runs the statement once and keeps
// the cursor; each FetchNext moves the next rows into a row set. The proxy's lock is held from
// Select until Close, so the thread's connection stays with the cursor. Other statements of
// the same proxy run on that connection's one statement handle and would close the cursor:
// the owner reads the fetch to its end or closes it before doing other work on the proxy.
#pragma once

#include "data/ISQLDatabase.h"
#include "data/ISQLManualFetch.h"

#include <memory>

class Row;
class VSQLDatabaseLock;
class VSQLDatabaseProxy;
class VSQLQuery;
class VSQLSortOrder;
class VSQLTable;

class VSQLManualFetch : public ISQLManualFetch {
public:
    explicit VSQLManualFetch(VSQLDatabaseProxy* proxy);
    VSQLManualFetch(const VSQLManualFetch&) = delete;
    VSQLManualFetch& operator=(const VSQLManualFetch&) = delete;
    // Close.
    ~VSQLManualFetch() override;

    // Opens the select of the row set's table (condition and order may be null); a select
    // still open is closed first. No row is read. The row set's rows and select state are
    // reset, its total set in count mode. A failure leaves the fetch closed. With a derived
    // table (not for a procview) the select reads it in place of the row set's table.
    void Select(RowSet& rows, const VSQLQuery* condition, const VSQLSortOrder* order,
                const ISQLDatabase::DerivedTable* from = nullptr);
    // Skips rows, then reads at most count of them (-1: all) into the row set, whose table
    // must be the select's (VSQLHardException 259 otherwise). At the end of the result the
    // row set's select state is cleared and the fetch closed.
    int FetchNext(RowSet& rows, int skip, int count) override;
    void Close() override;
    bool IsOpen() const { return m_table != nullptr; }

private:
    VSQLDatabaseProxy* m_proxy;
    const VSQLTable* m_table = nullptr;
    std::unique_ptr<VSQLDatabaseLock> m_lock;
    std::unique_ptr<Row> m_fetchRow;
};
