#include "data/sources/VStatementLog.h"

#include "base/AsciiText.h"
#include "base/Exception.h"
#include "base/Utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

using Vantrel::String;

namespace {

// Chunks start small, since most transactions log a few statements, and double up to a size
// that the allocator serves from its heap.
constexpr size_t FIRST_CHUNK = 4096;
constexpr size_t LARGEST_CHUNK = 65536;
// Shorter beginnings shared with the base are kept whole: too little is saved.
constexpr size_t MIN_SHARED = 32;

// The number of bytes the two texts begin with alike, compared a word at a time.
size_t SharedBeginning(const char* a, const char* b, size_t most) {
    size_t i = 0;
    for (; most - i >= 8; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little)
                return i + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
            break;
        }
    }
    while (i < most && a[i] == b[i])
        ++i;
    return i;
}

} // namespace

char* VStatementLog::Reserve(size_t bytes) {
    if (!m_chunks.empty()) {
        Chunk& current = m_chunks[m_current];
        const size_t offset = (current.used + 1) & ~size_t(1);
        if (offset <= current.capacity && current.capacity - offset >= bytes) {
            current.used = offset;
            return current.Bytes() + offset;
        }
        // A chunk kept from an earlier transaction is taken when the text fits it.
        if (m_current + 1 < m_chunks.size() && m_chunks[m_current + 1].capacity >= bytes) {
            m_chunks[++m_current].used = 0;
            return m_chunks[m_current].Bytes();
        }
    }
    const size_t next =
        m_chunks.empty() ? FIRST_CHUNK : std::min(LARGEST_CHUNK, m_chunks[m_current].capacity * 2);
    const size_t capacity = std::max(next, (bytes + 1) & ~size_t(1));
    Chunk chunk;
    chunk.data = std::make_unique_for_overwrite<char16_t[]>(capacity / 2);
    chunk.capacity = capacity;
    if (m_chunks.empty()) {
        m_chunks.push_back(std::move(chunk));
    } else {
        m_current += 1;
        m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(m_current),
                        std::move(chunk));
    }
    return m_chunks[m_current].Bytes();
}

// A text that begins as the base does keeps only the rest: the statements of a long
// transaction mostly repeat one form, and what is not written costs neither memory nor
// page faults. The base is kept whole, so any text is the base's beginning and its own rest.
void VStatementLog::Keep(const char* whole, size_t bytes, bool utf8, bool select) {
    if (bytes > Vantrel::Ascii::maxTextLength)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    size_t shared = 0;
    if (m_base < m_entries.size() && m_entries[m_base].utf8 == utf8) {
        const Entry& base = m_entries[m_base];
        const size_t most = std::min<size_t>(base.size, bytes);
        shared = SharedBeginning(base.text, whole, most);
        if (!utf8)
            shared &= ~size_t(1);
        if (shared < MIN_SHARED)
            shared = 0;
    }
    char* out = Reserve(bytes - shared);
    if (bytes > shared)
        std::memcpy(out, whole + shared, bytes - shared);
    m_chunks[m_current].used += bytes - shared;
    const auto index = static_cast<uint32_t>(m_entries.size());
    m_entries.push_back({out, static_cast<uint32_t>(bytes - shared), static_cast<uint32_t>(shared),
                         static_cast<uint32_t>(shared ? m_base : index), utf8, select, false});
    if (!shared)
        m_base = index;
}

void VStatementLog::Add(std::u16string_view text) {
    Keep(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t), false,
         StartsWithSelect(text));
}

std::string_view VStatementLog::AddUtf8(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    // Three bytes a unit at most: a pair of surrogates makes four.
    const size_t room = text.size() * 3;
    if (room > m_wholeCapacity) {
        m_whole = std::make_unique_for_overwrite<char[]>(room);
        m_wholeCapacity = room;
    }
    char* out = m_whole.get();
    // Statement texts are mostly ASCII: blocks of it are narrowed in a loop the compiler can
    // vectorise, and the codec takes over from the first block that is not.
    const char16_t* in = text.data();
    const size_t count = text.size();
    size_t done = 0;
    for (; count - done >= 16; done += 16) {
        char16_t any = 0;
        char block[16];
        for (size_t k = 0; k < 16; ++k) {
            any |= in[done + k];
            block[k] = static_cast<char>(in[done + k]);
        }
        if (any >= 0x80)
            break;
        std::memcpy(out + done, block, 16);
    }
    const size_t bytes =
        done + Vantrel::Utf8::FromUtf16(in + done, count - done, out + done, (count - done) * 3);
    Keep(out, bytes, true, StartsWithSelect(text));
    return std::string_view(out, bytes);
}

void VStatementLog::RemoveLast() {
    // The last text is in the current chunk.
    Chunk& current = m_chunks[m_current];
    current.used = static_cast<size_t>(m_entries.back().text - current.Bytes());
    m_entries.pop_back();
    if (m_base >= m_entries.size())
        m_base = NO_BASE;
}

// Page faults are dear, and a connection that ran one long transaction tends to run more: the
// memory the ended transaction filled stays for the next one, and what it did not reach is
// given back. Clearing an empty log changes nothing.
void VStatementLog::Clear() {
    if (m_entries.empty() && m_current == 0 && (m_chunks.empty() || m_chunks[0].used == 0))
        return;
    if (!m_chunks.empty())
        m_chunks.resize(m_current + 1);
    for (Chunk& chunk : m_chunks)
        chunk.used = 0;
    m_current = 0;
    m_base = NO_BASE;
    if (m_entries.capacity() > 2 * std::max<size_t>(m_entries.size(), 16))
        std::vector<Entry>().swap(m_entries);
    else
        m_entries.clear();
}

String VStatementLog::GetText(unsigned int index) const {
    const Entry& entry = m_entries.at(index);
    std::string bytes;
    bytes.reserve(entry.shared + entry.size);
    bytes.append(m_entries[entry.base].text, entry.shared);
    bytes.append(entry.text, entry.size);
    if (entry.utf8)
        return Vantrel::Utf8ToWide(std::string_view(bytes));
    return String(static_cast<unsigned int>(bytes.size() / 2),
                  reinterpret_cast<const char16_t*>(bytes.data()));
}

bool VStatementLog::StartsWithSelect(std::u16string_view text) {
    // The selects PostgreSQL reads together run as statements it prepared under names of
    // their own (see VODBCDataSource::Stmt::ExecuteSelectsTogether).
    if (!text.empty() && (text[0] == u'P' || text[0] == u'E'))
        for (const std::u16string_view reads : {u"PREPARE zq_together_", u"EXECUTE zq_together_"})
            if (text.starts_with(reads))
                return true;
    if (text.size() < 7)
        return false;
    static const char16_t select[] = u"SELECT ";
    for (unsigned int i = 0; i < 7; ++i) {
        char16_t c = text[i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != select[i])
            return false;
    }
    return true;
}
