/*
 * Lends a fixed set of connections to threads and decides whether a transaction's logged
 * statements may be run again. Entries are added first, then Open sizes the semaphore to them;
 * Acquire takes a permit, pops the free list and prepares the entry, and Release undoes both steps
 * in reverse. A mark in the lost set makes the next loan test the connection. Each entry judges a
 * logged statement once its successor arrives.
 */
#include "data/sources/VConnectionPool.h"

#include "base/Exception.h"

#include <limits>

using Vantrel::String;

VPoolEntry::~VPoolEntry() = default;

// The last statement's rows may still be read (SetLastAnswered), so it is judged only when
// the next one comes.
void VPoolEntry::BeforeLogging() {
    if (m_log.IsEmpty())
        return;
    const unsigned int last = m_log.GetCount() - 1;
    const bool skipped = m_log.IsSelect(last);
    const bool read = m_log.IsLastAnswered() || skipped;
    // With UPDATE, SELECT, UPDATE, DELETE, logging the DELETE finds the second UPDATE unread while
    // m_readBefore is set by the SELECT, so the log turns unsafe.
    if (!read && m_readBefore)
        m_unsafe = true;
    m_readBefore = m_readBefore || read;
    // Unsafe lasts until ClearLog, so the older texts serve no replay. A SELECT removed below
    // lives on in m_readBefore alone.
    if (m_unsafe)
        m_log.Clear();
    else if (skipped)
        m_log.RemoveLast();
}

void VPoolEntry::LogStatement(const String& text) {
    // Judging must come before Add, because it looks at the last logged text and may remove it.
    BeforeLogging();
    m_log.Add(text.GetView());
}

std::string_view VPoolEntry::LogStatementUtf8(const String& text) {
    BeforeLogging();
    return m_log.AddUtf8(text.GetView());
}

// UPDATE alone may be replayed, and so may SELECT, SELECT. SELECT, UPDATE may not, unless rows the
// UPDATE answered were read.
bool VPoolEntry::ReplayIsSafe() const {
    if (m_unsafe)
        return false;
    if (m_log.IsEmpty() || !m_readBefore)
        return true;
    return m_log.IsLastAnswered() || m_log.IsSelect(m_log.GetCount() - 1);
}

IPoolEntrySetup::~IPoolEntrySetup() = default;

VConnectionPool::VConnectionPool(IPoolEntrySetup& setup) : m_setup(setup) {}

VConnectionPool::~VConnectionPool() {
    Destroy();
}

void VConnectionPool::Create() {
    VScopedLock list(m_listMutex);
    m_connections = std::make_unique<VOwnedPointerArray<VPoolEntry>>();
}

void VConnectionPool::AddEntry(VPoolEntry* entry) {
    VScopedLock list(m_listMutex);
    VScopedLock free(m_freeMutex);
    if (!m_connections) {
        // The pool owns the entry from the call on, so it is deleted even when the call fails.
        delete entry;
        Vantrel::ThrowNeverHere();
    }
    // The count before adding is the new index: the first entry gets 0. CutTo removes from the end
    // only, which keeps numbers and positions equal.
    entry->m_number = static_cast<int>(m_connections->GetCount());
    m_connections->Add(entry);
    m_free.Append(entry);
}

void VConnectionPool::CutTo(unsigned int count) {
    VScopedLock list(m_listMutex);
    VScopedLock free(m_freeMutex);
    if (!m_connections)
        return;
    while (m_connections->GetCount() > count) {
        unsigned int last = m_connections->GetCount() - 1;
        VPoolEntry* entry = m_connections->Get(last);
        // The free list holds a bare pointer, so it must let go before RemoveAt destroys the
        // entry.
        for (unsigned int i = 0; i < m_free.GetCount(); ++i) {
            if (m_free.GetAt(i) == entry) {
                m_free.RemoveIndex(i, false);
                break;
            }
        }
        {
            VScopedLock lost(m_lostMutex);
            m_lost.Delete(entry->GetNumber());
        }
        m_connections->RemoveAt(last);
    }
}

void VConnectionPool::Open() {
    VScopedLock list(m_listMutex);
    long count = m_connections ? static_cast<long>(m_connections->GetCount()) : 0;
    // Permits must match the free list, so this is called once the entries are added and while
    // none is lent out.
    m_semaphore = std::make_unique<VSemaphore>(count, count);
}

void VConnectionPool::Destroy() {
    VScopedLock list(m_listMutex);
    VScopedLock free(m_freeMutex);
    m_free.RemoveAll();
    m_connections.reset();
    m_semaphore.reset();
    VScopedLock lost(m_lostMutex);
    // A new pool numbers from 0 again, and a mark left here would fall on one of its entries.
    m_lost.DeleteAll();
}

unsigned int VConnectionPool::GetCount() {
    VScopedLock list(m_listMutex);
    return m_connections ? m_connections->GetCount() : 0;
}

