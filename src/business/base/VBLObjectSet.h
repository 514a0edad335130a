// Business objects of one type keyed by an int (the integer value of their Id, or of the Id of
// what they stand for), in a splay tree with a positional index in key order that is rebuilt
// only when read after a change. The set owns counted copies of what is added (VBLNew).
//
// The key of an element comes from KeyOf; the default reads the element's GetId(). A null Id
// cannot be a key: reading it raises the datum's null error.
//
// Two forms of positional read: GetObject and GetObjectByKey return copies and refuse with
// 616 "VBLObjectSet<Object>::GetObject - Out of range."; GetObjectAt returns the held element
// and refuses with 616 "VBLObjectSet::GetObject - Out of range.".
//
// VBLStateObjectSet adds a recorded int state per key (allowed/denied and the like).
#pragma once

#include "base/VIntMap.h"
#include "base/VKeyedObjectSet.h"
#include "business/base/VBLAllocation.h"
#include "data/VSQLDatum.h"

// 616 with the message of the copying reads, or of GetObjectAt (held).
[[noreturn]] void ThrowObjectSetOutOfRange(bool held);

// The key of an element with a GetId() returning its Id datum.
struct VBLIdKey {
    template <class T>
    int operator()(const T& element) const {
        return static_cast<int>(element.GetId().Value());
    }
};

template <class T, class KeyOf = VBLIdKey>
class VBLObjectSet : private VKeyedObjectSet {
public:
    VBLObjectSet() = default;
    VBLObjectSet(const VBLObjectSet& other) : VKeyedObjectSet() { CopyFrom(other); }
    VBLObjectSet& operator=(const VBLObjectSet& other) {
        if (this != &other) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }
    ~VBLObjectSet() override { VKeyedObjectSet::RemoveAll(); }

    // Stores a copy of the element under its key, or under the key given; when the key is
    // present the copy is dropped and the held element stays. True when inserted.
    bool Add(const T& element) { return Add(KeyOf()(element), element); }
    bool Add(int key, const T& element) {
        if (VKeyedObjectSet::Contains(key))
            return false;
        Item* item = VBLNew<Item>(key, element);
        try {
            Insert(key, item);
        } catch (...) {
            VBLDelete(item);
            throw;
        }
        return true;
    }

    // The element stored under the key, or null.
    T* Find(int key) {
        auto* item = static_cast<Item*>(VKeyedObjectSet::Find(key));
        return item ? &item->element : nullptr;
    }
    bool Contains(int key) { return VKeyedObjectSet::Contains(key); }
    bool Contains(const T& element) { return Contains(KeyOf()(element)); }
    bool ContainsKey(const VSQLDatum& id) { return Contains(KeyOfId(id)); }
    // Destroys the element stored under the key; false when absent.
    bool Remove(int key) { return VKeyedObjectSet::Remove(key); }
    bool Remove(const T& element) { return Remove(KeyOf()(element)); }
    bool RemoveKey(const VSQLDatum& id) { return Remove(KeyOfId(id)); }
    using VKeyedObjectSet::GetCount;
    using VKeyedObjectSet::RebuildIndex;
    using VKeyedObjectSet::RemoveAll;

    // A copy of the element at the position in key order.
    T GetObject(unsigned int position) { return HeldItem(position, false).element; }
    // A copy of the element stored under the Id.
    T GetObjectByKey(const VSQLDatum& id) {
        T* element = Find(KeyOfId(id));
        if (!element)
            ThrowObjectSetOutOfRange(false);
        return *element;
    }
    // The held element at the position in key order.
    T& GetObjectAt(unsigned int position) { return HeldItem(position, true).element; }
    // The key of the element at the position in key order.
    int GetKeyAt(unsigned int position) { return HeldItem(position, true).key; }

private:
    struct Item {
        Item(int key_, const T& element_) : key(key_), element(element_) {}
        int key;
        T element;
    };

    static int KeyOfId(const VSQLDatum& id) { return static_cast<int>(id.Value()); }
    void DestroyObject(void* object) override { VBLDelete(static_cast<Item*>(object)); }

    Item& HeldItem(unsigned int position, bool held) {
        void* object = GetAt(position);
        if (!object)
            ThrowObjectSetOutOfRange(held);
        return *static_cast<Item*>(object);
    }

    void CopyFrom(const VBLObjectSet& other) {
        // The source's index is a cache; filling it does not change the source.
        auto& source = const_cast<VBLObjectSet&>(other);
        for (unsigned int i = 0; i < source.GetCount(); ++i) {
            const Item& item = source.HeldItem(i, true);
            Add(item.key, item.element);
        }
    }
};

template <class T, class KeyOf = VBLIdKey>
class VBLStateObjectSet : public VBLObjectSet<T, KeyOf> {
public:
    VBLStateObjectSet() = default;
    VBLStateObjectSet(const VBLStateObjectSet& other) : VBLObjectSet<T, KeyOf>(other) {
        CopyStates(other);
    }
    VBLStateObjectSet& operator=(const VBLStateObjectSet& other) {
        if (this != &other) {
            VBLObjectSet<T, KeyOf>::operator=(other);
            m_states.DeleteAll();
            CopyStates(other);
        }
        return *this;
    }

    // Records the state of the key, replacing an earlier one.
    void SetState(int key, int state) {
        if (VIntPair* pair = m_states.Find(key))
            pair->value = state;
        else
            m_states.Insert(key, state);
    }
    // The state recorded for the element's key; 616 "VBLStateObjectSet::GetState - Out of
    // range." when none is.
    int GetState(const T& element) { return GetStateOfKey(KeyOf()(element)); }
    int GetStateOfKey(int key);

private:
    void CopyStates(const VBLStateObjectSet& other) {
        auto& source = const_cast<VIntMap&>(other.m_states);
        for (VIntPair* pair = source.First(); pair; pair = source.Next())
            m_states.Insert(pair->key, pair->value);
    }

    VIntMap m_states;
};

[[noreturn]] void ThrowStateOutOfRange();

template <class T, class KeyOf>
int VBLStateObjectSet<T, KeyOf>::GetStateOfKey(int key) {
    VIntPair* pair = m_states.Find(key);
    if (!pair)
        ThrowStateOutOfRange();
    return pair->value;
}
