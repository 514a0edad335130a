// The text type of the whole system: zero-terminated, exact-size strings kept in a VBuffer
// from the allocating thread's private heap.
//
// Two instances: the wide form StringT<char16_t> (UTF-16 code units; `String` for short) used
// for almost all text, and the narrow form StringT<char> (bytes) where text meets the outside
// world. Operations marked "wide" below exist only in the wide form.
//
// Case rule: every string carries a case-sensitivity flag (0 by default). Comparisons,
// searches and replacements ignore the case of the ASCII letters A-Z unless either string
// involved has its flag set; a character pointer or a single character counts as a string with
// flag 0. Ignoring case folds both sides to lower case and compares code values, so '_' sorts
// before 'a' when case is ignored and after 'Z' when it is not. Exact comparison orders by
// unsigned code value.
//
// Storage: after construction, assignment, SetText, SetLength, ReleaseBuffer and formatting
// the capacity is exactly length + 1 characters. An empty string holds no block: its text is
// one shared, read-only terminator, so that the many empty strings of a request cost no heap.
// Appends that outgrow the capacity raise it to the exact size plus the grow step (0 unless
// SetGrowBy was called). The block behind the capacity grows geometrically, so that a long series
// of appends copies each character a few times whatever the grow step; the capacity reported stays
// the one above. Lengths are limited to 0xFFFFFFFE characters (ERROR_OUTOFRANGE).
#pragma once

#include "base/Exception.h"
#include "base/Printf.h"
#include "base/VBuffer.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Vantrel {

namespace StringDetail {
struct Access; // lets the free builders size a new string at once
// Integer types the number constructors take; characters and bool are not numbers here.
template <typename T>
concept Integer = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                  !std::is_same_v<T, signed char> && !std::is_same_v<T, unsigned char> &&
                  !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
                  !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>;
} // namespace StringDetail

template <typename CharT = char16_t>
class StringT {
    static_assert(std::is_same_v<CharT, char16_t> || std::is_same_v<CharT, char>,
                  "StringT has a wide (char16_t) and a narrow (char) form");

public:
    using CharType = CharT;
    using View = std::basic_string_view<CharT>;
    static constexpr bool isWide = std::is_same_v<CharT, char16_t>;

    // --- Construction (the grow step is always 0) ---
    // Empty; inline, as are the destructor's steps, for the many strings that stay empty.
    explicit StringT(int caseSensitive = 0) : m_caseSensitive(caseSensitive), m_capacity(1) {}
    // Copy of a zero-terminated text; null gives an empty string.
    StringT(const CharT* text, int caseSensitive = 0);
    // The first count characters of text, count clamped to its length; null gives empty.
    StringT(unsigned int count, const CharT* text, int caseSensitive = 0);
    explicit StringT(CharT c, int caseSensitive = 0);
    // count copies of fill (wide).
    StringT(unsigned int count, CharT fill,
            int caseSensitive = 0) requires std::is_same_v<CharT, char16_t>;
    // Digits of an integer in radix 2..36, lower-case letters above 9. A leading '-' only for
    // a negative value in radix 10; in other radixes a negative value is written as its 64-bit
    // two's complement (signed types are sign-extended first). Unsigned 64-bit values are
    // written as their value. A radix outside 2..36 raises ERROR_ASSERT.
    template <StringDetail::Integer I, StringDetail::Integer R>
    StringT(I value, R radix, int caseSensitive = 0) : StringT(caseSensitive) {
        if constexpr (std::is_signed_v<I>)
            SetNumber(static_cast<uint64_t>(static_cast<int64_t>(value)), value < 0,
                      static_cast<int>(radix));
        else
            SetNumber(static_cast<uint64_t>(value), false, static_cast<int>(radix));
    }
    // Fixed point with eight decimals, as "%.8lf" writes it (wide).
    explicit StringT(double value, int caseSensitive = 0) requires std::is_same_v<CharT, char16_t>;
    // Copy of a view's characters (which need not be zero-terminated).
    explicit StringT(View text, int caseSensitive = 0);
    // Copy of the other's text and case flag.
    StringT(const StringT& other);
    // Takes the other's storage and case flag; the other is left empty. Inline: forms, rows
    // and results hand their texts on by moving them, thousands of times a request.
    StringT(StringT&& other) noexcept
        : m_caseSensitive(other.m_caseSensitive), m_length(other.m_length),
          m_capacity(other.m_capacity) {
        m_storage.Swap(other.m_storage);
        // The other now holds this string's storage, which has no block yet.
        other.m_length = 0;
        other.m_capacity = 1;
        // Spare room left by appends goes with the block; a new string's capacity is exact.
        if (m_capacity != m_length + 1)
            ShrinkToFit();
    }
    virtual ~StringT() = default;