VPoolEntry* VConnectionPool::GetEntry(unsigned int index) const {
    return m_connections ? m_connections->Get(index) : nullptr;
}

VPoolEntry* VConnectionPool::Acquire() {
    VSemaphore* semaphore = m_semaphore.get();
    if (!semaphore)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    if (m_waitIndicator) {
        VScopedLock wait(m_waitMutex);
        // Counts up when the caller has to wait and down, not below 0, when it does not: busy,
        // busy, free gives 1, 2, 1.
        if (semaphore->TryPeek()) {
            if (m_waitCount != 0)
                --m_waitCount;
        } else if (m_waitCount != std::numeric_limits<uint32_t>::max()) {
            ++m_waitCount;
        }
        semaphore->Wait();
    } else {
        semaphore->Wait();
    }

    VPoolEntry* entry = nullptr;
    {
        // The mutex covers the pop alone, so other threads can borrow and return while this entry
        // is tested and set up.
        VScopedLock free(m_freeMutex);
        if (m_free.IsEmpty())
            throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
        entry = static_cast<VPoolEntry*>(m_free.GetAt(0));
        m_free.RemoveIndex(0, false);
    }

    try {
        bool lost;
        {
            VScopedLock guard(m_lostMutex);
            lost = m_lost.Find(entry->GetNumber()) != nullptr;
        }
        if (lost) {
            // The mark goes only after the test returns; if it throws, the entry stays marked and
            // is tested again at its next loan.
            m_setup.TestLostEntry(*entry);
            VScopedLock guard(m_lostMutex);
            m_lost.Delete(entry->GetNumber());
        }
        // These follow the lost test because a rebuilt connection has its flags cleared and needs
        // its set-up again.
        if (m_trace && !entry->traceSet)
            m_setup.RunTraceSetup(*entry);
        if (!entry->dateFormatSet)
            m_setup.RunSessionSetup(*entry);
    } catch (...) {
        // Gives back both the entry and the permit, so a failed preparation does not shrink the
        // pool.
        Release(entry);
        throw;
    }
    return entry;
}

void VConnectionPool::Release(VPoolEntry* entry) {
    if (!entry)
        return;
    {
        VScopedLock free(m_freeMutex);
        // First in the list: the next borrower takes the connection used last, whose caches
        // (SQLite's pages, the driver's and the server's own) are still warm; an idle one
        // would have to read them again.
        m_free.InsertAt(0, entry);
    }
    // Released only after the insert: a thread woken earlier could find the free list empty and
    // throw.
    if (m_semaphore)
        m_semaphore->Release();
}

void VConnectionPool::MarkAllLost() {
    VScopedLock list(m_listMutex);
    if (!m_connections)
        return;
    VScopedLock lost(m_lostMutex);
    // Entries on loan are marked too; their borrowers keep them, and the test comes at the next
    // loan.
    for (unsigned int i = 0; i < m_connections->GetCount(); ++i)
        m_lost.Insert(m_connections->Get(i)->GetNumber(), 1);
}

void VConnectionPool::MarkLost(const VPoolEntry& entry) {
    VScopedLock lost(m_lostMutex);
    if (m_lost.Find(entry.GetNumber()) == nullptr)
        m_lost.Insert(entry.GetNumber(), 1);
}

void VConnectionPool::ClearLost(const VPoolEntry& entry) {
    VScopedLock lost(m_lostMutex);
    m_lost.Delete(entry.GetNumber());
}

bool VConnectionPool::IsLost(const VPoolEntry& entry) {
    VScopedLock lost(m_lostMutex);
    return m_lost.Find(entry.GetNumber()) != nullptr;
}

void VConnectionPool::EnableWaitIndicator(int enable) {
    VScopedLock wait(m_waitMutex);
    m_waitIndicator = enable;
    m_waitCount = 0;
}

uint32_t VConnectionPool::GetWaitIndicator() {
    return m_waitCount;
}

void VConnectionPool::AddStatement(VDataSource::Stmt* statement) {
    VScopedLock guard(m_statementMutex);
    m_statements.Append(statement);
}

void VConnectionPool::RemoveStatement(VDataSource::Stmt* statement) {
    VScopedLock guard(m_statementMutex);
    // The index is tested before it is lowered, so an empty list ends at once and a count of 3
    // visits 2, 1, 0.
    for (unsigned int i = m_statements.GetCount(); i-- > 0;) {
        if (m_statements.GetAt(i) == statement) {
            m_statements.RemoveIndex(i, false);
            return;
        }
    }
}

unsigned int VConnectionPool::GetStatementCount() {
    VScopedLock guard(m_statementMutex);
    return m_statements.GetCount();
}

bool VConnectionPool::IsSkippedOnReplay(const String& text, bool last) {
    return !last && StartsWithSelect(text.GetView());
}

bool VConnectionPool::StartsWithSelect(std::u16string_view text) {
    return VStatementLog::StartsWithSelect(text);
}
