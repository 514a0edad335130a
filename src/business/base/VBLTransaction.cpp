/*
 * Nests actions on a thread as a chain from t_current through m_outer, each pairing a database
 * transaction with the recorded states of objects. Record must run before an object changes;
 * Commit hands the states to the enclosing action, and destruction without Commit puts them back.
 * The sheet functions write a row before reading it when SelectHeld returns false.
 */
#include "business/base/VBLTransaction.h"

#include "business/base/VBLObject.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

#include <algorithm>

namespace {
// The innermost action running on this thread.
thread_local VBLTransaction* t_current = nullptr;
} // namespace

VBLTransaction::VBLTransaction(ISQLDatabase* database)
    : m_transaction(std::make_unique<VSQLTransaction>(database)), m_outer(t_current) {
    t_current = this;
}

VBLTransaction::~VBLTransaction() {
    if (m_ended)
        return;
    Restore();
    t_current = m_outer;
    // Rolls back; the data layer drops a failure of the rollback.
    m_transaction.reset();
}

void VBLTransaction::Commit() {
    if (m_ended)
        return;
    m_ended = true;
    t_current = m_outer;
    m_transaction->Commit();
    try {
        m_transaction.reset();
    } catch (...) {
        Restore();
        throw;
    }
    if (m_outer) {
        // The outer action can still fail, so it takes over these states; where it already holds
        // the object, its own older entry stays.
        for (Entry& entry : m_entries)
            if (!m_outer->Holds(*entry.object))
                m_outer->m_entries.push_back(std::move(entry));
    }
    m_entries.clear();
}

void VBLTransaction::Restore() noexcept {
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry)
        entry->restore();
    m_entries.clear();
}

bool VBLTransaction::Holds(const VBLObject& object) const {
    for (const Entry& entry : m_entries)
        if (entry.object == &object)
            return true;
    return false;
}

void VBLTransaction::Record(VBLObject& object) {
    // Only the first state in an action counts, since a second Record would capture values already
    // changed.
    if (!t_current || t_current->Holds(object))
        return;
    t_current->m_entries.push_back({&object, object.CaptureState()});
}

void VBLTransaction::Forget(const VBLObject& object) noexcept {
    // Entries keep a bare pointer, so enclosing actions must drop theirs too, or a later Restore
    // could touch an object that is gone.
    for (VBLTransaction* scope = t_current; scope; scope = scope->m_outer)
        std::erase_if(scope->m_entries,
                      [&](const Entry& entry) { return entry.object == &object; });
}

void TakeSheetRow(ISQLDatabase& database, const char16_t* table, const VSQLDatum& id) {
    VSQLRowSet held(&database, table, VSQLFieldList::OfNames({u"Id"}));
    if (database.SelectHeld(held, WhereEqual(u"Id", id)))
        return;
    // The status plus nothing: the only write that needs none of the row's values.
    VSQLFieldList fields;
    fields.AddField(u"ApprovalStatus");
    VSQLRowSet take(&database, table, fields);
    take.AddRow()->GetField(u"ApprovalStatus").SetValue(0u);
    database.AddToWhere(take.GetRow(0), WhereEqual(u"Id", id));
}

void TakeAndReadSheetRow(VSQLRowSet& rows, const VSQLDatum& id) {
    ISQLDatabase& database = *rows.GetDatabase();
    const VSQLQuery ofSheet = WhereEqual(u"Id", id);
    if (database.SelectHeld(rows, ofSheet))
        return;
    Vantrel::String table;
    rows.GetTableName(table);
    TakeSheetRow(database, table.GetText(), id);
    // Selected only after the write, so the values read are those of a row this transaction has
    // already written.
    rows.Select(ofSheet);
}
