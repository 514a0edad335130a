#include "base/Printf.h"

#include "base/AsciiText.h"
#include "base/StringT.h"
#include "base/Utf8.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Vantrel {

namespace {

constexpr size_t maxOutput = Ascii::maxTextLength;
using Ascii::BoundedLength;
constexpr size_t noPrecision = static_cast<size_t>(-1);
constexpr size_t maxField = 0x7FFFFFFF; // widths and precisions are clamped to this

// Scratch room for one formatting run: a local block, then doubling heap blocks.
template <typename CharT>
class Sink {
public:
    CharT* Room(size_t extra) {
        if (extra > m_capacity - m_length) {
            if (extra > maxOutput - m_length)
                throw Exception(ERROR_OUTOFRANGE);
            size_t capacity = std::max(m_capacity * 2, m_length + extra);
            auto block = std::make_unique_for_overwrite<CharT[]>(capacity);
            std::memcpy(block.get(), m_data, m_length * sizeof(CharT));
            m_heap = std::move(block);
            m_data = m_heap.get();
            m_capacity = capacity;
        }
        return m_data + m_length;
    }
    void Commit(size_t count) { m_length += count; }
    void Put(CharT c) {
        *Room(1) = c;
        ++m_length;
    }
    void Put(const CharT* chars, size_t count) {
        if (!count)
            return;
        std::memcpy(Room(count), chars, count * sizeof(CharT));
        m_length += count;
    }
    void PutAscii(const char* chars, size_t count) {
        CharT* p = Room(count);
        for (size_t i = 0; i < count; ++i)
            p[i] = static_cast<CharT>(static_cast<unsigned char>(chars[i]));
        m_length += count;
    }
    void Fill(CharT c, size_t count) {
        if (!count)
            return;
        std::fill_n(Room(count), count, c);
        m_length += count;
    }
    // Pads everything written since start with spaces up to width.
    void Pad(size_t start, size_t width, bool left) {
        size_t written = m_length - start;
        if (width <= written)
            return;
        size_t extra = width - written;
        if (left) {
            Fill(' ', extra);
            return;
        }
        Room(extra);
        std::memmove(m_data + start + extra, m_data + start, written * sizeof(CharT));
        std::fill_n(m_data + start, extra, CharT(' '));
        m_length += extra;
    }
    size_t Length() const { return m_length; }
    const CharT* Data() const { return m_data; }

private:
    CharT m_local[512];
    CharT* m_data = m_local;
    size_t m_length = 0;
    size_t m_capacity = sizeof(m_local) / sizeof(CharT);
    std::unique_ptr<CharT[]> m_heap;
};

struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    size_t width = 0;
    size_t precision = noPrecision;
};

// Next argument, or null when they have run out.
struct Args {
    const FormatArg* args;
    size_t count;
    size_t next = 0;
    const FormatArg* Take() { return next < count ? &args[next++] : nullptr; }
};

// An integer-like argument as sign and magnitude; false when the argument is not a number.
bool IntegerOf(const FormatArg* a, bool asSigned, bool& negative, uint64_t& magnitude) {
    negative = false;
    if (!a)
        return false;
    switch (a->kind) {
    case FormatArg::Kind::Signed: {
        int64_t v = a->i;
        if (asSigned) {
            negative = v < 0;
            magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        } else {
            magnitude = static_cast<uint64_t>(v);
            if (a->size < 8) // two's complement at the argument's own width
                magnitude &= (uint64_t(1) << (a->size * 8)) - 1;
        }
        return true;
    }
    case FormatArg::Kind::Unsigned:
    case FormatArg::Kind::Char:
        magnitude = a->u;
        return true;
    case FormatArg::Kind::Pointer:
        magnitude = reinterpret_cast<uintptr_t>(a->p);
        return true;
    case FormatArg::Kind::Double: {
        double d = std::trunc(a->d);
        int64_t v;
        if (std::isnan(d))
            v = 0;
        else if (d >= 9223372036854775807.0)
            v = INT64_MAX;
        else if (d <= -9223372036854775808.0)
            v = INT64_MIN;
        else
            v = static_cast<int64_t>(d);
        FormatArg converted;
        converted.kind = FormatArg::Kind::Signed;
        converted.size = 8;
        converted.i = v;
        return IntegerOf(&converted, asSigned, negative, magnitude);
    }
    default:
        return false;
    }
}

