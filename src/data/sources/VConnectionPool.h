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
#include "data/sources/VStatementLog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

    // The statement texts of the current transaction that a deadlock replay runs, in order.
    // Only what a replay needs is kept: an earlier SELECT, which a replay skips, leaves no text
    // but counts as a read; once a write follows a read the replay is refused whatever comes
    // later, and the log keeps only its last statement.
    void LogStatement(const Vantrel::String& text);
    // Logs the text as UTF-8, for a driver that takes narrow text, and answers the kept bytes:
    // they stay put until the next statement is logged or the log is cleared.
    std::string_view LogStatementUtf8(const Vantrel::String& text);
    // Notes that the caller read rows the last logged statement answered.
    void SetLastAnswered() { m_log.SetLastAnswered(); }
    void ClearLog() {
        m_log.Clear();
        m_readBefore = false;
        m_unsafe = false;
    }
    // The statements kept for a replay, the last logged one last.
    unsigned int GetLogCount() const { return m_log.GetCount(); }
    Vantrel::String GetLogged(unsigned int index) const { return m_log.GetText(index); }
    // Whether replaying the log cannot change what the transaction writes: no statement whose
    // rows were read (or that is a SELECT) comes before a statement that writes. Values read there
    // (a key read back, a total) may differ once the transaction has been rolled back, and the
    // logged writes would still carry the old ones. The last statement counts as a write
    // unless it is a SELECT or its rows were read.
    bool ReplayIsSafe() const;

    // Session flags, cleared whenever the connection is (re)established.
    int dateFormatSet = 0;
    int traceSet = 0;

private:
    friend class VConnectionPool;
    // Judges the last logged statement before the next one is logged.
    void BeforeLogging();

    int m_number = 0;
    VStatementLog m_log;
    bool m_readBefore = false; // a statement before the last one was a read
    bool m_unsafe = false;     // a write followed a read before the last statement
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
    // Puts the entry first in the free list (it is lent again first) and releases the semaphore
    // once.
    void Release(VPoolEntry* entry);

    // --- Lost connections ---
    // Puts every entry into the lost set.
    void MarkAllLost();
    // Puts one entry into the lost set: it is tested (or rebuilt) when next lent out.
    void MarkLost(const VPoolEntry& entry);
    // Takes the entry out of the lost set (it was rebuilt while lent out).
    void ClearLost(const VPoolEntry& entry);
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
    // Whether the text begins with "SELECT " (any case).
    static bool StartsWithSelect(std::u16string_view text);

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
