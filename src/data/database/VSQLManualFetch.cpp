/*
 * Runs one select and hands out its rows in batches from a cursor that stays open between calls.
 * Select validates the row set, takes the proxy's lock and executes; FetchNext advances the
 * cursor; Close gives everything back. m_table doubles as the open flag, so the three methods
 * agree on the state through it alone.
 */
#include "data/database/VSQLManualFetch.h"

#include "data/Row.h"
#include "data/RowSet.h"
#include "data/SQLCatalogEntry.h"
#include "data/VSQLDatabaseLock.h"
#include "data/VSQLException.h"
#include "data/VSQLTable.h"
#include "data/database/VSQLDatabaseProxy.h"

VSQLManualFetch::VSQLManualFetch(VSQLDatabaseProxy* proxy) : m_proxy(proxy) {}

VSQLManualFetch::~VSQLManualFetch() {
    Close();
}

void VSQLManualFetch::Select(RowSet& rows, const VSQLQuery* condition, const VSQLSortOrder* order,
                             const ISQLDatabase::DerivedTable* from) {
    // Comes before the checks, so a Select that is then refused has still ended the previous
    // fetch.
    Close();
    const VSQLTable* table = rows.GetTable();
    if (table == nullptr)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                u"VSQLManualFetch::Select: only a row set on one table can be "
                                u"fetched manually");
    const int kind = table->GetKind();
    if (kind == SQL_KIND_CONCEPT)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                u"VSQLManualFetch::Select: CONCEPT: not allowed");
    // Copies with lists of their own: resetting the row set empties its state's lists.
    VSQLQuery conditionCopy;
    if (condition != nullptr)
        conditionCopy.Append(*condition);
    VSQLSortOrder orderCopy;
    if (order != nullptr)
        orderCopy.Append(*order);
    VSQLSelectState& state = rows.GetSelectState();

    if (kind == SQL_KIND_PROCVIEW) {
        if (from != nullptr)
            throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                    u"VSQLManualFetch::Select: a procview reads no derived table");
        if (VSQLDatabaseProxy::IsPartial(rows))
            throw VSQLHardException(
                SQL_ERROR_FIELD_LIST,
                u"You cannot specify a field list for a concept or a proc view");
        const VSQLValueList values = rows.GetParameters().GetParameterValues(conditionCopy);
        // Checked while m_table is still null and no lock is held, so this throw has nothing to
        // undo.
        if (!m_proxy->OwnsRowSet(rows))
            throw VSQLHardException(SQL_ERROR_OTHER_ROWSET,
                                    u"VSQLDatabaseProxy::Select: Alien rowset");
        try {
            // Set before the lock is taken: Close returns at once on a null m_table, so a failure
            // in the steps below would otherwise skip the cleanup.
            m_table = table;
            m_lock = std::make_unique<VSQLDatabaseLock>(m_proxy);
            m_proxy->ExecuteProcView(rows, values);
            m_fetchRow = std::make_unique<Row>(rows);
            rows.Reset();
        } catch (...) {
            Close();
            throw;
        }
        if (condition != nullptr)
            state.GetCondition() = conditionCopy;
        if (order != nullptr)
            state.GetSortOrder() = orderCopy;
        return;
    }

    if (!m_proxy->OwnsRowSet(rows))
        throw VSQLHardException(SQL_ERROR_OTHER_ROWSET, u"VSQLManualFetch::Select: Alien rowset");
    const VSQLDatabaseProxy::SelectText text =
        m_proxy->ComposeSelect(rows, condition != nullptr ? &conditionCopy : nullptr,
                               order != nullptr ? &orderCopy : nullptr, true, from);
    try {
        m_table = table;
        m_lock = std::make_unique<VSQLDatabaseLock>(m_proxy);
        // The count runs before the select because both use the connection's one statement handle,
        // and a later count would close the cursor. The result waits in a local until rows.Reset()
        // has cleared the select state.
        const int total = state.GetCountMode() ? m_proxy->RunCount(text) : 0;
        m_proxy->ExecuteSelect(text.select, text);
        m_fetchRow = std::make_unique<Row>(rows);
        rows.Reset();
        state.SetTotal(total);
        state.GetCondition() = conditionCopy;
        state.GetSortOrder() = orderCopy;
    } catch (...) {
        Close();
        throw;
    }
}

int VSQLManualFetch::FetchNext(RowSet& rows, int skip, int count) {
    // Precedes both checks, so a closed fetch returns 0 with an empty row set.
    rows.Reset();
    if (m_table == nullptr)
        return 0;
    if (rows.GetTable() != m_table)
        throw VSQLHardException(SQL_ERROR_OTHER_ROWSET,
                                u"VSQLManualFetch::FetchNext: Alien rowset");
    VSQLSelectState& state = rows.GetSelectState();
    state.SetMoreRows(1);
    VDataSource::Stmt& statement = m_proxy->GetStatement();
    // Kept because the loop counts skip down to 0.
    const int first = skip;
    bool ended = false;
    {
        // The value columns are bound for this batch only (a read per value costs a driver
        // call each), and unbound before the cursor closes or the caller runs another
        // statement between batches.
        const VSQLDatabaseProxy::BoundRowValues bound(*m_proxy, *m_fetchRow);
        // With skip 2 and count 3 this fetches five rows and stores the last three. A count of -1
        // moves away from 0, so only the end of the result stops the loop. If exactly five rows
        // exist, the loop stops without seeing the end: the fetch stays open, and the next call
        // that fetches finds no row and closes it.
        while (skip != 0 || count != 0) {
            if (!statement.Fetch()) {
                ended = true;
                break;
            }
            if (skip != 0) {
                --skip;
                continue;
            }
            m_proxy->FetchNewRow(rows, *m_fetchRow);
            --count;
        }
    }
    if (ended) {
        state.Reset();
        Close();
    }
    // Follows the reset above, which would otherwise wipe it on the last batch.
    state.SetFirst(first);
    return rows.GetRowCount();
}

void VSQLManualFetch::Close() {
    if (m_table == nullptr)
        return;
    VDataSource::Stmt& statement = m_proxy->GetStatement();
    // Each driver call has its own try, so an error in one skips neither the other nor the release
    // of the lock, which comes after the last use of the statement.
    try {
        statement.CloseCursor();
    } catch (...) {
    }
    m_fetchRow.reset();
    try {
        statement.Cancel();
    } catch (...) {
    }
    m_lock.reset();
    m_table = nullptr;
}