    // --- Assignment and direct writing ---
    // Copies the other's text only; this string keeps its case flag and grow step.
    StringT& Assign(const StringT& other);
    // Copies a zero-terminated text (null = empty); nothing when it is our own text.
    StringT& AssignText(const CharT* text);
    StringT& AssignChar(CharT c);
    StringT& operator=(const StringT& other) { return Assign(other); }
    // Takes the other's storage (the other keeps a valid text); flags as for Assign.
    StringT& operator=(StringT&& other) {
        if (this != &other) {
            m_storage.Swap(other.m_storage);
            std::swap(m_length, other.m_length);
            std::swap(m_capacity, other.m_capacity);
            if (m_length != 0 && m_storage.GetSize() == m_length + 1)
                m_capacity = m_length + 1;
            else
                ShrinkToFit();
        }
        return *this;
    }
    StringT& operator=(const CharT* text) { return AssignText(text); }
    StringT& operator=(CharT c) { return AssignChar(c); }
    void Clear();
    // Exactly count characters (need not be zero-terminated); count 0xFFFFFFFF: ERROR_OUTOFRANGE.
    void SetText(unsigned int count, const CharT* chars);
    // count copies of fill; with fill 0 it sizes a string before writing into it.
    void SetLength(unsigned int count, CharT fill);
    // Storage of count + 1 zero characters and length count; the caller writes into the result
    // and then calls ReleaseBuffer.
    CharT* GetBufferSetLength(unsigned int count);
    // After direct writing: length up to the first zero, storage shrunk to length + 1.
    void ReleaseBuffer();
    void SetGrowBy(unsigned int count) { m_growBy = count; }
    unsigned int GetGrowBy() const { return m_growBy; }
    // Stores c at index, which the caller keeps below the capacity; the length is unchanged.
    void SetAt(unsigned int index, CharT c) { Data()[index] = c; }
    bool IsCaseSensitive() const { return m_caseSensitive != 0; }
    void SetCaseSensitive(int caseSensitive) { m_caseSensitive = caseSensitive; }

    // --- Access ---
    unsigned int GetLength() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    // Storage size in characters (length + 1 unless appends left spare room).
    unsigned int GetCapacity() const { return m_capacity; }
    // The zero-terminated characters.
    const CharT* GetText() const { return Data(); }
    View GetView() const { return View(Data(), m_length); }
    // Pointer to character index when index < capacity - 1, else to a shared zero character.
    const CharT* CharAt(unsigned int index) const;
    // Pointer to the last character; for an empty string to a shared zero character.
    const CharT* LastChar() const;
    CharT operator[](unsigned int index) const { return *CharAt(index); }
    // Byte buffer with a copy of the whole storage (capacity characters).
    VBuffer GetBytes() const;
    // Leading decimal number as atoi reads it; saturates on overflow (wide).
    int ToInt() const;
    // h = h * 31 + c over the characters (folded unless case-sensitive), 32-bit wrap (wide).
    uint32_t Hash() const;

