// An open-addressing hash table with linear probing. Subclasses supply hashing, key equality
// and the destruction of entries; the table never locks. The load stays below four fifths by
// doubling the slot array.
#pragma once

class VHashTable {
public:
    struct Entry {
        void* key;
        void* value;
        int hash;
    };

    VHashTable(const VHashTable&) = delete;
    VHashTable& operator=(const VHashTable&) = delete;
    // Concrete subclasses call RemoveAll in their destructor; the base frees the slot array.
    virtual ~VHashTable() = 0;

    // Destroys what the entry's key and value own; the table frees the entry itself.
    virtual void DeleteItem(Entry* entry) = 0;
    virtual bool Equals(const void* a, const void* b) const = 0;
    virtual int Hash(const void* key) const = 0;

    // True when inserted; false when an equal key is present (nothing stored, key and value
    // stay the caller's).
    bool Insert(void* key, void* value);
    // True and the slot index when the key is present.
    bool Find(const void* key, unsigned int& slot);
    // The key's entry, or null.
    Entry* FindValue(const void* key);
    // Destroys and frees the key's entry and repairs the probe run; false when absent.
    bool Remove(const void* key);
    // Removes the entry in slot, destroying it only when destroy is set and repairing the
    // probe run only when repair is set. ERROR_OUTOFRANGE for a free or out-of-range slot.
    void RemoveAt(unsigned int slot, bool destroy, bool repair);
    // Destroys and frees every entry; the slot array stays allocated.
    void RemoveAll();

    unsigned int GetCount() const { return m_count; }
    unsigned int GetCapacity() const { return m_capacity; }
    // The entry in slot, null when the slot is free; ERROR_OUTOFRANGE beyond the capacity.
    const Entry* GetEntryAt(unsigned int slot) const;

    // Statistics only: successful lookups, and the probe distance of the last one.
    unsigned int GetHits() const { return m_hits; }
    unsigned int GetLastProbeDistance() const { return m_lastProbeDistance; }

protected:
    // An initial capacity of 0 means 64.
    explicit VHashTable(unsigned int initialCapacity = 0);

private:
    unsigned int Home(int hash) const { return static_cast<unsigned int>(hash) % m_capacity; }
    // The slot of the key, or m_capacity when absent.
    unsigned int Lookup(const void* key);
    void Grow();
    // Moves the rest of the probe run after the freed slot back where needed.
    void Repair(unsigned int freed);

    unsigned int m_initialCapacity;
    unsigned int m_count = 0;
    unsigned int m_capacity;
    Entry** m_slots;
    unsigned int m_hits = 0;
    unsigned int m_lastProbeDistance = 0;
};