size_t FieldValue(const FormatArg* a, bool& negative) {
    uint64_t magnitude;
    if (!IntegerOf(a, true, negative, magnitude))
        return 0;
    return static_cast<size_t>(std::min<uint64_t>(magnitude, maxField));
}

template <typename CharT>
void PutInteger(Sink<CharT>& out, const Spec& spec, char conversion, bool negative,
                uint64_t magnitude) {
    unsigned int base = 10;
    const char* digitSet = "0123456789abcdef";
    if (conversion == 'o')
        base = 8;
    else if (conversion == 'x')
        base = 16;
    else if (conversion == 'X') {
        base = 16;
        digitSet = "0123456789ABCDEF";
    }
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    if (magnitude != 0 || spec.precision != 0) {
        uint64_t m = magnitude;
        // Constant divisors: the compiler turns them into multiplications and shifts.
        if (base == 10) {
            static const char pairs[] = "00010203040506070809101112131415161718192021222324"
                                        "25262728293031323334353637383940414243444546474849"
                                        "50515253545556575859606162636465666768697071727374"
                                        "75767778798081828384858687888990919293949596979899";
            while (m >= 100) {
                const char* pair = pairs + (m % 100) * 2;
                m /= 100;
                *--p = pair[1];
                *--p = pair[0];
            }
            if (m >= 10) {
                *--p = pairs[m * 2 + 1];
                *--p = pairs[m * 2];
            } else {
                *--p = static_cast<char>('0' + m);
            }
        } else if (base == 16) {
            do {
                *--p = digitSet[m & 15];
                m >>= 4;
            } while (m);
        } else {
            do {
                *--p = static_cast<char>('0' + (m & 7));
                m >>= 3;
            } while (m);
        }
    }
    size_t count = static_cast<size_t>(end - p);
    if (spec.width == 0 && spec.precision == noPrecision && !spec.plus && !spec.space &&
        !spec.alt) { // the common plain directive
        if (negative && (conversion == 'd' || conversion == 'i'))
            *--p = '-';
        out.PutAscii(p, static_cast<size_t>(end - p));
        return;
    }
    size_t zeros =
        spec.precision != noPrecision && spec.precision > count ? spec.precision - count : 0;
    if (conversion == 'o' && spec.alt && zeros == 0 && (count == 0 || *p != '0'))
        zeros = 1;
    char prefix[2] = {};
    size_t prefixLength = 0;
    const bool isSigned = conversion == 'd' || conversion == 'i';
    if (isSigned) {
        if (negative)
            prefix[prefixLength++] = '-';
        else if (spec.plus)
            prefix[prefixLength++] = '+';
        else if (spec.space)
            prefix[prefixLength++] = ' ';
    } else if (spec.alt && base == 16 && magnitude != 0) {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = conversion;
    }
    size_t body = prefixLength + zeros + count;
    if (!spec.left && spec.zero && spec.precision == noPrecision && spec.width > body) {
        zeros += spec.width - body;
        body = spec.width;
    }
    if (!spec.left && spec.width > body)
        out.Fill(' ', spec.width - body);
    out.PutAscii(prefix, prefixLength);
    out.Fill('0', zeros);
    out.PutAscii(p, count);
    if (spec.left && spec.width > body)
        out.Fill(' ', spec.width - body);
}

