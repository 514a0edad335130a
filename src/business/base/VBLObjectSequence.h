// Business objects in an order of their own, with a lookup from an element's key to its
// position that is rebuilt only when read after a change (an append keeps it current).
//
// VBLObjectSequence owns counted copies of its elements and holds each key at most once:
// inserting an element whose key is held moves it (the held one is removed first).
// VBLObjectSequencePtr holds pointers to elements that someone else owns; a key held twice is
// found at its first position.
//
// Keys come from KeyOf (VBLObjectSet.h; by default the element's Id).
#pragma once

#include "business/base/VBLAllocation.h"
#include "business/base/VBLObjectSet.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

// 616 "<className>::<method> - Out of range.".
[[noreturn]] void ThrowSequenceOutOfRange(const char16_t* className, const char16_t* method);

namespace VBLSequenceIndex {
// After an insert at the position: an element appended to a current index only adds its key
// (a held key keeps its first position); any other insert leaves the index to be rebuilt.
// Sequences are mostly built by appends between lookups, which would otherwise rebuild the
// whole index each time.
inline void NoteInserted(std::unordered_map<int, unsigned int>& positions, bool& changed, int key,
                         size_t at, size_t count) {
    if (!changed && at + 1 == count) {
        try {
            positions.emplace(key, static_cast<unsigned int>(at));
            return;
        } catch (...) {
            // left to the next rebuild
        }
    }
    changed = true;
}
} // namespace VBLSequenceIndex

template <class T, class KeyOf = VBLIdKey>
class VBLObjectSequence {
public:
    VBLObjectSequence() = default;
    VBLObjectSequence(const VBLObjectSequence& other) { CopyFrom(other); }
    VBLObjectSequence& operator=(const VBLObjectSequence& other) {
        if (this != &other) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }
    ~VBLObjectSequence() { RemoveAll(); }

    // Inserts a copy at the index (beyond the end: at the end). A held element with the same
    // key is removed first, so the element moves; when that leaves the index beyond the end
    // the element goes to the end.
    void InsertObjectAt(unsigned int index, const T& element) {
        const int found = FindKey(KeyOf()(element));
        if (found >= 0)
            RemoveObjectAt(static_cast<unsigned int>(found), 1);
        index = std::min<size_t>(index, m_elements.size());
        T* copy = VBLNew<T>(element);
        try {
            m_elements.insert(m_elements.begin() + index, copy);
        } catch (...) {
            VBLDelete(copy);
            throw;
        }
        VBLSequenceIndex::NoteInserted(m_positions, m_changed, KeyOf()(*copy), index,
                                       m_elements.size());
    }
    void Append(const T& element) { InsertObjectAt(GetCount(), element); }

    // Removes up to n elements from the index; 616 "VBLObjectSequence::RemoveObjectAt - Out
    // of range." when the index is not below the count.
    void RemoveObjectAt(unsigned int index, unsigned int n = 1) {
        if (index >= m_elements.size())
            ThrowSequenceOutOfRange(u"VBLObjectSequence", u"RemoveObjectAt");
        const size_t end = std::min<size_t>(m_elements.size(), size_t(index) + n);
        for (size_t i = index; i < end; ++i)
            VBLDelete(m_elements[i]);
        m_elements.erase(m_elements.begin() + index, m_elements.begin() + end);
        m_changed = true;
    }
    void RemoveAll() {
        for (T* element : m_elements)
            VBLDelete(element);
        m_elements.clear();
        m_changed = true;
    }

    // Removes up to n elements from the index; the same refusal as RemoveObjectAt.
    void RemoveObjects(unsigned int index, unsigned int n) { RemoveObjectAt(index, n); }
    // Brings the key index up to date (lookups do it themselves).
    void RebuildIndex() { Rebuild(); }

    // Copies the element at the index into out; the refusal of GetObject.
    void GetObject(T& out, unsigned int index) { out = GetObject(index); }
    // The held element at the index; 616 "VBLObjectSequence::GetObject - Out of range.".
    T& GetObject(unsigned int index) {
        if (index >= m_elements.size())
            ThrowSequenceOutOfRange(u"VBLObjectSequence", u"GetObject");
        return *m_elements[index];
    }
    // The held element with the key; the same refusal when none is held.
    T& GetObjectByKey(int key) {
        const int found = FindKey(key);
        if (found < 0)
            ThrowSequenceOutOfRange(u"VBLObjectSequence", u"GetObject");
        return *m_elements[static_cast<unsigned int>(found)];
    }
    // The position of the element with the key, or -1.
    int FindKey(int key) {
        Rebuild();
        auto found = m_positions.find(key);
        return found == m_positions.end() ? -1 : static_cast<int>(found->second);
    }
    bool Contains(int key) { return FindKey(key) >= 0; }
    unsigned int GetCount() const { return static_cast<unsigned int>(m_elements.size()); }

private:
    void Rebuild() {
        if (!m_changed)
            return;
        m_positions.clear();
        for (unsigned int i = 0; i < m_elements.size(); ++i)
            m_positions.emplace(KeyOf()(*m_elements[i]), i);
        m_changed = false;
    }
    void CopyFrom(const VBLObjectSequence& other) {
        m_elements.reserve(other.m_elements.size());
        m_changed = true;
        try {
            for (const T* element : other.m_elements)
                m_elements.push_back(VBLNew<T>(*element)); // room is reserved
        } catch (...) {
            RemoveAll();
            throw;
        }
    }

