#include "base/VSplayTree.h"

#include <cstdint>

VSplayTree::~VSplayTree() {
    delete m_root;
}

int VSplayTree::Compare(const void* key, const void* item) const {
    const auto x = reinterpret_cast<uintptr_t>(key);
    const auto y = reinterpret_cast<uintptr_t>(item);
    return x < y ? -1 : (x > y ? 1 : 0);
}

VSplayTree::Node* VSplayTree::Splay(const void* key, Node* t) const {
    // header.right collects the left assembly tree, header.left the right one.
    Node header{nullptr, nullptr, nullptr};
    Node* l = &header;
    Node* r = &header;
    for (;;) {
        const int c = Compare(key, t->item);
        if (c < 0) {
            if (!t->left)
                break;
            if (Compare(key, t->left->item) < 0) {
                Node* y = t->left; // rotate right
                t->left = y->right;
                y->right = t;
                t = y;
                if (!t->left)
                    break;
            }
            r->left = t; // link right
            r = t;
            t = t->left;
        } else if (c > 0) {
            if (!t->right)
                break;
            if (Compare(key, t->right->item) > 0) {
                Node* y = t->right; // rotate left
                t->right = y->left;
                y->left = t;
                t = y;
                if (!t->right)
                    break;
            }
            l->right = t; // link left
            l = t;
            t = t->right;
        } else {
            break;
        }
    }
    l->right = t->left;
    r->left = t->right;
    t->left = header.right;
    t->right = header.left;
    return t;
}

void* VSplayTree::Find(const void* key) {
    if (!m_root)
        return nullptr;
    m_root = Splay(key, m_root);
    return Compare(key, m_root->item) == 0 ? m_root->item : nullptr;
}

bool VSplayTree::Insert(void* item) {
    if (m_root)
        m_root = Splay(GetItemKey(item), m_root);
    return InsertAfterFailedFind(item);
}

bool VSplayTree::InsertAfterFailedFind(void* item) {
    if (!m_root) {
        m_root = new Node{item, nullptr, nullptr};
        return true;
    }
    // A splay for a missing key leaves its predecessor or successor at the root: the new
    // node splits the tree there.
    const int c = Compare(GetItemKey(item), m_root->item);
    if (c == 0)
        return false;
    Node* node = new Node{item, nullptr, nullptr};
    if (c < 0) {
        node->left = m_root->left;
        node->right = m_root;
        m_root->left = nullptr;
    } else {
        node->right = m_root->right;
        node->left = m_root;
        m_root->right = nullptr;
    }
    m_root = node;
    return true;
}

bool VSplayTree::Remove(const void* key) {
    if (!m_root)
        return false;
    m_root = Splay(key, m_root);
    if (Compare(key, m_root->item) != 0)
        return false;
    Node* old = m_root;
    if (old->left) {
        // Every item on the left is smaller than key: splaying it brings the largest up,
        // which has no right child.
        m_root = Splay(key, old->left);
        m_root->right = old->right;
    } else {
        m_root = old->right;
    }
    delete old;
    return true;
}

bool VSplayTree::Delete(void* item) {
    if (!m_root)
        return false;
    const void* key = GetItemKey(item);
    m_root = Splay(key, m_root);
    if (Compare(key, m_root->item) != 0)
        return false;
    void* stored = m_root->item;
    Remove(key);
    DeleteItem(stored);
    return true;
}

void VSplayTree::DeleteAll() {
    while (m_root) {
        Node* node = m_root;
        if (node->left) {
            m_root = node->left; // rotate right
            node->left = m_root->right;
            m_root->right = node;
        } else {
            m_root = node->right;
            void* item = node->item;
            delete node;
            DeleteItem(item);
        }
    }
}

void* VSplayTree::First() {
    if (!m_root)
        return nullptr;
    Node* node = m_root;
    while (node->left)
        node = node->left;
    m_root = Splay(GetItemKey(node->item), m_root);
    return m_root->item;
}

void* VSplayTree::Last() {
    if (!m_root)
        return nullptr;
    Node* node = m_root;
    while (node->right)
        node = node->right;
    m_root = Splay(GetItemKey(node->item), m_root);
    return m_root->item;
}

void* VSplayTree::Next() {
    if (!m_root || !m_root->right)
        return nullptr;
    Node* node = m_root->right;
    while (node->left)
        node = node->left;
    m_root = Splay(GetItemKey(node->item), m_root);
    return m_root->item;
}

void* VSplayTree::Current() const {
    return m_root ? m_root->item : nullptr;
}
