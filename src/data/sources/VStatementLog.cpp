#include "data/sources/VStatementLog.h"

#include "base/AsciiText.h"
#include "base/Exception.h"
#include "base/Utf8.h"

#include <algorithm>
#include <cstring>

using Vantrel::String;

namespace {

// Chunks start small, since most transactions log a few statements, and double up to a size
// that the allocator serves from its heap.
constexpr size_t FIRST_CHUNK = 4096;
constexpr size_t LARGEST_CHUNK = 65536;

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

void VStatementLog::Add(std::u16string_view text) {
    const size_t bytes = text.size() * sizeof(char16_t);
    char* out = Reserve(bytes);
    if (!text.empty())
        std::memcpy(out, text.data(), bytes);
    m_chunks[m_current].used += bytes;
    m_entries.push_back({out, static_cast<uint32_t>(bytes), false, StartsWithSelect(text), false});
}

std::string_view VStatementLog::AddUtf8(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    // Three bytes a unit at most: a pair of surrogates makes four.
    char* out = Reserve(text.size() * 3);
    // Statement texts are mostly ASCII: blocks of it are narrowed in a loop the compiler can
    // vectorise, and the codec takes over from the first block that is not.
    const char16_t* in = text.data();
    const size_t count = text.size();
    size_t done = 0;
    for (; count - done >= 16; done += 16) {
        char16_t any = 0;
        for (size_t k = 0; k < 16; ++k)
            any |= in[done + k];
        if (any >= 0x80)
            break;
        for (size_t k = 0; k < 16; ++k)
            out[done + k] = static_cast<char>(in[done + k]);
    }
    const size_t bytes =
        done + Vantrel::Utf8::FromUtf16(in + done, count - done, out + done, (count - done) * 3);
    if (bytes > Vantrel::Ascii::maxTextLength)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    m_chunks[m_current].used += bytes;
    m_entries.push_back({out, static_cast<uint32_t>(bytes), true, StartsWithSelect(text), false});
    return std::string_view(out, bytes);
}

void VStatementLog::RemoveLast() {
    // The last text is in the current chunk.
    Chunk& current = m_chunks[m_current];
    current.used = static_cast<size_t>(m_entries.back().text - current.Bytes());
    m_entries.pop_back();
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
    if (m_entries.capacity() > 2 * std::max<size_t>(m_entries.size(), 16))
        std::vector<Entry>().swap(m_entries);
    else
        m_entries.clear();
}

String VStatementLog::GetText(unsigned int index) const {
    const Entry& entry = m_entries.at(index);
    if (entry.utf8)
        return Vantrel::Utf8ToWide(std::string_view(entry.text, entry.size));
    return String(entry.size / 2, reinterpret_cast<const char16_t*>(entry.text));
}

bool VStatementLog::StartsWithSelect(std::u16string_view text) {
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