// The common cases without the C library's formatter: std::to_chars with a precision writes
// exactly the digits printf writes. Signs and padding as printf applies them. False for the
// cases left to snprintf ('#', %a, infinities and NaN, very long texts).
template <typename CharT>
bool PutDoubleFast(Sink<CharT>& out, const Spec& spec, char conversion, double value) {
    if (spec.alt || !std::isfinite(value))
        return false;
    std::chars_format format;
    switch (conversion) {
    case 'f':
    case 'F':
        format = std::chars_format::fixed;
        break;
    case 'e':
    case 'E':
        format = std::chars_format::scientific;
        break;
    case 'g':
    case 'G':
        format = std::chars_format::general;
        break;
    default:
        return false;
    }
    const size_t precision = spec.precision == noPrecision ? 6 : spec.precision;
    if (precision > 64)
        return false;
    char text[400];
    char* digits = text + 1; // room for a sign in front
    auto result =
        std::to_chars(digits, text + sizeof text, value, format, static_cast<int>(precision));
    if (result.ec != std::errc())
        return false;
    char* begin = digits;
    if (*digits != '-') {
        if (spec.plus)
            *--begin = '+';
        else if (spec.space)
            *--begin = ' ';
    }
    if (conversion == 'E' || conversion == 'G') {
        for (char* p = digits; p < result.ptr; ++p)
            if (*p == 'e')
                *p = 'E';
    }
    const size_t length = static_cast<size_t>(result.ptr - begin);
    const size_t pad = spec.width > length ? spec.width - length : 0;
    if (spec.left) {
        out.PutAscii(begin, length);
        out.Fill(' ', pad);
    } else if (spec.zero) {
        size_t sign = begin < digits ? 1 : (*digits == '-' ? 1 : 0);
        out.PutAscii(begin, sign);
        out.Fill('0', pad);
        out.PutAscii(begin + sign, length - sign);
    } else {
        out.Fill(' ', pad);
        out.PutAscii(begin, length);
    }
    return true;
}

