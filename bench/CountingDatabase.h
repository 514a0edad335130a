// A database that forwards to another and counts the data-layer statements asked of it (each
// select, insert, update and delete of a row counts one), for the benchmarks that report
// statements per action.
#pragma once

#include "data/ISQLDatabase.h"
#include "data/RowSet.h"

#include <span>

namespace BenchDb {

// Forwards to the proxy and counts the statements asked for.
class CountingDatabase : public ISQLDatabase {
public:
    // The inner database is borrowed: it must outlive this object, which never deletes it.
    explicit CountingDatabase(ISQLDatabase* inner) : m_inner(inner) {}
    // Runs on from zero and is never reset here, so the cost of one action is a difference: 40
    // before and 47 after makes 7. It is a plain integer without a lock, so count from one thread
    // at a time.
    long long statements = 0;

    // Looking up the catalog or the dialect is passed on uncounted, since it is not a request for
    // rows.
    ISQLCatalog* GetCatalog() override { return m_inner->GetCatalog(); }
    const VSQLDialect& GetDialect() override { return m_inner->GetDialect(); }
    VSQLManualFetch* CreateManualFetch(RowSet& rows, const VSQLQuery* condition,
                                       const VSQLSortOrder* order) override {
        // Counted once, when the fetch is created. The object handed back is the inner database's
        // own.
        ++statements;
        return m_inner->CreateManualFetch(rows, condition, order);
    }
    VSQLManualFetch* CreateDerivedFetch(RowSet& rows, const DerivedTable& from,
                                        const VSQLQuery* condition,
                                        const VSQLSortOrder* order) override {
        ++statements;
        return m_inner->CreateDerivedFetch(rows, from, condition, order);
    }
    VSQLSelectState& SelectManual(RowSet& rows, const Vantrel::String& text, int skip, int count,
                                  std::span<const int> types) override {
        // The text is not examined: a call counts one whatever it holds.
        ++statements;
        return m_inner->SelectManual(rows, text, skip, count, types);
    }
    void Select(RowSet& rows, const VSQLQuery* condition, const VSQLSortOrder* order, int first,
                int count) override {
        ++statements;
        m_inner->Select(rows, condition, order, first, count);
    }
    void SelectNext(RowSet& previous, RowSet& output, int count) override {
        // Each further page counts as a statement of its own, so a Select followed by two calls
        // here makes 3.
        ++statements;
        m_inner->SelectNext(previous, output, count);
    }
    void Insert(RowSet& rows, int reload, int explicitSequence) override {
        // Counts the rows handed in, not the calls: three rows add 3 and an empty set adds
        // nothing. The number is taken before forwarding, so it does not depend on what the inner
        // call does to the set.
        statements += rows.GetRowCount();
        m_inner->Insert(rows, reload, explicitSequence);
    }
    void Update(RowSet& rows) override {
        statements += rows.GetRowCount();
        m_inner->Update(rows);
    }
    void Delete(RowSet& rows) override {
        statements += rows.GetRowCount();
        m_inner->Delete(rows);
    }
    void DeleteAll(const char16_t* table) override {
        // One for the call, however many rows go; the same holds for the other overloads and for
        // DeleteWhere.
        ++statements;
        m_inner->DeleteAll(table);
    }
    void DeleteAll(int index) override {
        ++statements;
        m_inner->DeleteAll(index);
    }
    void DeleteAll(const VSQLTable& table) override {
        ++statements;
        m_inner->DeleteAll(table);
    }
    void DeleteWhere(const char16_t* table, const VSQLQuery& condition) override {
        ++statements;
        m_inner->DeleteWhere(table, condition);
    }
    void DeleteWhere(int index, const VSQLQuery& condition) override {
        ++statements;
        m_inner->DeleteWhere(index, condition);
    }
    void DeleteWhere(const VSQLTable& table, const VSQLQuery& condition) override {
        ++statements;
        m_inner->DeleteWhere(table, condition);
    }
    int Count(RowSet& rows, const VSQLQuery* condition) override {
        ++statements;
        return m_inner->Count(rows, condition);
    }
    int UpdateWhere(Row& row, const VSQLQuery& condition) override {
        // One for the call, however many rows meet the condition.
        ++statements;
        return m_inner->UpdateWhere(row, condition);
    }
    int AddToWhere(Row& row, const VSQLQuery& condition) override {
        ++statements;
        return m_inner->AddToWhere(row, condition);
    }
    int AddToEach(RowSet& rows) override {
        // One for the whole set, unlike Update: 50 rows add 50 there but 1 here and in UpdateEach.
        ++statements;
        return m_inner->AddToEach(rows);
    }
    int UpdateEach(RowSet& rows) override {
        ++statements;
        return m_inner->UpdateEach(rows);
    }
    bool Exists(const VSQLTable& table, const VSQLQuery& condition) override {
        ++statements;
        return m_inner->Exists(table, condition);
    }
    // Locks and transaction bounds are left out of the count, so an action gives the same number
    // with or without a transaction around it.
    void Lock() override { m_inner->Lock(); }
    void Unlock() override { m_inner->Unlock(); }
    void BeginTransaction() override { m_inner->BeginTransaction(); }
    void EndTransaction(VSQLTransaction& transaction) override {
        m_inner->EndTransaction(transaction);
    }
    int GetIndex() override { return m_inner->GetIndex(); }
    int GetDBMS() override { return m_inner->GetDBMS(); }
    IDatabaseContext* GetContext() override { return m_inner->GetContext(); }
    IDatabaseApplication* GetApplication() override { return m_inner->GetApplication(); }

private:
    // Not owned.
    ISQLDatabase* m_inner;
};

} // namespace BenchDb
