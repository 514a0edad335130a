// Business objects of one type keyed by their Id's integer value, in a splay tree with a
// positional index in key order that is rebuilt only when read after a change. The set owns
// its objects (copies of what is added).
#pragma once

#include "base/VKeyedObjectSet.h"

#include <memory>

// Raises VBLObjectSoftException 616 for a position beyond the set.
[[noreturn]] void ThrowObjectSetOutOfRange();

template <class T>
class VBLObjectSet : private VKeyedObjectSet {
public:
    VBLObjectSet() = default;
    ~VBLObjectSet() override { VKeyedObjectSet::RemoveAll(); }

    // Stores a copy of the element under key; when the key is present the copy is dropped and
    // the held element stays. True when inserted.
    bool Add(int key, const T& element) {
        auto copy = std::make_unique<T>(element);
        if (!Insert(key, copy.get()))
            return false;
        copy.release();
        return true;
    }
    // The element stored under key, or null.
    T* Find(int key) { return static_cast<T*>(VKeyedObjectSet::Find(key)); }
    using VKeyedObjectSet::Contains;
    // Destroys the element stored under key; false when absent.
    using VKeyedObjectSet::GetCount;
    using VKeyedObjectSet::RebuildIndex;
    using VKeyedObjectSet::Remove;
    using VKeyedObjectSet::RemoveAll;

    // The held element at position index in key order; VBLObjectSoftException 616 when index
    // is not below the count.
    T& GetObjectAt(unsigned int index) {
        void* object = GetAt(index);
        if (!object)
            ThrowObjectSetOutOfRange();
        return *static_cast<T*>(object);
    }

private:
    void DestroyObject(void* object) override { delete static_cast<T*>(object); }
};