template <typename CharT>
void PutDouble(Sink<CharT>& out, const Spec& spec, char conversion, double value) {
    if (PutDoubleFast(out, spec, conversion, value))
        return;
    char format[16];
    char* f = format;
    *f++ = '%';
    if (spec.left)
        *f++ = '-';
    if (spec.plus)
        *f++ = '+';
    if (spec.space)
        *f++ = ' ';
    if (spec.alt)
        *f++ = '#';
    if (spec.zero)
        *f++ = '0';
    *f++ = '*';
    if (spec.precision != noPrecision) {
        *f++ = '.';
        *f++ = '*';
    }
    *f++ = conversion;
    *f = 0;
    const int width = static_cast<int>(spec.width);
    const int precision = spec.precision == noPrecision ? 0 : static_cast<int>(spec.precision);
    char local[128];
    int n = spec.precision == noPrecision
                ? std::snprintf(local, sizeof local, format, width, value)
                : std::snprintf(local, sizeof local, format, width, precision, value);
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof local) {
        out.PutAscii(local, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    if (spec.precision == noPrecision)
        std::snprintf(big.data(), big.size(), format, width, value);
    else
        std::snprintf(big.data(), big.size(), format, width, precision, value);
    out.PutAscii(big.data(), static_cast<size_t>(n));
}

// Writes a text argument converted to the target width, at most `limit` units, whole
// characters only.
void PutText(Sink<char16_t>& out, const char* text, size_t length, size_t limit) {
    size_t units = Utf8::ToUtf16(text, length, nullptr, limit);
    Utf8::ToUtf16(text, length, out.Room(units), units);
    out.Commit(units);
}
void PutText(Sink<char>& out, const char16_t* text, size_t length, size_t limit) {
    size_t bytes = Utf8::FromUtf16(text, length, nullptr, limit);
    Utf8::FromUtf16(text, length, out.Room(bytes), bytes);
    out.Commit(bytes);
}

template <typename CharT, typename SourceT>
void PutString(Sink<CharT>& out, const Spec& spec, const SourceT* text, size_t length) {
    if (!text) {
        static const char null[] = "(null)";
        out.PutAscii(null, std::min(sizeof null - 1, spec.precision));
        return;
    }
    if constexpr (std::is_same_v<CharT, SourceT>) {
        if (length == FormatArg::npos)
            length = BoundedLength(text, spec.precision);
        out.Put(text, std::min(length, spec.precision));
    } else {
        if (length == FormatArg::npos)
            length = std::char_traits<SourceT>::length(text);
        PutText(out, text, length, spec.precision);
    }
}

// A character argument in the target width; false when the argument is not a character.
template <typename CharT>
bool PutCharacter(Sink<CharT>& out, const FormatArg* a) {
    if (!a)
        return false;
    uint64_t value = a->u;
    if (a->kind == FormatArg::Kind::Signed || a->kind == FormatArg::Kind::Unsigned) {
        // As the C library does: the integer is taken as one code unit of the target width.
        out.Put(static_cast<CharT>(value));
        return true;
    }
    if (a->kind != FormatArg::Kind::Char)
        return false;
    if (a->size == sizeof(CharT)) {
        out.Put(static_cast<CharT>(value));
        return true;
    }
    char32_t cp = static_cast<char32_t>(value);
    if (a->size == 1 && cp >= 0x80)
        cp = 0xFFFD; // a lone byte of a multibyte sequence
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if constexpr (std::is_same_v<CharT, char16_t>) {
        if (cp < 0x10000) {
            out.Put(static_cast<char16_t>(cp));
        } else {
            cp -= 0x10000;
            out.Put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.Put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
    } else {
        char16_t units[2];
        size_t n = 1;
        if (cp < 0x10000) {
            units[0] = static_cast<char16_t>(cp);
        } else {
            cp -= 0x10000;
            units[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
            units[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            n = 2;
        }
        PutText(out, units, n, Utf8::unlimited);
    }
    return true;
}

template <typename CharT>
void PutPointer(Sink<CharT>& out, const FormatArg* a) {
    uintptr_t address;
    switch (a ? a->kind : FormatArg::Kind::Double) {
    case FormatArg::Kind::Pointer:
    case FormatArg::Kind::Text8:
    case FormatArg::Kind::Text16:
        address = reinterpret_cast<uintptr_t>(a->p);
        break;
    case FormatArg::Kind::Signed:
    case FormatArg::Kind::Unsigned:
        address = static_cast<uintptr_t>(a->u);
        break;
    default:
        return;
    }
    if (!address) {
        out.PutAscii("(nil)", 5);
        return;
    }
    Spec hex;
    hex.alt = true;
    PutInteger(out, hex, 'x', false, address);
}

template <typename CharT>
void Run(Sink<CharT>& out, const CharT* format, Args& args) {
    const CharT* f = format;
    while (*f) {
        if (*f != '%') {
            const CharT* run = f;
            while (*f && *f != '%')
                ++f;
            out.Put(run, static_cast<size_t>(f - run));
            continue;
        }
        const CharT* directive = f++;
        Spec spec;
        if (*f < 'A') { // flags, width or precision: all below the letters
            for (;; ++f) {
                if (*f == '-')
                    spec.left = true;
                else if (*f == '+')
                    spec.plus = true;
                else if (*f == ' ')
                    spec.space = true;
                else if (*f == '#')
                    spec.alt = true;
                else if (*f == '0')
                    spec.zero = true;
                else
                    break;
            }
            if (*f == '*') {
                ++f;
                bool negative;
                spec.width = FieldValue(args.Take(), negative);
                if (negative)
                    spec.left = true;
            } else {
                for (; *f >= '0' && *f <= '9'; ++f)
                    spec.width =
                        std::min(spec.width * 10 + static_cast<size_t>(*f - '0'), maxField);
            }
            if (*f == '.') {
                ++f;
                spec.precision = 0;
                if (*f == '*') {
                    ++f;
                    bool negative;
                    spec.precision = FieldValue(args.Take(), negative);
                    if (negative)
                        spec.precision = noPrecision;
                } else {
                    for (; *f >= '0' && *f <= '9'; ++f)
                        spec.precision =
                            std::min(spec.precision * 10 + static_cast<size_t>(*f - '0'), maxField);
                }
            }
        }
        // Length modifiers are accepted; the captured argument type decides.
        for (;;) {
            if (*f == 'h' || *f == 'l' || *f == 'L' || *f == 'q' || *f == 'j' || *f == 'z' ||
                *f == 't' || *f == 'w') {
                ++f;
            } else if (*f == 'I') {
                ++f;
                if ((f[0] == '6' && f[1] == '4') || (f[0] == '3' && f[1] == '2'))
                    f += 2;
            } else {
                break;
            }
        }
        const CharT conversion = *f;
        if (!conversion) { // a directive cut short by the end of the format
            out.Put(directive, static_cast<size_t>(f - directive));
            break;
        }
        ++f;
        const size_t start = out.Length();
        switch (conversion) {
        case '%':
            out.Put('%');
            break;
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            bool negative;
            uint64_t magnitude;
            const bool isSigned = conversion == 'd' || conversion == 'i';
            if (IntegerOf(args.Take(), isSigned, negative, magnitude))
                PutInteger(out, spec, static_cast<char>(conversion), negative, magnitude);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            const FormatArg* a = args.Take();
            if (!a)
                break;
            double value;
            if (a->kind == FormatArg::Kind::Double)
                value = a->d;
            else if (a->kind == FormatArg::Kind::Signed)
                value = static_cast<double>(a->i);
            else if (a->kind == FormatArg::Kind::Unsigned || a->kind == FormatArg::Kind::Char)
                value = static_cast<double>(a->u);
            else
                break;
            PutDouble(out, spec, static_cast<char>(conversion), value);
            break;
        }
        case 'c':
        case 'C':
            if (PutCharacter(out, args.Take()))
                out.Pad(start, spec.width, spec.left);
            break;
        case 's':
        case 'S': {
            const FormatArg* a = args.Take();
            if (!a)
                break;
            if (a->kind == FormatArg::Kind::Text8)
                PutString(out, spec, static_cast<const char*>(a->p), a->length);
            else if (a->kind == FormatArg::Kind::Text16)
                PutString(out, spec, static_cast<const char16_t*>(a->p), a->length);
            else
                break;
            out.Pad(start, spec.width, spec.left);
            break;
        }
        case 'p':
            PutPointer(out, args.Take());
            out.Pad(start, spec.width, spec.left);
            break;
        case 'n': // never stores through an argument
            args.Take();
            break;
        default: // unknown: copied as written
            out.Put(directive, static_cast<size_t>(f - directive));
            break;
        }
    }
}

template <typename CharT>
void Format(StringT<CharT>& target, const CharT* format, const FormatArg* args, size_t count) {
    Sink<CharT> out;
    if (format) {
        Args list{args, count};
        Run(out, format, list);
    }
    // The output was measured in one pass; the string takes exactly length + 1 characters.
    target.SetText(static_cast<unsigned int>(out.Length()), out.Data());
}

template <typename CharT>
StringT<CharT> FormatNewString(const CharT* format, const FormatArg* args, size_t count) {
    Sink<CharT> out;
    if (format) {
        Args list{args, count};
        Run(out, format, list);
    }
    if constexpr (std::is_same_v<CharT, char16_t>)
        return StringFromChars(static_cast<unsigned int>(out.Length()), out.Data(), 0);
    else
        return NarrowStringFromChars(static_cast<unsigned int>(out.Length()), out.Data(), 0);
}

} // namespace

void FormatInto(StringT<char16_t>& out, const char16_t* format, const FormatArg* args,
                size_t count) {
    Format(out, format, args, count);
}

void FormatInto(StringT<char>& out, const char* format, const FormatArg* args, size_t count) {
    Format(out, format, args, count);
}

StringT<char16_t> FormatNew(const char16_t* format, const FormatArg* args, size_t count) {
    return FormatNewString(format, args, count);
}

StringT<char> FormatNew(const char* format, const FormatArg* args, size_t count) {
    return FormatNewString(format, args, count);
}

} // namespace Vantrel
