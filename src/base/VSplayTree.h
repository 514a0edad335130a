// A self-adjusting search tree of pointers (top-down splaying), the base of the system's sets
// and maps. Subclasses supply the order and the destruction of items. There is no separate
// iterator: iteration moves the wanted node to the root, so even reading restructures the
// tree and a shared tree needs its owner's lock.
#pragma once

class VSplayTree {
public:
    VSplayTree() = default;
    VSplayTree(const VSplayTree&) = delete;
    VSplayTree& operator=(const VSplayTree&) = delete;
    // Concrete subclasses call DeleteAll in their destructor; the base frees the root node
    // only.
    virtual ~VSplayTree() = 0;

    // Orders a key against a stored item; the root compares the pointers as unsigned numbers.
    virtual int Compare(const void* key, const void* item) const;
    // Destroys an item the tree owns.
    virtual void DeleteItem(void* item) = 0;
    // The key of an item, as Compare expects it; an item is its own key unless a subclass
    // keeps its key inside a record.
    virtual const void* GetItemKey(const void* item) const { return item; }

    // The item equal to key (it becomes the root), or null.
    void* Find(const void* key);
    // True when inserted as the new root; false when an equal item is present, in which case
    // the new item is not stored and stays the caller's.
    bool Insert(void* item);
    // Unlinks the item equal to key without destroying it; true when found.
    bool Remove(const void* key);
    // Unlinks the stored item equal to item and destroys it; true when found. Callers pass
    // the stored item (found first with Find); an equal item that is not the stored one stays
    // the caller's.
    bool Delete(void* item);
    // Destroys every item, without recursion or extra memory.
    void DeleteAll();

    // Smallest or largest item, which becomes the root; null when empty.
    void* First();
    void* Last();
    // The item after the root in key order, which becomes the root; null at the end.
    void* Next();
    // The root's item; null when empty.
    void* Current() const;
    bool IsEmpty() const { return m_root == nullptr; }

protected:
    // Insert without a search, for an item whose key a Find has just failed to find (nothing
    // changed the tree since): the root it left is the key's neighbour. False when the root
    // equals the item.
    bool InsertAfterFailedFind(void* item);

private:
    struct Node {
        void* item;
        Node* left;
        Node* right;
    };

    // Top-down splay of key in the subtree t (not null); returns the subtree's new root.
    Node* Splay(const void* key, Node* t) const;

    Node* m_root = nullptr;
};