    // --- Substrings and edits (new strings with this string's case flag) ---
    StringT Left(unsigned int count) const;
    StringT Right(unsigned int count) const;
    // Empty with flag 0 when index >= length.
    StringT Mid(unsigned int index, unsigned int count) const;
    StringT MidToEnd(unsigned int index) const;
    // Without leading and trailing white space (characters 9 to 13 and 32).
    StringT Trim() const;
    StringT TrimLeft() const;
    StringT ToLower() const;
    StringT ToUpper() const;
    StringT Insert(unsigned int index, const StringT& text) const;
    StringT Insert(unsigned int index, const CharT* text) const;
    StringT Delete(unsigned int index, unsigned int count) const;
    // Every occurrence of find replaced (case rule of Find); an empty find gives a copy. A grow
    // step of -1 means five times the replacement's length, at least 64. Result flag 0.
    StringT ReplaceAll(const StringT& find, const StringT& replacement, int growBy = -1) const;
    StringT ReplaceAll(const CharT* find, const CharT* replacement, int growBy = -1) const;
    // q + text with every q doubled + q; flag 0 (wide).
    StringT Quote(CharT q) const;
    // Quote with the apostrophe: O'Hara -> 'O''Hara' (wide).
    StringT SqlQuote() const;
    // Every ASCII letter through a fixed self-inverse substitution within its case (wide).
    StringT SwapLetters() const;

    // --- Comparison ---
    int Compare(const StringT& other) const;
    // Ignoring ASCII case whatever either string's case flag says: the one order of the
    // string-keyed sets and maps, which must not depend on how each key was made.
    int CompareIgnoringCase(const StringT& other) const;
    int CompareText(const CharT* text) const;
    int CompareView(View text) const;
    bool Equals(const StringT& other) const;
    bool EqualsText(const CharT* text) const;
    bool EqualsChar(CharT c) const;
    bool EqualsView(View text) const { return CompareView(text) == 0; }
    bool NotEquals(const StringT& other) const { return !Equals(other); }
    bool NotEqualsText(const CharT* text) const { return !EqualsText(text); }
    bool NotEqualsChar(CharT c) const { return !EqualsChar(c); }
    bool Less(const StringT& other) const { return Compare(other) < 0; }
    bool LessOrEqual(const StringT& other) const { return Compare(other) <= 0; }
    bool Greater(const StringT& other) const { return Compare(other) > 0; }
    bool GreaterOrEqual(const StringT& other) const { return Compare(other) >= 0; }
    // At most n characters of this string against text.
    int CompareN(const CharT* text, unsigned int n) const;
    int CompareN(const StringT& other, unsigned int n) const;
    // At most n characters of this string from min(position, length) against the other's start.
    int CompareAt(const StringT& other, unsigned int position, unsigned int n) const;
    int CompareAt(const CharT* text, unsigned int position, unsigned int n) const;
    // The last n characters (n clamped to the length) against the other's first n.
    int CompareRight(const StringT& other, unsigned int n) const;
    int CompareRight(const CharT* text, unsigned int n) const;

    bool operator==(const StringT& other) const { return Equals(other); }
    bool operator==(const CharT* text) const { return EqualsText(text); }
    bool operator==(View text) const { return EqualsView(text); }
    bool operator<(const StringT& other) const { return Less(other); }
    bool operator<=(const StringT& other) const { return LessOrEqual(other); }
    bool operator>(const StringT& other) const { return Greater(other); }
    bool operator>=(const StringT& other) const { return GreaterOrEqual(other); }

    // --- Search (position written only on success; an empty needle is never found) ---
    // First occurrence at or after start; false when start >= length.
    bool Find(const StringT& needle, unsigned int& position, unsigned int start = 0) const;
    bool Find(const CharT* needle, unsigned int& position, unsigned int start = 0) const;
    bool Find(CharT c, unsigned int& position, unsigned int start = 0) const;
    // Last occurrence beginning before start (clamped to the length) (wide).
    bool FindLast(const StringT& needle, unsigned int& position, unsigned int start) const;
    bool FindLast(const CharT* needle, unsigned int& position, unsigned int start) const;
    bool FindLast(CharT c, unsigned int& position, unsigned int start) const;
    // First character at or after start that is in set (exact, the case rule does not apply).
    bool FindOneOf(const CharT* set, unsigned int& position, unsigned int start = 0) const;

