#include "base/VHashTable.h"

#include "base/Exception.h"

#include <memory>

using Vantrel::Exception;

VHashTable::VHashTable(unsigned int initialCapacity)
    : m_initialCapacity(initialCapacity ? initialCapacity : 64), m_capacity(m_initialCapacity),
      m_slots(new Entry*[m_capacity]()) {}

VHashTable::~VHashTable() {
    delete[] m_slots;
}

void VHashTable::Grow() {
    if (m_capacity > 0x7FFFFFFFu)
        throw Exception(Vantrel::ERROR_OVERFLOW);
    const unsigned int capacity = m_capacity * 2;
    Entry** slots = new Entry*[capacity]();
    Entry** old = m_slots;
    const unsigned int oldCapacity = m_capacity;
    m_slots = slots;
    m_capacity = capacity;
    for (unsigned int i = 0; i < oldCapacity; ++i) {
        if (Entry* entry = old[i]) {
            unsigned int slot = Home(entry->hash);
            while (m_slots[slot])
                slot = (slot + 1) % m_capacity;
            m_slots[slot] = entry;
        }
    }
    delete[] old;
}

bool VHashTable::Insert(void* key, void* value) {
    // The count stays below the capacity (below four fifths of it from 5 slots on), so
    // probing always reaches a free slot.
    if (m_count + 1 >= (m_capacity / 5) * 4)
        Grow();
    const int hash = Hash(key);
    unsigned int slot = Home(hash);
    while (Entry* entry = m_slots[slot]) {
        if (entry->hash == hash && Equals(key, entry->key))
            return false;
        slot = (slot + 1) % m_capacity;
    }
    m_slots[slot] = new Entry{key, value, hash};
    ++m_count;
    return true;
}

unsigned int VHashTable::Lookup(const void* key) {
    const int hash = Hash(key);
    unsigned int slot = Home(hash);
    for (unsigned int distance = 0; distance < m_capacity; ++distance) {
        Entry* entry = m_slots[slot];
        if (!entry)
            break;
        if (entry->hash == hash && Equals(entry->key, key)) {
            ++m_hits;
            m_lastProbeDistance = distance;
            return slot;
        }
        slot = (slot + 1) % m_capacity;
    }
    return m_capacity;
}

bool VHashTable::Find(const void* key, unsigned int& slot) {
    const unsigned int found = Lookup(key);
    if (found == m_capacity)
        return false;
    slot = found;
    return true;
}

VHashTable::Entry* VHashTable::FindValue(const void* key) {
    const unsigned int slot = Lookup(key);
    return slot == m_capacity ? nullptr : m_slots[slot];
}

bool VHashTable::Remove(const void* key) {
    const unsigned int slot = Lookup(key);
    if (slot == m_capacity)
        return false;
    RemoveAt(slot, true, true);
    return true;
}

void VHashTable::RemoveAt(unsigned int slot, bool destroy, bool repair) {
    if (slot >= m_capacity || !m_slots[slot])
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    std::unique_ptr<Entry> entry(m_slots[slot]);
    m_slots[slot] = nullptr;
    --m_count;
    if (repair)
        Repair(slot);
    if (destroy)
        DeleteItem(entry.get());
}

void VHashTable::Repair(unsigned int freed) {
    unsigned int slot = freed;
    for (;;) {
        slot = (slot + 1) % m_capacity;
        Entry* entry = m_slots[slot];
        if (!entry)
            return;
        // The entry stays when its home lies, in probe order, after the freed slot and not
        // after its own position: probing from home still reaches it without passing the gap.
        const unsigned int home = Home(entry->hash);
        const unsigned int fromFreed = (home + m_capacity - freed) % m_capacity;
        const unsigned int toSlot = (slot + m_capacity - freed) % m_capacity;
        if (fromFreed != 0 && fromFreed <= toSlot)
            continue;
        m_slots[freed] = entry;
        m_slots[slot] = nullptr;
        freed = slot;
    }
}

void VHashTable::RemoveAll() {
    for (unsigned int i = 0; i < m_capacity && m_count; ++i) {
        if (m_slots[i])
            RemoveAt(i, true, false);
    }
}

const VHashTable::Entry* VHashTable::GetEntryAt(unsigned int slot) const {
    if (slot >= m_capacity)
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    return m_slots[slot];
}
