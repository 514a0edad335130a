#include "base/StringT.h"

#include "base/AsciiText.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace Vantrel {

namespace {

using Ascii::BoundedLength;
using Ascii::Code;
constexpr unsigned int maxLength = Ascii::maxTextLength;

template <typename CharT>
unsigned int TextLength(const CharT* text) {
    if (!text)
        return 0;
    size_t n = std::char_traits<CharT>::length(text);
    if (n > maxLength)
        throw Exception(ERROR_OUTOFRANGE);
    return static_cast<unsigned int>(n);
}

// The length of the run both texts begin with, found a machine word at a time and then to the
// character; names compared in sets and maps often share long prefixes ("Row12.Cell3.").
template <typename CharT>
size_t CommonRun(const CharT* a, const CharT* b, size_t n) {
    constexpr size_t perWord = sizeof(uint64_t) / sizeof(CharT);
    size_t i = 0;
    for (; i + perWord <= n; i += perWord) {
        uint64_t x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y)
            break;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Negative, 0 or positive, by unsigned code value; ignoring ASCII case unless exact.
template <typename CharT>
int CompareChars(const CharT* a, size_t aLength, const CharT* b, size_t bLength, bool exact) {
    const size_t n = std::min(aLength, bLength);
    const size_t start = CommonRun(a, b, n);
    if (exact) {
        for (size_t i = start; i < n; ++i) {
            unsigned int x = Code(a[i]), y = Code(b[i]);
            if (x != y)
                return x < y ? -1 : 1;
        }
    } else {
        for (size_t i = start; i < n; ++i) {
            unsigned int x = Code(a[i]), y = Code(b[i]);
            if (x != y) {
                x = Ascii::FoldedCode(a[i]);
                y = Ascii::FoldedCode(b[i]);
                if (x != y)
                    return x < y ? -1 : 1;
            }
        }
    }
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

template <typename CharT>
inline bool MatchAt(const CharT* text, const CharT* needle, unsigned int count, bool exact) {
    if (exact)
        return std::char_traits<CharT>::compare(text, needle, count) == 0;
    for (unsigned int i = 0; i < count; ++i)
        if (text[i] != needle[i] && Ascii::FoldedCode(text[i]) != Ascii::FoldedCode(needle[i]))
            return false;
    return true;
}

// First position >= start where needle matches within text[0, length).
template <typename CharT>
bool FindIn(const CharT* text, unsigned int length, const CharT* needle, unsigned int count,
            bool exact, unsigned int start, unsigned int& position) {
    if (start >= length || count == 0 || count > length - start)
        return false;
    if (exact) {
        std::basic_string_view<CharT> view(text, length);
        size_t at = view.find(std::basic_string_view<CharT>(needle, count), start);
        if (at == std::basic_string_view<CharT>::npos)
            return false;
        position = static_cast<unsigned int>(at);
        return true;
    }
    const unsigned int first = Ascii::FoldedCode(needle[0]);
    const unsigned int last = length - count;
    for (unsigned int i = start; i <= last; ++i) {
        if (Ascii::FoldedCode(text[i]) == first &&
            MatchAt(text + i + 1, needle + 1, count - 1, false)) {
            position = i;
            return true;
        }
    }
    return false;
}

// Last position < start (start clamped to length) where needle matches within text.
template <typename CharT>
bool FindLastIn(const CharT* text, unsigned int length, const CharT* needle, unsigned int count,
                bool exact, unsigned int start, unsigned int& position) {
    start = std::min(start, length);
    if (length == 0 || start == 0 || count == 0 || count > length)
        return false;
    for (unsigned int i = std::min(start - 1, length - count) + 1; i-- > 0;) {
        if (MatchAt(text + i, needle, count, exact)) {
            position = i;
            return true;
        }
    }
    return false;
}

template <typename CharT>
const CharT* SharedZero() {
    static const CharT zero = 0;
    return &zero;
}

} // namespace

// --- Construction ---

template <typename CharT>
StringT<CharT> StringT<CharT>::Make(const CharT* chars, unsigned int count, int caseSensitive) {
    StringT result(NoStorage{}, caseSensitive);
    CharT* p = result.AllocExact(count);
    if (count)
        std::memcpy(p, chars, count * sizeof(CharT));
    return result;
}

template <typename CharT>
StringT<CharT>::StringT(const CharT* text, int caseSensitive) : m_caseSensitive(caseSensitive) {
    unsigned int n = TextLength(text);
    CharT* p = AllocExact(n);
    if (n)
        std::memcpy(p, text, n * sizeof(CharT));
}

template <typename CharT>
StringT<CharT>::StringT(unsigned int count, const CharT* text, int caseSensitive)
    : m_caseSensitive(caseSensitive) {
    unsigned int n = BoundedLength(text, count);
    CharT* p = AllocExact(n);
    if (n)
        std::memcpy(p, text, n * sizeof(CharT));
}

template <typename CharT>
StringT<CharT>::StringT(CharT c, int caseSensitive) : m_caseSensitive(caseSensitive) {
    AllocExact(1)[0] = c;
}

template <typename CharT>
StringT<CharT>::StringT(unsigned int count, CharT fill,
                        int caseSensitive) requires std::is_same_v<CharT, char16_t>
    : m_caseSensitive(caseSensitive) {
    SetLength(count, fill);
}

template <typename CharT>
StringT<CharT>::StringT(double value, int caseSensitive) requires std::is_same_v<CharT, char16_t>
    : m_caseSensitive(caseSensitive) {
    char local[64];
    int n = std::snprintf(local, sizeof local, "%.8f", value);
    std::string big;
    const char* text = local;
    if (n >= static_cast<int>(sizeof local)) { // magnitudes from about 10^54
        big.resize(static_cast<size_t>(n) + 1);
        std::snprintf(big.data(), big.size(), "%.8f", value);
        text = big.data();
    }
    if (n < 0)
        n = 0;
    CharT* p = AllocExact(static_cast<unsigned int>(n));
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(text[i]);
}

template <typename CharT>
StringT<CharT>::StringT(View text, int caseSensitive) : m_caseSensitive(caseSensitive) {
    if (text.size() > maxLength)
        throw Exception(ERROR_OUTOFRANGE);
    unsigned int n = static_cast<unsigned int>(text.size());
    CharT* p = AllocExact(n);
    if (n)
        std::memcpy(p, text.data(), n * sizeof(CharT));
}

template <typename CharT>
StringT<CharT>::StringT(const StringT& other) : m_caseSensitive(other.m_caseSensitive) {
    CharT* p = AllocExact(other.m_length);
    if (other.m_length)
        std::memcpy(p, other.Data(), other.m_length * sizeof(CharT));
}

template <typename CharT>
void StringT<CharT>::SetNumber(uint64_t bits, bool negative, int radix) {
    if (radix < 2 || radix > 36)
        throw Exception(ERROR_ASSERT);
    char digits[66];
    char* end = digits + sizeof digits;
    char* p = end;
    uint64_t magnitude = negative && radix == 10 ? 0 - bits : bits;
    do {
        unsigned int d = static_cast<unsigned int>(magnitude % static_cast<unsigned int>(radix));
        *--p = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        magnitude /= static_cast<unsigned int>(radix);
    } while (magnitude);
    if (negative && radix == 10)
        *--p = '-';
    unsigned int n = static_cast<unsigned int>(end - p);
    CharT* out = AllocExact(n);
    for (unsigned int i = 0; i < n; ++i)
        out[i] = static_cast<CharT>(p[i]);
}

// --- Storage ---

template <typename CharT>
CharT* StringT<CharT>::AllocExact(unsigned int count) {
    if (count == 0) {
        MakeEmpty();
        return Data();
    }
    return AllocBlockExact(count);
}

template <typename CharT>
CharT* StringT<CharT>::AllocBlockExact(unsigned int count) {
    if (count > maxLength)
        throw Exception(ERROR_OUTOFRANGE);
    CharT* p;
    if constexpr (isWide)
        p = m_storage.AllocateWide(count + 1);
    else
        p = reinterpret_cast<char*>(m_storage.Allocate(count + 1));
    m_capacity = count + 1;
    m_length = count;
    p[count] = 0;
    return p;
}

template <typename CharT>
CharT* StringT<CharT>::Reserve(unsigned int extra) {
    if (extra > maxLength - m_length)
        throw Exception(ERROR_OUTOFRANGE);
    uint64_t need = uint64_t(m_length) + extra + 1;
    if (m_capacity >= need)
        return Data();
    const uint64_t capacity = std::min<uint64_t>(need + m_growBy, 0xFFFFFFFFu);
    if (m_storage.GetSize() < capacity) {
        // Half as much again as the block held, so that appends cost amortised constant time
        // even with a grow step of 0.
        const uint64_t limit = isWide ? 0x7FFFFFFFu : 0xFFFFFFFFu;
        const uint64_t size = std::min<uint64_t>(
            std::max<uint64_t>(capacity, uint64_t(m_storage.GetSize()) * 3 / 2), limit);
        if constexpr (isWide)
            m_storage.ResizeWide(static_cast<unsigned int>(std::max(size, capacity)));
        else
            m_storage.Resize(static_cast<unsigned int>(std::max(size, capacity)));
    }
    m_capacity = static_cast<unsigned int>(capacity);
    return Data();
}

template <typename CharT>
void StringT<CharT>::ShrinkToFit() {
    if (m_length == 0) {
        MakeEmpty();
        return;
    }
    if (m_storage.GetSize() != m_length + 1) {
        if constexpr (isWide)
            m_storage.ResizeWide(m_length + 1);
        else
            m_storage.Resize(m_length + 1);
    }
    m_capacity = m_length + 1;
}

// --- Assignment and direct writing ---

template <typename CharT>
StringT<CharT>& StringT<CharT>::Assign(const StringT& other) {
    if (this != &other)
        SetText(other.m_length, other.Data());
    return *this;
}

template <typename CharT>
StringT<CharT>& StringT<CharT>::AssignText(const CharT* text) {
    if (text != Data())
        SetText(TextLength(text), text);
    return *this;
}

template <typename CharT>
StringT<CharT>& StringT<CharT>::AssignChar(CharT c) {
    AllocExact(1)[0] = c;
    return *this;
}

template <typename CharT>
void StringT<CharT>::Clear() {
    AllocExact(0);
}

template <typename CharT>
void StringT<CharT>::SetText(unsigned int count, const CharT* chars) {
    if (count > maxLength)
        throw Exception(ERROR_OUTOFRANGE);
    const CharT* data = Data();
    if (chars && data && chars >= data && chars < data + m_storage.GetSize()) {
        // Our own characters: the storage may be replaced, so copy them first.
        StringT copy = Make(chars, count, 0);
        SetText(count, copy.Data());
        return;
    }
    CharT* p = AllocExact(count);
    if (!count)
        return;
    if (chars)
        std::memcpy(p, chars, count * sizeof(CharT));
    else
        std::memset(p, 0, count * sizeof(CharT));
}

template <typename CharT>
void StringT<CharT>::SetLength(unsigned int count, CharT fill) {
    CharT* p = AllocExact(count);
    std::fill(p, p + count, fill);
}

template <typename CharT>
CharT* StringT<CharT>::GetBufferSetLength(unsigned int count) {
    CharT* p = AllocBlockExact(count);
    std::memset(p, 0, (size_t(count) + 1) * sizeof(CharT));
    return p;
}

template <typename CharT>
void StringT<CharT>::ReleaseBuffer() {
    unsigned int capacity = m_capacity;
    if (!capacity || m_storage.GetSize() == 0) {
        MakeEmpty();
        return;
    }
    CharT* p = Data();
    p[capacity - 1] = 0;
    m_length = static_cast<unsigned int>(std::char_traits<CharT>::length(p));
    ShrinkToFit();
}

// --- Access ---

template <typename CharT>
const CharT* StringT<CharT>::CharAt(unsigned int index) const {
    unsigned int capacity = m_capacity;
    if (capacity && index < capacity - 1)
        return Data() + index;
    return SharedZero<CharT>();
}

template <typename CharT>
const CharT* StringT<CharT>::LastChar() const {
    return m_length ? Data() + m_length - 1 : SharedZero<CharT>();
}

template <typename CharT>
VBuffer StringT<CharT>::GetBytes() const {
    return VBuffer(m_capacity * static_cast<unsigned int>(sizeof(CharT)), Data());
}

template <typename CharT>
int StringT<CharT>::ToInt() const {
    const CharT* p = Data();
    while (Ascii::IsWhiteSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > int64_t(INT_MAX) + 1)
            value = int64_t(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

template <typename CharT>
uint32_t StringT<CharT>::Hash() const {
    uint32_t h = 0;
    const CharT* p = Data();
    if (m_caseSensitive)
        for (unsigned int i = 0; i < m_length; ++i)
            h = h * 31 + Code(p[i]);
    else
        for (unsigned int i = 0; i < m_length; ++i)
            h = h * 31 + Ascii::FoldedCode(p[i]);
    return h;
}

// --- Substrings and edits ---

template <typename CharT>
StringT<CharT> StringT<CharT>::Left(unsigned int count) const {
    return Make(Data(), std::min(count, m_length), m_caseSensitive);
}

template <typename CharT>
StringT<CharT> StringT<CharT>::Right(unsigned int count) const {
    count = std::min(count, m_length);
    return Make(Data() + m_length - count, count, m_caseSensitive);
}

template <typename CharT>
StringT<CharT> StringT<CharT>::Mid(unsigned int index, unsigned int count) const {
    if (index >= m_length)
        return StringT(0);
    return Make(Data() + index, std::min(count, m_length - index), m_caseSensitive);
}

template <typename CharT>
StringT<CharT> StringT<CharT>::MidToEnd(unsigned int index) const {
    if (index >= m_length)
        return StringT(0);
    return Make(Data() + index, m_length - index, m_caseSensitive);
}

template <typename CharT>
StringT<CharT> StringT<CharT>::Trim() const {
    const CharT* p = Data();
    unsigned int begin = 0, end = m_length;
    while (begin < end && Ascii::IsWhiteSpace(p[begin]))
        ++begin;
    while (end > begin && Ascii::IsWhiteSpace(p[end - 1]))
        --end;
    return Make(p + begin, end - begin, m_caseSensitive);
}

template <typename CharT>
StringT<CharT> StringT<CharT>::TrimLeft() const {
    const CharT* p = Data();
    unsigned int begin = 0;
    while (begin < m_length && Ascii::IsWhiteSpace(p[begin]))
        ++begin;
    return Make(p + begin, m_length - begin, m_caseSensitive);
}

template <typename CharT>
StringT<CharT> StringT<CharT>::ToLower() const {
    StringT result = Make(Data(), m_length, m_caseSensitive);
    CharT* p = result.Data();
    for (unsigned int i = 0; i < m_length; ++i)
        p[i] = Ascii::ToLower(p[i]);
    return result;
}

template <typename CharT>
StringT<CharT> StringT<CharT>::ToUpper() const {
    StringT result = Make(Data(), m_length, m_caseSensitive);
    CharT* p = result.Data();
    for (unsigned int i = 0; i < m_length; ++i)
        p[i] = Ascii::ToUpper(p[i]);
    return result;
}

template <typename CharT>
StringT<CharT> StringT<CharT>::Insert(unsigned int index, const StringT& text) const {
    index = std::min(index, m_length);
    if (text.m_length > maxLength - m_length)
        throw Exception(ERROR_OUTOFRANGE);
    StringT result(NoStorage{}, m_caseSensitive);
    CharT* p = result.AllocExact(m_length + text.m_length);
    std::memcpy(p, Data(), index * sizeof(CharT));
    std::memcpy(p + index, text.Data(), text.m_length * sizeof(CharT));
    std::memcpy(p + index + text.m_length, Data() + index, (m_length - index) * sizeof(CharT));
    return result;
}

template <typename CharT>
StringT<CharT> StringT<CharT>::Insert(unsigned int index, const CharT* text) const {
    return Insert(index, StringT(text));
}

template <typename CharT>
StringT<CharT> StringT<CharT>::Delete(unsigned int index, unsigned int count) const {
    index = std::min(index, m_length);
    unsigned int removed = std::min(count, m_length - index);
    StringT result(NoStorage{}, m_caseSensitive);
    CharT* p = result.AllocExact(m_length - removed);
    std::memcpy(p, Data(), index * sizeof(CharT));
    std::memcpy(p + index, Data() + index + removed, (m_length - index - removed) * sizeof(CharT));
    return result;
}

template <typename CharT>
StringT<CharT> StringT<CharT>::ReplaceAll(const StringT& find, const StringT& replacement,
                                          int growBy) const {
    StringT result(0);
    if (growBy == -1)
        result.SetGrowBy(std::max(64u, replacement.m_length * 5));
    else if (growBy > 0)
        result.SetGrowBy(static_cast<unsigned int>(growBy));
    const bool exact = ExactWith(find);
    const CharT* text = Data();
    unsigned int from = 0, at;
    while (FindIn(text, m_length, find.Data(), find.m_length, exact, from, at)) {
        result.Append(text + from, at - from);
        result.Append(replacement.Data(), replacement.m_length);
        from = at + find.m_length;
    }
    result.Append(text + from, m_length - from);
    result.SetGrowBy(0);
    return result;
}

template <typename CharT>
StringT<CharT> StringT<CharT>::ReplaceAll(const CharT* find, const CharT* replacement,
                                          int growBy) const {
    return ReplaceAll(StringT(find), StringT(replacement), growBy);
}

template <typename CharT>
StringT<CharT> StringT<CharT>::Quote(CharT q) const {
    const CharT* p = Data();
    unsigned int quotes = static_cast<unsigned int>(std::count(p, p + m_length, q));
    if (quotes + 2 > maxLength - m_length)
        throw Exception(ERROR_OUTOFRANGE);
    StringT result(NoStorage{}, 0);
    CharT* out = result.AllocExact(m_length + quotes + 2);
    *out++ = q;
    for (unsigned int i = 0; i < m_length; ++i) {
        *out++ = p[i];
        if (p[i] == q)
            *out++ = q;
    }
    *out = q;
    return result;
}

template <typename CharT>
StringT<CharT> StringT<CharT>::SqlQuote() const {
    return Quote(u'\'');
}

template <typename CharT>
StringT<CharT> StringT<CharT>::SwapLetters() const {
    // Rotation by 13 within each case: a letter of the same case, and its own inverse.
    StringT result = Make(Data(), m_length, m_caseSensitive);
    CharT* p = result.Data();
    for (unsigned int i = 0; i < m_length; ++i) {
        unsigned int c = Code(p[i]);
        if (c - 'a' < 26u)
            p[i] = static_cast<CharT>('a' + (c - 'a' + 13) % 26);
        else if (c - 'A' < 26u)
            p[i] = static_cast<CharT>('A' + (c - 'A' + 13) % 26);
    }
    return result;
}

// --- Comparison ---

template <typename CharT>
int StringT<CharT>::Compare(const StringT& other) const {
    return CompareChars(Data(), m_length, other.Data(), other.m_length, ExactWith(other));
}

template <typename CharT>
int StringT<CharT>::CompareIgnoringCase(const StringT& other) const {
    return CompareChars(Data(), m_length, other.Data(), other.m_length, false);
}

template <typename CharT>
int StringT<CharT>::CompareText(const CharT* text) const {
    return CompareChars(Data(), m_length, text ? text : SharedZero<CharT>(), TextLength(text),
                        m_caseSensitive != 0);
}

template <typename CharT>
int StringT<CharT>::CompareView(View text) const {
    return CompareChars(Data(), m_length, text.data(), text.size(), m_caseSensitive != 0);
}

template <typename CharT>
bool StringT<CharT>::Equals(const StringT& other) const {
    if (m_length != other.m_length)
        return false;
    return CompareChars(Data(), m_length, other.Data(), m_length, ExactWith(other)) == 0;
}

template <typename CharT>
bool StringT<CharT>::EqualsText(const CharT* text) const {
    if (!text)
        return m_length == 0;
    const CharT* p = Data();
    const bool exact = m_caseSensitive != 0;
    unsigned int i = 0;
    for (; i < m_length; ++i) {
        if (!text[i])
            return false;
        if (p[i] != text[i] && (exact || Ascii::FoldedCode(p[i]) != Ascii::FoldedCode(text[i])))
            return false;
    }
    return text[i] == 0;
}

template <typename CharT>
bool StringT<CharT>::EqualsChar(CharT c) const {
    return m_length == 1 && (Data()[0] == c || (!m_caseSensitive && Ascii::FoldedCode(Data()[0]) ==
                                                                        Ascii::FoldedCode(c)));
}

template <typename CharT>
int StringT<CharT>::CompareN(const CharT* text, unsigned int n) const {
    return CompareChars(Data(), std::min(n, m_length), text ? text : SharedZero<CharT>(),
                        BoundedLength(text, n), m_caseSensitive != 0);
}

template <typename CharT>
int StringT<CharT>::CompareN(const StringT& other, unsigned int n) const {
    return CompareChars(Data(), std::min(n, m_length), other.Data(), std::min(n, other.m_length),
                        ExactWith(other));
}

template <typename CharT>
int StringT<CharT>::CompareAt(const StringT& other, unsigned int position, unsigned int n) const {
    position = std::min(position, m_length);
    return CompareChars(Data() + position, std::min(n, m_length - position), other.Data(),
                        std::min(n, other.m_length), ExactWith(other));
}

template <typename CharT>
int StringT<CharT>::CompareAt(const CharT* text, unsigned int position, unsigned int n) const {
    position = std::min(position, m_length);
    return CompareChars(Data() + position, std::min(n, m_length - position),
                        text ? text : SharedZero<CharT>(), BoundedLength(text, n),
                        m_caseSensitive != 0);
}

template <typename CharT>
int StringT<CharT>::CompareRight(const StringT& other, unsigned int n) const {
    n = std::min(n, m_length);
    return CompareChars(Data() + m_length - n, n, other.Data(), std::min(n, other.m_length),
                        ExactWith(other));
}

template <typename CharT>
int StringT<CharT>::CompareRight(const CharT* text, unsigned int n) const {
    n = std::min(n, m_length);
    return CompareChars(Data() + m_length - n, n, text ? text : SharedZero<CharT>(),
                        BoundedLength(text, n), m_caseSensitive != 0);
}

// --- Search ---

template <typename CharT>
bool StringT<CharT>::Find(const StringT& needle, unsigned int& position, unsigned int start) const {
    return FindIn(Data(), m_length, needle.Data(), needle.m_length, ExactWith(needle), start,
                  position);
}

template <typename CharT>
bool StringT<CharT>::Find(const CharT* needle, unsigned int& position, unsigned int start) const {
    if (!needle)
        return false;
    return FindIn(Data(), m_length, needle, TextLength(needle), m_caseSensitive != 0, start,
                  position);
}

template <typename CharT>
bool StringT<CharT>::Find(CharT c, unsigned int& position, unsigned int start) const {
    return FindIn(Data(), m_length, &c, 1, m_caseSensitive != 0, start, position);
}

template <typename CharT>
bool StringT<CharT>::FindLast(const StringT& needle, unsigned int& position,
                              unsigned int start) const {
    return FindLastIn(Data(), m_length, needle.Data(), needle.m_length, ExactWith(needle), start,
                      position);
}

template <typename CharT>
bool StringT<CharT>::FindLast(const CharT* needle, unsigned int& position,
                              unsigned int start) const {
    if (!needle)
        return false;
    return FindLastIn(Data(), m_length, needle, TextLength(needle), m_caseSensitive != 0, start,
                      position);
}

template <typename CharT>
bool StringT<CharT>::FindLast(CharT c, unsigned int& position, unsigned int start) const {
    return FindLastIn(Data(), m_length, &c, 1, m_caseSensitive != 0, start, position);
}

template <typename CharT>
bool StringT<CharT>::FindOneOf(const CharT* set, unsigned int& position, unsigned int start) const {
    if (!set || !*set || start >= m_length)
        return false;
    const CharT* p = Data();
    for (unsigned int i = start; i < m_length; ++i) {
        for (const CharT* s = set; *s; ++s) {
            if (*s == p[i]) {
                position = i;
                return true;
            }
        }
    }
    return false;
}

// --- Appending and concatenation ---

template <typename CharT>
StringT<CharT>& StringT<CharT>::AppendGrowing(const CharT* chars, unsigned int count) {
    if (!chars || !count)
        return *this;
    const CharT* data = Data();
    if (chars >= data && chars < data + m_storage.GetSize()) {
        // Our own characters move when the storage grows.
        size_t offset = static_cast<size_t>(chars - data);
        CharT* p = Reserve(count);
        std::memmove(p + m_length, p + offset, count * sizeof(CharT));
    } else {
        CharT* p = Reserve(count);
        std::memcpy(p + m_length, chars, count * sizeof(CharT));
    }
    m_length += count;
    Data()[m_length] = 0;
    return *this;
}

template <typename CharT>
StringT<CharT>& StringT<CharT>::AppendText(const CharT* text) {
    return Append(text, TextLength(text));
}

template <typename CharT>
StringT<CharT>& StringT<CharT>::AppendString(const StringT& other) {
    return Append(other.Data(), other.m_length);
}

template <typename CharT>
StringT<CharT>& StringT<CharT>::AppendView(View text) {
    if (text.size() > maxLength)
        throw Exception(ERROR_OUTOFRANGE);
    return Append(text.data(), static_cast<unsigned int>(text.size()));
}

namespace StringDetail {

struct Access {
    template <typename CharT>
    static StringT<CharT> Join(const CharT* a, unsigned int aLength, const CharT* b,
                               unsigned int bLength, int caseSensitive) {
        if (bLength > maxLength - aLength)
            throw Exception(ERROR_OUTOFRANGE);
        StringT<CharT> result(typename StringT<CharT>::NoStorage{}, caseSensitive);
        CharT* p = result.AllocExact(aLength + bLength);
        if (aLength)
            std::memcpy(p, a, aLength * sizeof(CharT));
        if (bLength)
            std::memcpy(p + aLength, b, bLength * sizeof(CharT));
        return result;
    }
    template <typename CharT>
    static StringT<CharT> Make(const CharT* chars, unsigned int count, int caseSensitive) {
        return StringT<CharT>::Make(chars, count, caseSensitive);
    }
    template <typename To, typename From>
    static StringT<To> MakeWidened(const From* chars, unsigned int count) {
        StringT<To> result(typename StringT<To>::NoStorage{}, 0);
        To* p = result.AllocExact(count);
        unsigned int i = 0;
        if constexpr (sizeof(To) == 2 && sizeof(From) == 1 &&
                      std::endian::native == std::endian::little) {
            // Eight bytes at a time, each spread to a character of its own: the texts widened
            // are mostly a posted form's names and values, hundreds a request.
            auto spread = [](uint64_t x) {
                x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
                return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
            };
            for (; i + 8 <= count; i += 8) {
                uint64_t bytes;
                std::memcpy(&bytes, chars + i, sizeof bytes);
                const uint64_t low = spread(bytes & 0xFFFFFFFFu);
                const uint64_t high = spread(bytes >> 32);
                std::memcpy(p + i, &low, sizeof low);
                std::memcpy(p + i + 4, &high, sizeof high);
            }
        }
        for (; i < count; ++i)
            p[i] = static_cast<To>(chars[i]);
        return result;
    }
};

} // namespace StringDetail

template <typename CharT>
StringT<CharT> StringT<CharT>::Concat(const StringT& other) const {
    return StringDetail::Access::Join(Data(), m_length, other.Data(), other.m_length,
                                      m_caseSensitive);
}

template <typename CharT>
StringT<CharT> StringT<CharT>::ConcatText(const CharT* text) const {
    return StringDetail::Access::Join(Data(), m_length, text, TextLength(text), m_caseSensitive);
}

template <typename CharT>
StringT<CharT> StringT<CharT>::ConcatView(View text) const {
    if (text.size() > maxLength)
        throw Exception(ERROR_OUTOFRANGE);
    return StringDetail::Access::Join(Data(), m_length, text.data(),
                                      static_cast<unsigned int>(text.size()), m_caseSensitive);
}

template <typename CharT>
StringT<CharT> StringT<CharT>::ConcatChar(CharT c) const {
    return StringDetail::Access::Join(Data(), m_length, &c, 1, m_caseSensitive);
}

template <typename CharT>
StringT<CharT> ConcatTextAndString(const CharT* text, const StringT<CharT>& string) {
    return StringDetail::Access::Join(text, TextLength(text), string.GetText(), string.GetLength(),
                                      0);
}

template class StringT<char16_t>;
template class StringT<char>;
template StringT<char16_t> ConcatTextAndString(const char16_t*, const StringT<char16_t>&);
template StringT<char> ConcatTextAndString(const char*, const StringT<char>&);

// --- Builders ---

StringT<char16_t> MakeString(const char16_t* text) {
    return StringT<char16_t>(text, 0);
}

StringT<char> MakeNarrowString(const char* text) {
    return StringT<char>(text, 0);
}

StringT<char16_t> StringFromChars(unsigned int count, const char16_t* chars, int caseSensitive) {
    if (chars && count <= maxLength)
        return StringDetail::Access::Make(chars, count, caseSensitive);
    StringT<char16_t> result(caseSensitive);
    result.SetText(count, chars);
    return result;
}

StringT<char16_t> StringFromAscii(unsigned int count, const char* chars) {
    return StringDetail::Access::MakeWidened<char16_t>(chars, count);
}

StringT<char> NarrowStringFromAscii(unsigned int count, const char16_t* chars) {
    return StringDetail::Access::MakeWidened<char>(chars, count);
}

StringT<char> NarrowStringFromChars(unsigned int count, const char* chars, int caseSensitive) {
    if (chars && count <= maxLength)
        return StringDetail::Access::Make(chars, count, caseSensitive);
    StringT<char> result(caseSensitive);
    result.SetText(count, chars);
    return result;
}

StringT<char16_t> StringFromBuffer(const VBuffer& buffer, int caseSensitive) {
    unsigned int count = buffer.GetSize() / 2;
    StringT<char16_t> result(caseSensitive);
    char16_t* p = result.GetBufferSetLength(count);
    if (count)
        std::memcpy(p, buffer.GetData(), size_t(count) * 2);
    return result;
}

StringT<char> NarrowStringFromBuffer(const VBuffer& buffer, int caseSensitive) {
    return NarrowStringFromChars(buffer.GetSize(), reinterpret_cast<const char*>(buffer.GetData()),
                                 caseSensitive);
}

} // namespace Vantrel
