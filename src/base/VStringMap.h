// String-keyed maps on the splay tree. Keys compare ignoring ASCII case, whatever case flag
// a key string carries (one rule, so that the tree's order holds).
#pragma once

#include "base/StringT.h"
#include "base/VSplayTree.h"

// A heap key string and a value pointer.
struct VStringMapEntry {
    Vantrel::String* key;
    void* value;
};

// Maps key strings to value pointers. The map owns its entries; the subclass decides what
// becomes of each entry's key and value, and calls DeleteAll in its destructor.
class VStringMap : public VSplayTree {
public:
    VStringMap() = default;

    int Compare(const void* key, const void* item) const override;
    // Disposes of the entry's key and value through DestroyEntry, then frees the entry.
    void DeleteItem(void* item) final;
    const void* GetItemKey(const void* item) const override {
        return static_cast<const VStringMapEntry*>(item)->key;
    }
    virtual void DestroyEntry(Vantrel::String* key, void* value) = 0;

    // Stores key and value; false when the key is present, in which case key and value stay
    // the caller's.
    bool Insert(Vantrel::String* key, void* value);
    VStringMapEntry* Find(const Vantrel::String& key) {
        return static_cast<VStringMapEntry*>(VSplayTree::Find(&key));
    }
    // The value stored under the key, or null.
    void* FindValue(const Vantrel::String& key);
    // Removes the entry stored under the key and disposes of it; false when absent.
    bool Delete(const Vantrel::String& key);

    VStringMapEntry* First() { return static_cast<VStringMapEntry*>(VSplayTree::First()); }
    VStringMapEntry* Last() { return static_cast<VStringMapEntry*>(VSplayTree::Last()); }
    VStringMapEntry* Next() { return static_cast<VStringMapEntry*>(VSplayTree::Next()); }
    VStringMapEntry* Current() const {
        return static_cast<VStringMapEntry*>(VSplayTree::Current());
    }
};

// A name (copied into the record) and an int.
struct VStringIntPair {
    Vantrel::String name;
    int value;
};

// Maps names to ints. The map owns its records.
class VStringIntMap : public VSplayTree {
public:
    VStringIntMap() = default;
    ~VStringIntMap() override { DeleteAll(); }

    int Compare(const void* key, const void* item) const override;
    void DeleteItem(void* item) override { delete static_cast<VStringIntPair*>(item); }
    const void* GetItemKey(const void* item) const override {
        return &static_cast<const VStringIntPair*>(item)->name;
    }

    // Stores a copy of the record; false (copy destroyed) when the name is present.
    bool InsertRecord(const VStringIntPair& record);
    bool Insert(const Vantrel::String& name, int value);
    VStringIntPair* Find(const Vantrel::String& name) {
        return static_cast<VStringIntPair*>(VSplayTree::Find(&name));
    }
    // Removes and destroys the record stored under the name; false when absent.
    bool Delete(const Vantrel::String& name);

    VStringIntPair* First() { return static_cast<VStringIntPair*>(VSplayTree::First()); }
    VStringIntPair* Last() { return static_cast<VStringIntPair*>(VSplayTree::Last()); }
    VStringIntPair* Next() { return static_cast<VStringIntPair*>(VSplayTree::Next()); }
    VStringIntPair* Current() const { return static_cast<VStringIntPair*>(VSplayTree::Current()); }
};
