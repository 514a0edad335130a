// The printf engine behind StringT::Printf, FormatString and FormatNarrowString.
//
// The C library cannot format 16-bit text on this platform, so formatting is our own: every
// argument is captured together with its type into a FormatArg, and one engine serves both
// widths. The directives follow the width of the string being built: in wide formatting %s
// and %c give wide text, in narrow formatting narrow text. Since each argument's type is
// known, %s, %ls, %hs and %S all accept any text argument (char or char16_t pointers, either
// StringT, standard strings and views) and convert it to the target width (UTF-8 <-> UTF-16).
//
// Supported: flags "-+ #0", width and precision (digits or '*'), the length modifiers
// h hh l ll L q j z t w I I32 I64 (accepted; the captured type decides), and the conversions
// d i u o x X c s f F e E g G a A p %. A directive whose argument cannot be used for it
// (text for %d, a number for %s, a missing argument) writes nothing. %n writes nothing and
// stores nothing. An unknown conversion is copied to the output as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace Vantrel {

template <typename CharT>
class StringT;

// One captured printf argument.
struct FormatArg {
    enum class Kind : uint8_t {
        Signed,   // i: signed integer of `size` bytes
        Unsigned, // u: unsigned integer of `size` bytes
        Double,   // d
        Char,     // u: a character; size 1 (char), 2 (char16_t) or 4 (char32_t, wchar_t)
        Text8,    // p, length: 8-bit text (UTF-8); length npos means zero-terminated
        Text16,   // p, length: UTF-16 text; length npos means zero-terminated
        Pointer,  // p
    };
    static constexpr size_t npos = static_cast<size_t>(-1);

    Kind kind;
    uint8_t size = 0;
    union {
        int64_t i;
        uint64_t u;
        double d;
        const void* p;
    };
    size_t length = npos;
};

namespace FormatDetail {

template <typename T>
inline constexpr bool alwaysFalse = false;

template <typename T>
inline constexpr bool isStringT = false;
template <typename C>
inline constexpr bool isStringT<StringT<C>> = true;

template <typename T>
FormatArg Capture(const T& value) {
    using D = std::remove_cv_t<std::decay_t<T>>;
    FormatArg a;
    if constexpr (std::is_same_v<D, bool>) {
        a.kind = FormatArg::Kind::Signed;
        a.size = sizeof(int);
        a.i = value ? 1 : 0;
    } else if constexpr (std::is_same_v<D, char> || std::is_same_v<D, char8_t>) {
        a.kind = FormatArg::Kind::Char;
        a.size = 1;
        a.u = static_cast<unsigned char>(value);
    } else if constexpr (std::is_same_v<D, char16_t>) {
        a.kind = FormatArg::Kind::Char;
        a.size = 2;
        a.u = value;
    } else if constexpr (std::is_same_v<D, char32_t> || std::is_same_v<D, wchar_t>) {
        a.kind = FormatArg::Kind::Char;
        a.size = 4;
        a.u = static_cast<uint32_t>(value);
    } else if constexpr (std::is_enum_v<D>) {
        return Capture(static_cast<std::underlying_type_t<D>>(value));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        a.kind = FormatArg::Kind::Signed;
        a.size = sizeof(D);
        a.i = value;
    } else if constexpr (std::is_integral_v<D>) {
        a.kind = FormatArg::Kind::Unsigned;
        a.size = sizeof(D);
        a.u = value;
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = FormatArg::Kind::Double;
        a.d = static_cast<double>(value);
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*> ||
                         std::is_same_v<D, const unsigned char*> ||
                         std::is_same_v<D, unsigned char*> || std::is_same_v<D, const char8_t*> ||
                         std::is_same_v<D, char8_t*>) {
        a.kind = FormatArg::Kind::Text8;
        a.p = static_cast<const void*>(value);
    } else if constexpr (std::is_same_v<D, const char16_t*> || std::is_same_v<D, char16_t*>) {
        a.kind = FormatArg::Kind::Text16;
        a.p = static_cast<const void*>(value);
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        a.kind = FormatArg::Kind::Pointer;
        a.p = nullptr;
    } else if constexpr (std::is_pointer_v<D>) {
        a.kind = FormatArg::Kind::Pointer;
        a.p = reinterpret_cast<const void*>(value);
    } else if constexpr (std::is_base_of_v<StringT<char>, D>) {
        a.kind = FormatArg::Kind::Text8;
        a.p = value.GetText();
        a.length = value.GetLength();
    } else if constexpr (std::is_base_of_v<StringT<char16_t>, D>) {
        a.kind = FormatArg::Kind::Text16;
        a.p = value.GetText();
        a.length = value.GetLength();
    } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
        std::string_view v = value;
        a.kind = FormatArg::Kind::Text8;
        a.p = v.data();
        a.length = v.size();
    } else if constexpr (std::is_convertible_v<const D&, std::u16string_view>) {
        std::u16string_view v = value;
        a.kind = FormatArg::Kind::Text16;
        a.p = v.data();
        a.length = v.size();
    } else {
        static_assert(alwaysFalse<D>, "this type cannot be passed to a printf-style formatter");
    }
    return a;
}

} // namespace FormatDetail

// Formats into `out`, replacing its text; the result's storage is exactly length + 1.
// The output is measured in one pass into scratch room, then copied once into `out`, so an
// argument may be `out` itself.
void FormatInto(StringT<char16_t>& out, const char16_t* format, const FormatArg* args,
                size_t count);
void FormatInto(StringT<char>& out, const char* format, const FormatArg* args, size_t count);
// The same into a new string with case flag 0.
StringT<char16_t> FormatNew(const char16_t* format, const FormatArg* args, size_t count);
StringT<char> FormatNew(const char* format, const FormatArg* args, size_t count);

} // namespace Vantrel
