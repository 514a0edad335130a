#include "serverpages/ScriptText.h"

#include "base/AsciiText.h"

#include <cstdlib>
#include <string>

namespace Vantrel::ServerPages {

namespace {

using Ascii::IsDigit;
// Numeric texts may be surrounded by any C white space, vertical tab and form feed included.
constexpr bool IsBlank(char16_t c) {
    return Ascii::IsWhiteSpace(c);
}

} // namespace

bool IsNumericText(const char16_t* text, unsigned int length) {
    unsigned int i = length > 0 && text[0] == u'-' ? 1 : 0;
    for (; i < length; ++i)
        if (!IsDigit(text[i]) && text[i] != u'.')
            return false;
    return true;
}

bool IsNumericText(const Vantrel::String& text) {
    return IsNumericText(text.GetText(), text.GetLength());
}

double TextToNumber(const Vantrel::String& text) {
    const char16_t* p = text.GetText();
    const char16_t* end = p + text.GetLength();
    while (p < end && IsBlank(*p))
        ++p;
    // Copy the number's characters only, so that the conversion sees nothing it would read
    // beyond the decimal form (hexadecimal, "inf", "nan").
    std::string digits;
    if (p < end && (*p == u'-' || *p == u'+'))
        digits += static_cast<char>(*p++);
    bool any = false;
    for (; p < end && IsDigit(*p); ++p, any = true)
        digits += static_cast<char>(*p);
    if (p < end && *p == u'.') {
        digits += '.';
        for (++p; p < end && IsDigit(*p); ++p, any = true)
            digits += static_cast<char>(*p);
    }
    if (!any)
        return 0;
    if (p < end && (*p == u'e' || *p == u'E')) {
        const char16_t* q = p + 1;
        const bool sign = q < end && (*q == u'-' || *q == u'+');
        if (sign)
            ++q;
        if (q < end && IsDigit(*q)) {
            digits += 'e';
            if (sign)
                digits += static_cast<char>(q[-1]);
            for (p = q; p < end && IsDigit(*p); ++p)
                digits += static_cast<char>(*p);
        }
    }
    return std::strtod(digits.c_str(), nullptr);
}

Vantrel::String NumberToText(double value) {
    Vantrel::String text = TrimNumericText(Vantrel::String(value));
    // A negative zero, or a negative value that rounds to zero at eight decimals, is zero.
    if (text.EqualsText(u"-0"))
        text = u"0";
    return text;
}

Vantrel::String TrimNumericText(const Vantrel::String& text) {
    if (!IsNumericText(text))
        return text;
    unsigned int point;
    if (!text.Find(u'.', point))
        return text;
    unsigned int length = text.GetLength();
    while (length > point + 1 && text[length - 1] == u'0')
        --length;
    if (length == point + 1)
        --length;
    return text.Left(length);
}

} // namespace Vantrel::ServerPages
