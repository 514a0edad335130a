// The %-directive grammar shared by value formatting and value parsing.
//
// A format is literal text and directives. "%%" is a literal percent sign. Otherwise % starts
// a directive: flags (# alternate, + plus) in any order, an optional width, optionally a full
// stop and a precision, then one letter (IsDirectiveLetter) that names it. A % sequence that
// ends in anything else is dropped together with that character; a % sequence cut off by the
// end of the format ends the format.
#pragma once

#include "base/TextUtil.h"

namespace ValueFormatDetail {

// Widths and precisions are capped here: formats can be set by users, and a directive such as
// "%999999999s" must not ask for a gigabyte of padding.
constexpr int maxWidth = 1024;

struct Directive {
    char16_t letter = 0;
    bool alternate = false; // #
    bool plus = false;      // +
    bool hasWidth = false;
    int width = 0;
    int precision = 0;
};

// The letters that end a directive: A-Z, a-z, the Latin-1 letters and every code from 256 up.
inline bool IsDirectiveLetter(char16_t c) {
    return Vantrel::IsLetter(c);
}

inline int ReadNumber(const char16_t*& f) {
    int n = 0;
    while (*f >= u'0' && *f <= u'9') {
        n = n * 10 + (*f - u'0');
        if (n > maxWidth)
            n = maxWidth;
        ++f;
    }
    return n;
}

// Walks the format from f up to the next directive, handing each literal character to
// literal(c); returns true with the directive in d and f after it, or false at the end of the
// format. A literal handler that returns false stops the walk (the function then returns
// false with stopped set).
template <typename Literal>
bool NextDirective(const char16_t*& f, Directive& d, Literal&& literal, bool* stopped = nullptr) {
    for (;;) {
        char16_t c = *f;
        if (c == 0)
            return false;
        ++f;
        if (c != u'%') {
            if (!literal(c)) {
                if (stopped)
                    *stopped = true;
                return false;
            }
            continue;
        }
        if (*f == u'%') {
            ++f;
            if (!literal(u'%')) {
                if (stopped)
                    *stopped = true;
                return false;
            }
            continue;
        }
        d = Directive();
        for (;; ++f) {
            if (*f == u'#')
                d.alternate = true;
            else if (*f == u'+')
                d.plus = true;
            else
                break;
        }
        if (*f >= u'0' && *f <= u'9') {
            d.hasWidth = true;
            d.width = ReadNumber(f);
        }
        if (*f == u'.') {
            ++f;
            d.precision = ReadNumber(f);
        }
        c = *f;
        if (c == 0)
            return false;
        ++f;
        if (IsDirectiveLetter(c)) {
            d.letter = c;
            return true;
        }
        // Not a directive: the sequence and the character that ended it write nothing.
    }
}

} // namespace ValueFormatDetail
