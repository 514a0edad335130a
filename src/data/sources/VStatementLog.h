// The statement texts of one transaction, kept in order for a deadlock replay.
//
// A write-only transaction may log a hundred thousand statements, so the texts are copied
// into chunks that never move once written: logging neither regrows nor recopies what came
// before, and a text that begins as the last one kept whole keeps only the rest. Each text is
// kept in the form its connection runs it in: UTF-16, or UTF-8 for a driver that is handed
// narrow text, whose converted bytes are then what the driver is given.
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class VStatementLog {
public:
    VStatementLog() = default;
    VStatementLog(const VStatementLog&) = delete;
    VStatementLog& operator=(const VStatementLog&) = delete;

    // Keeps the text as UTF-16.
    void Add(std::u16string_view text);
    // Keeps the text as UTF-8 up to its first null character (where the narrow text handed to
    // a driver ends) and answers those bytes whole; they stay put until the next text is
    // added.
    std::string_view AddUtf8(std::u16string_view text);
    // Drops the last text (there is one).
    void RemoveLast();
    // Drops every text; the memory the log filled stays for the next transaction.
    void Clear();

    unsigned int GetCount() const { return static_cast<unsigned int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    Vantrel::String GetText(unsigned int index) const;
    // Whether the text only reads: it begins with "SELECT " (any case), or prepares or runs a
    // select read together with others. judged as it is added.
    bool IsSelect(unsigned int index) const { return m_entries.at(index).select; }
    // Whether the caller read rows the last statement answered.
    bool IsLastAnswered() const { return !m_entries.empty() && m_entries.back().answered; }
    void SetLastAnswered() {
        if (!m_entries.empty())
            m_entries.back().answered = true;
    }

    // Whether the text only reads: it begins with "SELECT " (any case), or prepares or runs a
    // select read together with others.
    static bool StartsWithSelect(std::u16string_view text);

private:
    struct Chunk {
        std::unique_ptr<char16_t[]> data;
        size_t capacity = 0; // bytes
        size_t used = 0;     // bytes
        char* Bytes() const { return reinterpret_cast<char*>(data.get()); }
    };
    // A text is the first `shared` bytes of the base's text followed by its own bytes.
    struct Entry {
        const char* text; // its own bytes, in the chunk that was current when it was added
        uint32_t size;    // its own bytes
        uint32_t shared;  // bytes that begin its base's text too (0: kept whole)
        uint32_t base;    // the entry kept whole that it begins as (itself when whole)
        bool utf8;
        bool select;
        bool answered;
    };

    static constexpr size_t NO_BASE = static_cast<size_t>(-1);

    // Room for the given bytes at an even offset, in the current chunk or the next one.
    char* Reserve(size_t bytes);
    // Keeps the text's bytes, past what it shares with the base.
    void Keep(const char* whole, size_t bytes, bool utf8, bool select);

    // Chunks up to the current one hold texts; those after it were kept from an earlier
    // transaction and are taken in turn.
    std::vector<Chunk> m_chunks;
    size_t m_current = 0;
    std::vector<Entry> m_entries;
    size_t m_base = NO_BASE; // the last entry kept whole
    // The last UTF-8 text whole, as the driver is handed it.
    std::unique_ptr<char[]> m_whole;
    size_t m_wholeCapacity = 0;
};
