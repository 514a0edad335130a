// A growable array of pointers. Whether the array owns what it points to is decided by the
// subclass's DestroyElement; the array itself never locks.
#pragma once

#include <cstdint>
#include <type_traits>

class VPointerArray {
public:
    VPointerArray(const VPointerArray&) = delete;
    VPointerArray& operator=(const VPointerArray&) = delete;
    // Concrete subclasses call RemoveAll in their destructor; the base frees the array only.
    virtual ~VPointerArray() = 0;

    // Frees the element (or does nothing, for arrays that do not own their elements).
    virtual void DestroyElement(void* element) = 0;
    // Orders two elements; the root compares the pointer values as unsigned numbers.
    virtual int Compare(const void* a, const void* b) const;

    // index may be 0 to count (count appends). ERROR_OUTOFRANGE beyond that, ERROR_OVERFLOW
    // when the count cannot grow. A full array's capacity grows linearly, by the grow step;
    // the storage behind it grows geometrically, so that n insertions copy O(n) pointers.
    void InsertAt(unsigned int index, void* element);
    // InsertAt(count, element); returns the index the element got.
    unsigned int Append(void* element);

    // The element at index; ERROR_OUTOFRANGE when index >= count. Inline: the readers of
    // every list walk their elements through it.
    void* GetAt(unsigned int index) const {
        if (index >= m_count)
            ThrowOutOfRange();
        return m_elements[index];
    }
    // The slot at index, so the element can be replaced without destroying it.
    void*& At(unsigned int index);

    // Destroys the element and moves the later ones down; false when index >= count.
    bool RemoveAt(unsigned int index);
    // RemoveAt without a result.
    void EraseAt(unsigned int index) { RemoveAt(index); }
    // Takes the element out, destroying it only when destroy is set; ERROR_OUTOFRANGE when
    // index >= count.
    void RemoveIndex(unsigned int index, bool destroy);
    // Destroys the last element; false when the array is empty.
    bool RemoveLast();
    // Destroys every element from the last to the first; the storage stays allocated.
    void RemoveAll();

    unsigned int GetCount() const { return m_count; }
    unsigned int GetCapacity() const { return m_capacity; }
    // Slots allocated: at least the capacity, more once the array has grown.
    unsigned int GetStorageSize() const { return m_storageSize; }
    unsigned int GetGrowStep() const { return m_growStep; }
    unsigned int GetInitialCapacity() const { return m_initialCapacity; }
    bool IsEmpty() const { return m_count == 0; }

protected:
    // A grow step of 0 is taken as 1, so that a full array can always grow.
    explicit VPointerArray(unsigned int growStep = 32, unsigned int initialCapacity = 32);

private:
    // Takes the element at index out of the array (index < count).
    void* Extract(unsigned int index);
    [[noreturn]] static void ThrowOutOfRange();

    unsigned int m_growStep;
    unsigned int m_initialCapacity;
    unsigned int m_count = 0;
    unsigned int m_capacity;
    unsigned int m_storageSize;
    void** m_elements;
};

// Owns objects with a virtual destructor; elements are deleted through it (null ignored).
template <class T>
class VOwnedPointerArray : public VPointerArray {
    static_assert(std::has_virtual_destructor_v<T>,
                  "owned polymorphic elements need a virtual destructor");

public:
    explicit VOwnedPointerArray(unsigned int growStep = 32, unsigned int initialCapacity = 32)
        : VPointerArray(growStep, initialCapacity) {}
    ~VOwnedPointerArray() override { RemoveAll(); }

    void DestroyElement(void* element) override { delete static_cast<T*>(element); }

    unsigned int Add(T* element) { return Append(element); }
    T* Get(unsigned int index) const { return static_cast<T*>(GetAt(index)); }
};

// Owns records of exactly type T (a pair of strings, a name with a list of its own ...).
template <class T>
class VOwnedRecordArray : public VPointerArray {
public:
    explicit VOwnedRecordArray(unsigned int growStep = 32, unsigned int initialCapacity = 32)
        : VPointerArray(growStep, initialCapacity) {}
    ~VOwnedRecordArray() override { RemoveAll(); }

    void DestroyElement(void* element) override { delete static_cast<T*>(element); }

    unsigned int Add(T* record) { return Append(record); }
    T* Get(unsigned int index) const { return static_cast<T*>(GetAt(index)); }
};

// Owns cells holding one word (an int or a pointer); a cell has nothing to destroy but
// itself.
template <class W>
class VCellArray : public VPointerArray {
    static_assert(std::is_trivially_copyable_v<W> && std::is_trivially_destructible_v<W> &&
                      sizeof(W) <= sizeof(void*),
                  "a cell holds one word");

public:
    explicit VCellArray(unsigned int growStep = 32, unsigned int initialCapacity = 32)
        : VPointerArray(growStep, initialCapacity) {}
    ~VCellArray() override { RemoveAll(); }

    void DestroyElement(void* element) override { delete static_cast<W*>(element); }

    // Appends a cell holding a copy of the word; returns the index it got.
    unsigned int AppendCopy(W word) {
        W* cell = new W(word);
        try {
            return Append(cell);
        } catch (...) {
            delete cell;
            throw;
        }
    }
    // The word held by the cell at index; ERROR_OUTOFRANGE when index >= count.
    W GetWord(unsigned int index) const { return *static_cast<const W*>(GetAt(index)); }
};
