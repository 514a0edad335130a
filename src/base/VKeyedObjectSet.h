// A set of objects keyed by an int (compared as an unsigned number), kept in a splay tree,
// with a positional index in key order. The index is rebuilt only when read after a change,
// so a series of insertions costs one rebuild. The set owns its objects and destroys them
// through the subclass's DestroyObject.
#pragma once

#include "base/VPointerArray.h"
#include "base/VSplayTree.h"

class VKeyedObjectSet {
public:
    VKeyedObjectSet();
    VKeyedObjectSet(const VKeyedObjectSet&) = delete;
    VKeyedObjectSet& operator=(const VKeyedObjectSet&) = delete;
    // Concrete subclasses call RemoveAll in their destructor.
    virtual ~VKeyedObjectSet() = 0;

    virtual void DestroyObject(void* object) = 0;

    // Stores the object (not null) under key; false when the key is present (the object stays the
    // caller's).
    bool Insert(int key, void* object);
    // The object stored under key, or null.
    void* Find(int key);
    bool Contains(int key) { return Find(key) != nullptr; }
    // Destroys the object stored under key; false when absent.
    bool Remove(int key);
    // Destroys every object.
    void RemoveAll();

    unsigned int GetCount() const { return m_count; }
    // Refills the index from the tree in key order when a change has made it stale.
    void RebuildIndex();
    // The object at position index in key order (the index is rebuilt first); null when
    // index >= count.
    void* GetAt(unsigned int index);

private:
    struct Record {
        int key;
        void* object;
    };

    class Tree : public VSplayTree {
    public:
        explicit Tree(VKeyedObjectSet& owner) : m_owner(owner) {}
        // Emptied by the owner's RemoveAll while the owner can still destroy objects.
        ~Tree() override = default;
        int Compare(const void* key, const void* item) const override;
        void DeleteItem(void* item) override;
        const void* GetItemKey(const void* item) const override {
            return &static_cast<const Record*>(item)->key;
        }

    private:
        VKeyedObjectSet& m_owner;
    };

    Tree m_tree;
    VCellArray<void*> m_index;
    unsigned int m_count = 0;
    bool m_dirty = false;
};
