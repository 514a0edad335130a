// The datums of one row in a single heap block, followed by room for the characters that its
// text datums may borrow (see VSQLDatum::BorrowedText). A fetched row's block also holds the row
// object itself, in front of the datums (see Row::NewInBlock): the row, its datums and its
// texts cost one allocation. Moving hands the whole block over; the datums are destroyed before
// the block, and with it the borrowed characters, goes.
#pragma once

#include "data/VSQLDatum.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class RowFields {
public:
    RowFields() = default;
    // Room for count datums and textChars characters; no datum is made yet (see Emplace).
    RowFields(size_t count, size_t textChars);
    // The same, with front bytes of room before the datums (a multiple of the datum's
    // alignment), for the row that will hold them.
    RowFields(size_t count, size_t textChars, size_t front);
    RowFields(RowFields&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_count(std::exchange(other.m_count, 0)),
          m_room(std::exchange(other.m_room, 0)), m_front(std::exchange(other.m_front, 0)) {}
    RowFields& operator=(RowFields&& other) noexcept;
    RowFields(const RowFields&) = delete;
    RowFields& operator=(const RowFields&) = delete;
    ~RowFields() { Release(); }

    // Makes the next datum in field order from the arguments, within the room reserved. A
    // datum whose construction fails is not counted, so the block stays consistent.
    template <class... Args>
    VSQLDatum& Emplace(Args&&... args) {
        VSQLDatum* datum = new (m_data + m_count) VSQLDatum(std::forward<Args>(args)...);
        ++m_count;
        return *datum;
    }

    size_t size() const { return m_count; }
    VSQLDatum* data() { return m_data; }
    const VSQLDatum* data() const { return m_data; }
    VSQLDatum& operator[](size_t index) { return m_data[index]; }
    const VSQLDatum& operator[](size_t index) const { return m_data[index]; }
    // The character room after the datums (valid once every reserved datum is made).
    char16_t* Texts() { return reinterpret_cast<char16_t*>(m_data + m_room); }
    // The room before the datums, or null without one.
    void* Front() { return m_front != 0 ? reinterpret_cast<char*>(m_data) - m_front : nullptr; }
    // Destroys the datums, keeping the block (and with it whatever lies in its front room).
    void Clear() noexcept;

private:
    void Release() noexcept;

    VSQLDatum* m_data = nullptr;
    uint32_t m_count = 0; // datums made
    uint32_t m_room = 0;  // datums reserved
    uint32_t m_front = 0; // bytes of the block before the datums
};
