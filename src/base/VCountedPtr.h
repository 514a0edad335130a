// Reference-counted owning handles: every copy shares one block {object, owns, deleter,
// count}, and the last copy to go destroys the object (when the block owns it) and frees the
// block.
//
// How the object is destroyed is kept in the block (the deleter given with the object; plain
// delete by default), so every copy destroys it the same way, whichever copy goes last, in
// Release, assignment or its destructor alike.
//
// Assignment takes a reference on the new block before it drops the old one, so that
// `p = p->next` works when p's object holds the only other reference to next.
#pragma once

#include <atomic>

// Counts without locking: all copies of one handle are used on one thread at a time, or
// under their owner's lock.
template <class T>
class VCountedPtr {
public:
    // Destroys an owned object when its last handle goes (never called with null).
    using Deleter = void (*)(T* object);
    static void DeleteWithDelete(T* object) { delete object; }

    VCountedPtr() = default;
    // owns 0: the handle only refers to the object, which survives the last copy.
    explicit VCountedPtr(T* object, int owns = 1, Deleter deleter = &DeleteWithDelete)
        : m_block(new Block{object, owns, deleter, 1}) {}
    VCountedPtr(const VCountedPtr& other) : m_block(other.m_block) {
        if (m_block)
            ++m_block->count;
    }
    VCountedPtr& operator=(const VCountedPtr& other) {
        if (m_block == other.m_block)
            return *this;
        Block* block = other.m_block; // other may be gone once ours is released
        if (block)
            ++block->count;
        Release();
        m_block = block;
        return *this;
    }
    virtual ~VCountedPtr() { Release(); }

    T* Get() const { return m_block ? m_block->object : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    // Number of handles sharing the block; 0 without one.
    int GetCount() const { return m_block ? m_block->count : 0; }

    // Drops this handle's reference, destroying the object through the block's deleter when
    // it was the last; the handle refers to nothing afterwards.
    void Release() {
        Block* block = m_block;
        if (!block)
            return;
        m_block = nullptr;
        if (--block->count != 0)
            return;
        T* object = block->object;
        block->object = nullptr;
        if (block->owns && object)
            block->deleter(object);
        delete block;
    }

private:
    struct Block {
        T* object;
        int owns;
        Deleter deleter;
        int count;
    };

    Block* m_block = nullptr;
};

// The same handle with a shared count that several threads may change at once: copying,
// dropping and reading the object pointer are safe from several threads. The object itself is
// not made thread-safe; it is destroyed by the thread that drops the last reference.
template <class T>
class VLockedCountedPtr {
public:
    using Deleter = void (*)(T* object);
    static void DeleteWithDelete(T* object) { delete object; }

    VLockedCountedPtr() = default;
    explicit VLockedCountedPtr(T* object, int owns = 1, Deleter deleter = &DeleteWithDelete)
        : m_block(new Block(object, owns, deleter)) {
        AddRef();
    }
    VLockedCountedPtr(const VLockedCountedPtr& other) : m_block(other.m_block) {
        if (m_block)
            AddRef();
    }
    VLockedCountedPtr& operator=(const VLockedCountedPtr& other) {
        if (m_block == other.m_block)
            return *this;
        Block* block = other.m_block; // other may be gone once ours is released
        if (block)
            block->count.fetch_add(1, std::memory_order_relaxed);
        Release();
        m_block = block;
        return *this;
    }
    virtual ~VLockedCountedPtr() { Release(); }

    // The object pointer. It changes only when the last handle goes, so while this handle
    // holds its reference it can be read as it is.
    T* Get() const {
        if (!m_block)
            return nullptr;
        return m_block->object;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // Count + 1 and count - 1, atomically; the new count (0 without a block). ReleaseRef only
    // counts: the handle stays and nothing is destroyed.
    int AddRef() {
        if (!m_block)
            return 0;
        return m_block->count.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    int ReleaseRef() {
        if (!m_block)
            return 0;
        // Release order for this thread's use of the object; the thread that takes the count
        // to 0 acquires everyone's before it destroys the object.
        int count = m_block->count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        return count;
    }

    // As VCountedPtr::Release.
    void Release() {
        if (!m_block)
            return;
        int count = ReleaseRef();
        Block* block = m_block;
        m_block = nullptr;
        if (count != 0)
            return;
        // No handle is left to share the block: no other thread can reach it from here on.
        T* object = block->object;
        block->object = nullptr;
        if (block->owns && object)
            block->deleter(object);
        delete block;
    }

private:
    struct Block {
        Block(T* o, int w, Deleter d) : object(o), owns(w), deleter(d) {}
        T* object; // set before the first reference and cleared after the last
        int owns;
        Deleter deleter;
        std::atomic<int> count{0};
    };

    Block* m_block = nullptr;
};
