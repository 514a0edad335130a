// The block of a row's datums and borrowed characters.
#include "data/RowFields.h"

#include <new>

static_assert(alignof(VSQLDatum) >= alignof(char16_t), "the characters follow the datums");

RowFields::RowFields(size_t count, size_t textChars) : RowFields(count, textChars, 0) {}

RowFields::RowFields(size_t count, size_t textChars, size_t front)
    : m_data(reinterpret_cast<VSQLDatum*>(
          static_cast<char*>(
              ::operator new(front + count * sizeof(VSQLDatum) + textChars * sizeof(char16_t))) +
          front)),
      m_room(static_cast<uint32_t>(count)), m_front(static_cast<uint32_t>(front)) {}

RowFields& RowFields::operator=(RowFields&& other) noexcept {
    if (&other != this) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_count = std::exchange(other.m_count, 0);
        m_room = std::exchange(other.m_room, 0);
        m_front = std::exchange(other.m_front, 0);
    }
    return *this;
}

void RowFields::Clear() noexcept {
    // In field order, as a vector of datums goes.
    for (uint32_t i = 0; i < m_count; ++i)
        m_data[i].~VSQLDatum();
    m_count = 0;
}

void RowFields::Release() noexcept {
    if (m_data == nullptr)
        return;
    // The characters go with the block, after every datum that could borrow them.
    Clear();
    ::operator delete(reinterpret_cast<char*>(m_data) - m_front);
    m_data = nullptr;
    m_room = 0;
    m_front = 0;
}