    std::vector<T*> m_elements;
    std::unordered_map<int, unsigned int> m_positions;
    bool m_changed = false;
};

template <class T, class KeyOf = VBLIdKey>
class VBLObjectSequencePtr {
public:
    VBLObjectSequencePtr() = default;
    VBLObjectSequencePtr(const VBLObjectSequencePtr&) = delete;
    VBLObjectSequencePtr& operator=(const VBLObjectSequencePtr&) = delete;
    virtual ~VBLObjectSequencePtr() = default;

    // Inserts the pointer at the index (beyond the end: at the end), keeping any element with
    // the same key.
    void InsertAt(unsigned int index, T* element) {
        const size_t at = std::min<size_t>(index, m_elements.size());
        m_elements.insert(m_elements.begin() + at, element);
        VBLSequenceIndex::NoteInserted(m_positions, m_changed, KeyOf()(*element), at,
                                       m_elements.size());
    }
    void Append(T* element) { InsertAt(GetCount(), element); }
    // Inserts the pointer at the index (beyond the end: at the end); an element with the same
    // key is taken out first, so the element moves.
    void InsertObjectAt(unsigned int index, T* element) {
        const int found = FindKey(KeyOf()(*element));
        if (found >= 0) {
            // Taken out and put back where it was (a row added again to the end it is at, as
            // loading does for every entry): only the pointer changes, and the index stays.
            const auto at = static_cast<unsigned int>(found);
            if (std::min<size_t>(index, m_elements.size() - 1) == at) {
                m_elements[at] = element;
                return;
            }
            RemoveAt(at);
        }
        InsertAt(index, element);
    }
    // Appends the pointer; an element with the same key moves to the end.
    virtual void AddObject(T* element) { InsertObjectAt(GetCount(), element); }
    // Drops the pointer at the index (the element stays its owner's); false beyond the end.
    bool RemoveAt(unsigned int index) {
        if (index >= m_elements.size())
            return false;
        m_elements.erase(m_elements.begin() + index);
        m_changed = true;
        return true;
    }
    // Drops up to n pointers from the index; nothing from an index at or past the end.
    void RemoveObjects(unsigned int index, unsigned int n) {
        if (index >= m_elements.size())
            return;
        const size_t end = std::min<size_t>(m_elements.size(), size_t(index) + n);
        m_elements.erase(m_elements.begin() + index, m_elements.begin() + end);
        m_changed = true;
    }
    void RemoveAll() {
        m_elements.clear();
        m_changed = true;
    }

    // The pointer at the index; 616 "VBLObjectSequencePtr::GetObject - Out of range.".
    T* GetObject(unsigned int index) const {
        if (index >= m_elements.size())
            ThrowSequenceOutOfRange(u"VBLObjectSequencePtr", u"GetObject");
        return m_elements[index];
    }
    // The first position of an element with the key, or -1.
    int FindKey(int key) {
        RebuildIndex();
        auto found = m_positions.find(key);
        return found == m_positions.end() ? -1 : static_cast<int>(found->second);
    }
    int FindObject(int key) { return FindKey(key); }
    int FindObject(const T& element) { return FindKey(KeyOf()(element)); }
    // The element with the key, or null.
    T* GetObjectByKey(int key) {
        const int found = FindKey(key);
        return found < 0 ? nullptr : m_elements[static_cast<unsigned int>(found)];
    }
    unsigned int GetCount() const { return static_cast<unsigned int>(m_elements.size()); }
    // Brings the key index up to date (lookups do it themselves).
    void RebuildIndex() {
        if (!m_changed)
            return;
        m_positions.clear();
        for (unsigned int i = 0; i < m_elements.size(); ++i)
            m_positions.emplace(KeyOf()(*m_elements[i]), i); // the first position stays
        m_changed = false;
    }

private:
    std::vector<T*> m_elements;
    std::unordered_map<int, unsigned int> m_positions;
    bool m_changed = false;
};
