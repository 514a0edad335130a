// Allocation of business objects, counted per thread so that the page dispatcher can tell a
// module that leaves business objects alive: it reads GetLiveBusinessObjectCount before and
// after the module (VBLLeakCheck does both) and reports the difference.
//
// VBLObject routes its operator new and delete through AllocateBusinessObject and
// FreeBusinessObject; the containers make and destroy their element copies with VBLNew and
// VBLDelete, so elements of any type count as well.
#pragma once

#include "base/StringT.h"

#include <cstddef>
#include <new>
#include <utility>

// Adds 1 to the calling thread's count, then allocates size bytes.
void* AllocateBusinessObject(size_t size);
// Subtracts 1 from the calling thread's count, then releases the block (null: nothing).
void FreeBusinessObject(void* block);
// The calling thread's count of live business objects.
int GetLiveBusinessObjectCount();

// A counted heap copy of an object (its own operator new is not used).
template <class T, class... Args>
T* VBLNew(Args&&... args) {
    void* block = AllocateBusinessObject(sizeof(T));
    try {
        return ::new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        FreeBusinessObject(block);
        throw;
    }
}

// Destroys an object made by VBLNew (null: nothing).
template <class T>
void VBLDelete(T* object) {
    if (!object)
        return;
    object->~T();
    FreeBusinessObject(object);
}

// The thread's count when made, compared with its count later.
class VBLLeakCheck {
public:
    VBLLeakCheck() : m_start(GetLiveBusinessObjectCount()) {}
    // Objects made since and still alive (negative when more were released).
    int GetDifference() const { return GetLiveBusinessObjectCount() - m_start; }
    // "<difference> memory leak(s) detected in module <module>:\n".
    static Vantrel::String LeakLine(int difference, const char16_t* module);

private:
    int m_start;
};