    // --- Appending and concatenation ---
    // Appends count characters; nothing for null or 0. Past 0xFFFFFFFE: ERROR_OUTOFRANGE.
    StringT& Append(const CharT* chars, unsigned int count) {
        if (!chars || count == 0)
            return *this;
        // Fast path: the characters fit into the spare room, so nothing moves.
        if (count < m_capacity - m_length) {
            CharT* end = Data() + m_length;
            std::memmove(end, chars, count * sizeof(CharT));
            m_length += count;
            end[count] = 0;
            return *this;
        }
        // Past the capacity but inside the block: the capacity rises as the grow-step rule
        // says and nothing moves either.
        if (FitsInBlock(count)) {
            CharT* end = Data() + m_length;
            std::memmove(end, chars, count * sizeof(CharT));
            m_length += count;
            m_capacity = m_length + 1 + m_growBy;
            end[count] = 0;
            return *this;
        }
        return AppendGrowing(chars, count);
    }
    StringT& AppendText(const CharT* text);
    StringT& AppendString(const StringT& other);
    StringT& AppendChar(CharT c) {
        if (m_capacity - m_length > 1) {
            CharT* end = Data() + m_length++;
            end[0] = c;
            end[1] = 0;
            return *this;
        }
        if (FitsInBlock(1)) {
            CharT* end = Data() + m_length++;
            end[0] = c;
            end[1] = 0;
            m_capacity = m_length + 1 + m_growBy;
            return *this;
        }
        return AppendGrowing(&c, 1);
    }
    StringT& AppendView(View text);
    StringT& operator+=(const StringT& other) { return AppendString(other); }
    StringT& operator+=(const CharT* text) { return AppendText(text); }
    StringT& operator+=(CharT c) { return AppendChar(c); }
    StringT& operator+=(View text) { return AppendView(text); }
    // New strings with this string's case flag.
    StringT Concat(const StringT& other) const;
    StringT ConcatText(const CharT* text) const;
    StringT ConcatChar(CharT c) const;
    StringT ConcatView(View text) const;
    StringT operator+(const StringT& other) const { return Concat(other); }
    StringT operator+(const CharT* text) const { return ConcatText(text); }
    StringT operator+(CharT c) const { return ConcatChar(c); }
    StringT operator+(View text) const { return ConcatView(text); }

    // --- Formatting (see Printf.h for the directives) ---
    // Replaces the text with the formatted output; storage exactly length + 1.
    template <typename... Args>
    StringT& Printf(const CharT* format, const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            FormatInto(*this, format, nullptr, 0);
        } else {
            const FormatArg captured[] = {FormatDetail::Capture(args)...};
            FormatInto(*this, format, captured, sizeof...(Args));
        }
        return *this;
    }

private:
    // A string without storage yet, for builders that size it at once.
    struct NoStorage {};
    StringT(NoStorage, int caseSensitive) : m_caseSensitive(caseSensitive) {}
    static StringT Make(const CharT* chars, unsigned int count, int caseSensitive);

    // The characters; for an empty string without a block, the shared terminator, which is
    // never written.
    CharT* Data() const {
        return m_storage.GetSize() ? reinterpret_cast<CharT*>(m_storage.GetData())
                                   : const_cast<CharT*>(&kEmptyText);
    }
    static constexpr CharT kEmptyText = 0;
    // Exact storage of count + 1 characters (contents undefined), length count, terminator set;
    // for count 0 the shared terminator and no block.
    CharT* AllocExact(unsigned int count);
    // As AllocExact, but always a block of its own, for a caller that writes into it.
    CharT* AllocBlockExact(unsigned int count);
    // Empty, with no block.
    void MakeEmpty() {
        m_storage.Release();
        m_length = 0;
        m_capacity = 1;
    }
    // Makes room for extra more characters following the grow-step rule.
    CharT* Reserve(unsigned int extra);
    StringT& AppendGrowing(const CharT* chars, unsigned int count);
    // Whether count more characters, the terminator and the grow step fit into the block.
    bool FitsInBlock(unsigned int count) const {
        return uint64_t(m_length) + count + 1 + m_growBy <= m_storage.GetSize();
    }
    void ShrinkToFit();
    void SetNumber(uint64_t bits, bool negative, int radix);
    bool ExactWith(const StringT& other) const {
        return m_caseSensitive != 0 || other.m_caseSensitive != 0;
    }
    template <typename>
    friend class StringT;
    friend struct StringDetail::Access;

    // The block may be larger than the capacity: the room above it is kept for later appends.
    VBuffer m_storage;
    int m_caseSensitive = 0;
    unsigned int m_growBy = 0;
    unsigned int m_length = 0;
    unsigned int m_capacity = 0; // characters, terminator included; at most the block's size
};

