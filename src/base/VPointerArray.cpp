#include "base/VPointerArray.h"

#include "base/Exception.h"

#include <algorithm>
#include <cstring>

using Vantrel::Exception;

VPointerArray::VPointerArray(unsigned int growStep, unsigned int initialCapacity)
    : m_growStep(growStep ? growStep : 1), m_initialCapacity(initialCapacity),
      m_capacity(initialCapacity), m_storageSize(initialCapacity),
      m_elements(new void*[initialCapacity]) {}

VPointerArray::~VPointerArray() {
    delete[] m_elements;
}

int VPointerArray::Compare(const void* a, const void* b) const {
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void VPointerArray::InsertAt(unsigned int index, void* element) {
    if (index > m_count)
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    if (m_count == 0xFFFFFFFFu)
        throw Exception(Vantrel::ERROR_OVERFLOW);
    if (m_count >= m_capacity) {
        // The capacity grows linearly; the last step stops at the largest count the array
        // can hold.
        const unsigned int capacity = static_cast<unsigned int>(
            std::min<uint64_t>(uint64_t(m_count) + m_growStep, 0xFFFFFFFFu));
        if (capacity > m_storageSize) {
            // Storage at least doubles, so that a long series of insertions copies every
            // pointer a few times in all rather than once per grow step.
            const unsigned int size = static_cast<unsigned int>(std::min<uint64_t>(
                std::max<uint64_t>(capacity, uint64_t(m_storageSize) * 2), 0xFFFFFFFFu));
            void** elements = new void*[size];
            if (m_count)
                std::memcpy(elements, m_elements, sizeof(void*) * m_count);
            delete[] m_elements;
            m_elements = elements;
            m_storageSize = size;
        }
        m_capacity = capacity;
    }
    if (index < m_count)
        std::memmove(m_elements + index + 1, m_elements + index, sizeof(void*) * (m_count - index));
    m_elements[index] = element;
    ++m_count;
}

unsigned int VPointerArray::Append(void* element) {
    const unsigned int index = m_count;
    InsertAt(index, element);
    return index;
}

void VPointerArray::ThrowOutOfRange() {
    throw Exception(Vantrel::ERROR_OUTOFRANGE);
}

void*& VPointerArray::At(unsigned int index) {
    if (index >= m_count)
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    return m_elements[index];
}

void* VPointerArray::Extract(unsigned int index) {
    void* element = m_elements[index];
    --m_count;
    if (index < m_count)
        std::memmove(m_elements + index, m_elements + index + 1, sizeof(void*) * (m_count - index));
    return element;
}

bool VPointerArray::RemoveAt(unsigned int index) {
    if (index >= m_count)
        return false;
    // Out of the array before it is destroyed, so a destructor that reaches back into the
    // array finds it consistent.
    DestroyElement(Extract(index));
    return true;
}

void VPointerArray::RemoveIndex(unsigned int index, bool destroy) {
    if (index >= m_count)
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    void* element = Extract(index);
    if (destroy)
        DestroyElement(element);
}

bool VPointerArray::RemoveLast() {
    if (m_count == 0)
        return false;
    RemoveIndex(m_count - 1, true);
    return true;
}

void VPointerArray::RemoveAll() {
    while (m_count)
        DestroyElement(m_elements[--m_count]);
}
