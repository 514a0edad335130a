// The block of a row's datums and borrowed characters.
#include "data/RowFields.h"

#include <new>

static_assert(alignof(VSQLDatum) >= alignof(char16_t), "the characters follow the datums");

RowFields::RowFields(size_t count, size_t textChars)
    : m_data(static_cast<VSQLDatum*>(
          ::operator new(count * sizeof(VSQLDatum) + textChars * sizeof(char16_t)))),
      m_room(static_cast<uint32_t>(count)) {}

RowFields& RowFields::operator=(RowFields&& other) noexcept {
    if (&other != this) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_count = std::exchange(other.m_count, 0);
        m_room = std::exchange(other.m_room, 0);
    }
    return *this;
}

void RowFields::Release() noexcept {
    if (m_data == nullptr)
        return;
    // In field order, as a vector of datums goes; the characters go with the block, after
    // every datum that could borrow them.
    for (uint32_t i = 0; i < m_count; ++i)
        m_data[i].~VSQLDatum();
    ::operator delete(m_data);
    m_data = nullptr;
    m_count = 0;
    m_room = 0;
}
