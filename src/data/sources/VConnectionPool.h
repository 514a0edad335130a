// The fixed-size connection pool every data source shares: pool entries with their statement
// logs, the free list with its semaphore, the lost set, the wait indicator and the list of
// live statements.
//
// Lock order where several are held: connect, list, free list (connect and disconnect); list,
// then lost set (marking lost connections). The wait-indicator mutex is held while waiting for
// the semaphore, so with the indicator on, waiting threads queue one behind the other.
#pragma once

#include "base/StringT.h"
#include "base/VIntMap.h"
#include "base/VMutex.h"
#include "base/VPointerArray.h"
#include "base/VSemaphore.h"
#include "base/VStringArray.h"
#include "data/sources/VDataSource.h"

#include <cstdint>
#include <memory>
#include <vector>

// One pooled connection. The driver derives its entry (handles) from it.
class VPoolEntry {
public:
    VPoolEntry() = default;
    VPoolEntry(const VPoolEntry&) = delete;
    VPoolEntry& operator=(const VPoolEntry&) = delete;
    virtual ~VPoolEntry();

    // Position in the pool; the lost set's key.
    int GetNumber() const { return m_number; }

    // The statement texts of the current transaction, in order, for the deadlock replay.
    void LogStatement(const Vantrel::String& text) {
        m_log.AddStringCopy(text);
        m_answered.push_back(0);
    }
    // Notes that the last logged statement answered with a result set, which the caller may
    // have read values from.
    void SetLastAnswered() {
        if (!m_answered.empty())
            m_answered.back() = 1;
    }
    void ClearLog() {
        m_log.RemoveAll();
        m_answered.clear();
    }
    const VStringArray& GetLog() const { return m_log; }
    // Whether replaying the log cannot change what the transaction writes: no statement that
    // answered rows (or is a SELECT) comes before a statement that writes. Values read there
    // (a key read back, a total) may differ once the transaction has been rolled back, and the
    // logged writes would still carry the old ones. The last statement counts as a write
    // unless it is a SELECT or answered rows.
    bool ReplayIsSafe() const;

    // Session flags, cleared whenever the connection is (re)established.
    int dateFormatSet = 0;
    int traceSet = 0;

private:
    friend class VConnectionPool;
    int m_number = 0;
    VStringArray m_log;
    std::vector<unsigned char> m_answered;
};

// What the driver does to an entry as it is lent out.
class IPoolEntrySetup {
public:
    virtual ~IPoolEntrySetup();
    // Tests a connection marked lost and rebuilds it when the test fails.
    virtual void TestLostEntry(VPoolEntry& entry) = 0;
    // Runs the product's trace statements (only when tracing is on and not yet done).
    virtual void RunTraceSetup(VPoolEntry& entry) = 0;
    // Runs the product's session set-up statement (once per connection).
    virtual void RunSessionSetup(VPoolEntry& entry) = 0;
};

class VConnectionPool {
public:
    explicit VConnectionPool(IPoolEntrySetup& setup);
    VConnectionPool(const VConnectionPool&) = delete;
    VConnectionPool& operator=(const VConnectionPool&) = delete;
    ~VConnectionPool();

    // --- Building (under the connect, list and free-list mutexes) ---
    // Creates an empty connection list (the pool exists from here on).
    void Create();
    bool Exists() const { return m_connections != nullptr; }
    // Takes ownership; appends to the connection list and the free list.
    void AddEntry(VPoolEntry* entry);
    // Destroys the entries beyond the first count (a product that allows only one).
    void CutTo(unsigned int count);
    // Creates the semaphore with the entry count as initial and maximum count.
    void Open();
    bool IsOpen() const { return m_semaphore != nullptr; }
    // Destroys the entries and the semaphore, empties the free list and the lost set.
    void Destroy();

    // Entries, under the list mutex; 0 while no pool exists.
    unsigned int GetCount();
    VPoolEntry* GetEntry(unsigned int index) const;

    // --- Lending ---
    // Waits for a free entry, takes the first of the free list, and prepares it (lost test,
    // trace, session set-up); an exception there gives the entry back and is passed on.
    VPoolEntry* Acquire();
    // Appends the entry to the free list and releases the semaphore once.
    void Release(VPoolEntry* entry);

    // --- Lost connections ---
    // Puts every entry into the lost set.
    void MarkAllLost();
    bool IsLost(const VPoolEntry& entry);

    // --- Switches ---
    void EnableWaitIndicator(int enable);
    uint32_t GetWaitIndicator();
    void SetTrace(int trace) { m_trace = trace; }
    int GetTrace() const { return m_trace; }

    // --- Live statements (not owned) ---
    void AddStatement(VDataSource::Stmt* statement);
    void RemoveStatement(VDataSource::Stmt* statement);
    unsigned int GetStatementCount();

    VMutex& GetConnectMutex() { return m_connectMutex; }
    VMutex& GetListMutex() { return m_listMutex; }
    VMutex& GetFreeMutex() { return m_freeMutex; }

    // The replay rule: every logged statement but the last is skipped when it begins with
    // "SELECT " (any case).
    static bool IsSkippedOnReplay(const Vantrel::String& text, bool last);

private:
    class RefArray : public VPointerArray {
    public:
        RefArray() : VPointerArray(32, 32) {}
        ~RefArray() override { RemoveAll(); }
        void DestroyElement(void*) override {}
    };

    IPoolEntrySetup& m_setup;
    std::unique_ptr<VOwnedPointerArray<VPoolEntry>> m_connections;
    RefArray m_free;
    RefArray m_statements;
    std::unique_ptr<VSemaphore> m_semaphore;
    VIntMap m_lost;
    int m_trace = 0;
    int m_waitIndicator = 0;
    uint32_t m_waitCount = 0;
    VMutex m_connectMutex;
    VMutex m_listMutex;
    VMutex m_freeMutex;
    VMutex m_lostMutex;
    VMutex m_waitMutex;
    VMutex m_statementMutex;
};
