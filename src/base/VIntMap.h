// A map from int keys to int values, the keys ordered as unsigned 32-bit numbers.
#pragma once

#include "base/VSplayTree.h"

struct VIntPair {
    int key;
    int value;
};

class VIntMap : public VSplayTree {
public:
    VIntMap() = default;
    ~VIntMap() override { DeleteAll(); }

    int Compare(const void* key, const void* item) const override;
    void DeleteItem(void* item) override { delete static_cast<VIntPair*>(item); }
    const void* GetItemKey(const void* item) const override {
        return &static_cast<const VIntPair*>(item)->key;
    }

    // True when inserted; false when the key is present (nothing stored).
    bool Insert(int key, int value);
    // The record stored under key, or null.
    VIntPair* Find(int key) { return static_cast<VIntPair*>(VSplayTree::Find(&key)); }
    // Removes and frees the record stored under key; false when absent.
    bool Delete(int key);

    VIntPair* First() { return static_cast<VIntPair*>(VSplayTree::First()); }
    VIntPair* Last() { return static_cast<VIntPair*>(VSplayTree::Last()); }
    VIntPair* Next() { return static_cast<VIntPair*>(VSplayTree::Next()); }
    VIntPair* Current() const { return static_cast<VIntPair*>(VSplayTree::Current()); }
};
