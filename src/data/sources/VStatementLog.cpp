#include "data/sources/VStatementLog.h"

#include "base/AsciiText.h"
#include "base/Exception.h"
#include "base/Utf8.h"

#include <algorithm>
#include <cstring>

using Vantrel::String;

namespace {

// Chunks start small, since most transactions log a few statements, and double up to a size
// that the allocator still serves from its heap, so a long transaction's chunks are reused
// after it ends instead of being mapped anew.
constexpr size_t FIRST_CHUNK = 4096;
constexpr size_t LARGEST_CHUNK = 65536;

} // namespace

char* VStatementLog::Reserve(size_t bytes) {
    if (!m_chunks.empty()) {
        Chunk& last = m_chunks.back();
        const size_t offset = (last.used + 1) & ~size_t(1);
        if (offset <= last.capacity && last.capacity - offset >= bytes) {
            last.used = offset;
            return last.Bytes() + offset;
        }
    }
    const size_t next =
        m_chunks.empty() ? FIRST_CHUNK : std::min(LARGEST_CHUNK, m_chunks.back().capacity * 2);
    const size_t capacity = std::max(next, (bytes + 1) & ~size_t(1));
    Chunk chunk;
    chunk.data = std::make_unique_for_overwrite<char16_t[]>(capacity / 2);
    chunk.capacity = capacity;
    m_chunks.push_back(std::move(chunk));
    return m_chunks.back().Bytes();
}

void VStatementLog::Add(std::u16string_view text) {
    const size_t bytes = text.size() * sizeof(char16_t);
    char* out = Reserve(bytes);
    if (!text.empty())
        std::memcpy(out, text.data(), bytes);
    m_chunks.back().used += bytes;
    m_entries.push_back({out, static_cast<uint32_t>(bytes), false, StartsWithSelect(text), false});
}

std::string_view VStatementLog::AddUtf8(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    // Three bytes a unit at most: a pair of surrogates makes four.
    char* out = Reserve(text.size() * 3);
    const size_t bytes = Vantrel::Utf8::FromUtf16(text.data(), text.size(), out, text.size() * 3);
    if (bytes > Vantrel::Ascii::maxTextLength)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    m_chunks.back().used += bytes;
    m_entries.push_back({out, static_cast<uint32_t>(bytes), true, StartsWithSelect(text), false});
    return std::string_view(out, bytes);
}

void VStatementLog::RemoveLast() {
    Chunk& last = m_chunks.back();
    last.used = static_cast<size_t>(m_entries.back().text - last.Bytes());
    m_entries.pop_back();
}

void VStatementLog::Clear() {
    m_entries.clear();
    // A first chunk that holds one long text is not kept either.
    m_chunks.resize(m_chunks.empty() || m_chunks.front().capacity > LARGEST_CHUNK ? 0 : 1);
    if (!m_chunks.empty())
        m_chunks.front().used = 0;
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