using String = StringT<char16_t>;
using NarrowString = StringT<char>;

extern template class StringT<char16_t>;
extern template class StringT<char>;

// text + string, flag 0.
template <typename CharT>
StringT<CharT> ConcatTextAndString(const CharT* text, const StringT<CharT>& string);
template <typename CharT>
StringT<CharT> operator+(const CharT* text, const StringT<CharT>& string) {
    return ConcatTextAndString(text, string);
}

// --- Builders ---
StringT<char16_t> MakeString(const char16_t* text);
StringT<char> MakeNarrowString(const char* text);
// Exactly count characters, which need not be zero-terminated.
StringT<char16_t> StringFromChars(unsigned int count, const char16_t* chars, int caseSensitive = 0);
StringT<char> NarrowStringFromChars(unsigned int count, const char* chars, int caseSensitive = 0);
// Exactly count characters of the other width, each of them ASCII (below 0x80, the caller has
// made sure), so that each unit becomes the same character.
StringT<char16_t> StringFromAscii(unsigned int count, const char* chars);
StringT<char> NarrowStringFromAscii(unsigned int count, const char16_t* chars);
// size / 2 characters from the buffer's bytes.
StringT<char16_t> StringFromBuffer(const VBuffer& buffer, int caseSensitive = 0);
// size characters from the buffer's bytes.
StringT<char> NarrowStringFromBuffer(const VBuffer& buffer, int caseSensitive = 0);

// New wide string (flag 0) with the formatted output.
template <typename... Args>
StringT<char16_t> FormatString(const char16_t* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatNew(format, nullptr, 0);
    } else {
        const FormatArg captured[] = {FormatDetail::Capture(args)...};
        return FormatNew(format, captured, sizeof...(Args));
    }
}
// New narrow string (flag 0) with the formatted output.
template <typename... Args>
StringT<char> FormatNarrowString(const char* format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatNew(format, nullptr, 0);
    } else {
        const FormatArg captured[] = {FormatDetail::Capture(args)...};
        return FormatNew(format, captured, sizeof...(Args));
    }
}

// --- Conversions (new strings, flag 0) ---
// UTF-16 <-> UTF-8. Never fail: ill-formed UTF-8 and lone surrogates become U+FFFD, so
// StringException 55 is not raised by these. Texts past 0xFFFFFFFE characters raise
// ERROR_OUTOFRANGE.
StringT<char> WideToUtf8(const char16_t* text); // null = empty
StringT<char> WideToUtf8(const StringT<char16_t>& text);
StringT<char> WideToUtf8(std::u16string_view text);
StringT<char16_t> Utf8ToWide(const StringT<char>& text);
StringT<char16_t> Utf8ToWide(const char* text); // null = empty
StringT<char16_t> Utf8ToWide(std::string_view text);
// The system (ANSI) code page is UTF-8: the same conversions, and they never raise
// StringException.
StringT<char> WideToAnsi(const char16_t* text);
StringT<char> WideToAnsi(const StringT<char16_t>& text);
StringT<char16_t> AnsiToWide(const char* text);
StringT<char16_t> AnsiToWide(const StringT<char>& text);
StringT<char> AnsiToUtf8(const char* text); // null = empty

} // namespace Vantrel
