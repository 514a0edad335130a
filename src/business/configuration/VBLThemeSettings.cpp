/*
 * Decides which style variables a theme may set and which values each may take. ReadStyleVariables
 * goes through the :root rules of a style sheet and gives each custom property a kind, colour,
 * length or font names, judged by its default value. Accepts then checks a new value against the
 * kind of its variable with the same three tests. These tests admit a narrow part of CSS and
 * refuse the rest, so characters such as ";" or "}" do not get through in a value. There is no
 * shared state; the caller keeps the list.
 */
#include "business/configuration/VBLThemeSettings.h"
#include "base/AsciiText.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace VBLThemeSettings {

namespace {

// A longer value is no colour, length or list of fonts a page needs.
constexpr size_t kLongestValue = 200;

// The colour keywords of CSS, in order.
constexpr std::array<std::u16string_view, 149> kColourNames = {
    u"aliceblue",
    u"antiquewhite",
    u"aqua",
    u"aquamarine",
    u"azure",
    u"beige",
    u"bisque",
    u"black",
    u"blanchedalmond",
    u"blue",
    u"blueviolet",
    u"brown",
    u"burlywood",
    u"cadetblue",
    u"chartreuse",
    u"chocolate",
    u"coral",
    u"cornflowerblue",
    u"cornsilk",
    u"crimson",
    u"cyan",
    u"darkblue",
    u"darkcyan",
    u"darkgoldenrod",
    u"darkgray",
    u"darkgreen",
    u"darkgrey",
    u"darkkhaki",
    u"darkmagenta",
    u"darkolivegreen",
    u"darkorange",
    u"darkorchid",
    u"darkred",
    u"darksalmon",
    u"darkseagreen",
    u"darkslateblue",
    u"darkslategray",
    u"darkslategrey",
    u"darkturquoise",
    u"darkviolet",
    u"deeppink",
    u"deepskyblue",
    u"dimgray",
    u"dimgrey",
    u"dodgerblue",
    u"firebrick",
    u"floralwhite",
    u"forestgreen",
    u"fuchsia",
    u"gainsboro",
    u"ghostwhite",
    u"gold",
    u"goldenrod",
    u"gray",
    u"green",
    u"greenyellow",
    u"grey",
    u"honeydew",
    u"hotpink",
    u"indianred",
    u"indigo",
    u"ivory",
    u"khaki",
    u"lavender",
    u"lavenderblush",
    u"lawngreen",
    u"lemonchiffon",
    u"lightblue",
    u"lightcoral",
    u"lightcyan",
    u"lightgoldenrodyellow",
    u"lightgray",
    u"lightgreen",
    u"lightgrey",
    u"lightpink",
    u"lightsalmon",
    u"lightseagreen",
    u"lightskyblue",
    u"lightslategray",
    u"lightslategrey",
    u"lightsteelblue",
    u"lightyellow",
    u"lime",
    u"limegreen",
    u"linen",
    u"magenta",
    u"maroon",
    u"mediumaquamarine",
    u"mediumblue",
    u"mediumorchid",
    u"mediumpurple",
    u"mediumseagreen",
    u"mediumslateblue",
    u"mediumspringgreen",
    u"mediumturquoise",
    u"mediumvioletred",
    u"midnightblue",
    u"mintcream",
    u"mistyrose",
    u"moccasin",
    u"navajowhite",
    u"navy",
    u"oldlace",
    u"olive",
    u"olivedrab",
    u"orange",
    u"orangered",
    u"orchid",
    u"palegoldenrod",
    u"palegreen",
    u"paleturquoise",
    u"palevioletred",
    u"papayawhip",
    u"peachpuff",
    u"peru",
    u"pink",
    u"plum",
    u"powderblue",
    u"purple",
    u"rebeccapurple",
    u"red",
    u"rosybrown",
    u"royalblue",
    u"saddlebrown",
    u"salmon",
    u"sandybrown",
    u"seagreen",
    u"seashell",
    u"sienna",
    u"silver",
    u"skyblue",
    u"slateblue",
    u"slategray",
    u"slategrey",
    u"snow",
    u"springgreen",
    u"steelblue",
    u"tan",
    u"teal",
    u"thistle",
    u"tomato",
    u"transparent",
    u"turquoise",
    u"violet",
    u"wheat",
    u"white",
    u"whitesmoke",
    u"yellow",
    u"yellowgreen",
};

// In small letters, since IsLength lowers the unit before the search. The percent sign counts as a
// unit.
constexpr std::array<std::u16string_view, 15> kLengthUnits = {
    u"px", u"em", u"rem", u"%",  u"pt", u"pc",   u"cm",  u"mm",
    u"in", u"ex", u"ch",  u"vw", u"vh", u"vmin", u"vmax"};

using Vantrel::Ascii::IsWhiteSpace;

bool IsDigit(char16_t c) {
    // ASCII digits only; digits of other scripts are refused.
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Changes ASCII letters only and maps one character to one, so a position in the lowered text is
// the same position in the original. IsFunctionColour relies on that.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::u16string LowerText(std::u16string_view text) {
    std::u16string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    return lower;
}

// Digits with at most one decimal point and at least one digit; the length of the number at
// the start of the text (0: none).
size_t NumberLength(std::u16string_view text) {
    // Signs and exponents are not part of the number: "12.5px" gives 4, ".5" gives 2, "5." gives
    // 2, "." gives 0, and "1e3" gives 1, which leaves "e3" as an unknown unit.
    size_t i = 0;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    return digits > 0 ? i : 0;
}

// The number that NumberLength found (plain ASCII digits and a point).
double NumberValue(std::u16string_view text) {
    // Narrowing loses nothing here, as the callers pass only the digits and point that
    // NumberLength has matched.
    const std::string narrow(text.begin(), text.end());
    return std::strtod(narrow.c_str(), nullptr);
}

// A component of rgb(): a number up to the limit, or a percentage up to 100.
bool IsColourComponent(std::u16string_view text, double limit) {
    text = Trimmed(text);
    const size_t length = NumberLength(text);
    // Refuses an empty component, as in "rgb(1,,3)", and a negative one, because a sign is no
    // digit.
    if (length == 0)
        return false;
    if (length == text.size())
        return NumberValue(text) <= limit;
    // The percent sign must follow the number at once and end the text. For "50%" the length is 2,
    // and 2 + 1 is the size of the text. The limit does not apply to percentages, so "100%" is
    // also good for the fourth component, whose limit is 1.
    return length + 1 == text.size() && text.back() == u'%' &&
           NumberValue(text.substr(0, length)) <= 100;
}

// Takes three or four components separated by commas, under either name: "rgb(1,2,3,0.5)" passes
// as well as "rgba(1,2,3)". The form with blanks, "rgb(1 2 3)", gives a single part and is
// refused.
bool IsFunctionColour(std::u16string_view value) {
    const std::u16string lower = LowerText(value);
    size_t open = 0;
    if (lower.starts_with(u"rgba("))
        open = 5;
    else if (lower.starts_with(u"rgb("))
        open = 4;
    else
        return false;
    // Also makes the subtraction below sound: after this test the text holds at least the opening
    // and the closing bracket.
    if (lower.back() != u')')
        return false;
    std::vector<std::u16string_view> parts;
    // For "rgba(1,2,3,0.5)" the size is 15 and open is 5, so 9 characters are taken: "1,2,3,0.5".
    std::u16string_view inside = value.substr(open, value.size() - open - 1);
    for (size_t comma; (comma = inside.find(u',')) != std::u16string_view::npos;) {
        parts.push_back(inside.substr(0, comma));
        inside.remove_prefix(comma + 1);
    }
    // What follows the last comma, or the whole text when there is none.
    parts.push_back(inside);
    if (parts.size() != 3 && parts.size() != 4)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (!IsColourComponent(parts[i], 255))
            return false;
    return parts.size() == 3 || IsColourComponent(parts[3], 1);
}

// A name of the font list without quotes: words of letters, digits, "-" and "_" (any letter
// beyond ASCII), separated by single blanks, none starting with a digit or with "-" and a
// digit (as the style sheet's names go).
bool IsPlainFontName(std::u16string_view name) {
    if (name.empty())
        return false;
    // True at the start and after a blank. This one flag refuses a leading blank, two blanks in a
    // row and, at the end, a trailing blank.
    bool wordStart = true;
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c == u' ') {
            if (wordStart)
                return false;
            wordStart = true;
            continue;
        }
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' ||
                            c == u'_' || c >= 0x80;
        // A digit is allowed only inside a word: "Source Sans 3" fails here and has to be written
        // in quotes.
        if (!letter && !(IsDigit(c) && !wordStart))
            return false;
        if (wordStart && c == u'-' && i + 1 < name.size() && IsDigit(name[i + 1]))
            return false;
        wordStart = false;
    }
    return !wordStart;
}

// A name in quotes: the same quote at both ends, and inside only what a plain name holds
// besides blanks, dots and digits anywhere.
bool IsQuotedFontName(std::u16string_view name) {
    // The size is tested first, so that front and back are not called on an empty text; 3 is one
    // character between two quotes.
    if (name.size() < 3 || (name.front() != u'"' && name.front() != u'\'') ||
        name.back() != name.front())
        return false;
    // Quotes and backslashes are not in the list, so the text can neither end the string early nor
    // escape its closing quote.
    for (char16_t c : name.substr(1, name.size() - 2)) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || IsDigit(c) ||
                             c == u' ' || c == u'-' || c == u'_' || c == u'.' || c >= 0x80;
        if (!allowed)
            return false;
    }
    // A name of blanks alone is refused.
    return !Trimmed(name.substr(1, name.size() - 2)).empty();
}

// The text without its comments.
std::u16string WithoutComments(std::u16string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        if (text.substr(i, 2) == u"/*") {
            const size_t end = text.find(u"*/", i + 2);
            // A comment that is never closed swallows the rest of the text.
            if (end == std::u16string_view::npos)
                break;
            i = end + 2;
            out += u' ';
        } else {
            out += text[i++];
        }
    }
    return out;
}

} // namespace

// The result is a view into the caller's text and is valid only as long as that text.
std::u16string_view Trimmed(std::u16string_view value) {
    while (!value.empty() && IsWhiteSpace(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && IsWhiteSpace(value.back()))
        value.remove_suffix(1);
    return value;
}

bool IsColour(std::u16string_view value) {
    value = Trimmed(value);
    if (value.empty() || value.size() > kLongestValue)
        return false;
    // The size includes the "#", so "#fff" and "#1a2b3c" pass, while the forms with 4 or 8 digits,
    // which carry transparency, are refused.
    if (value.front() == u'#')
        return (value.size() == 4 || value.size() == 7) &&
               std::all_of(value.begin() + 1, value.end(), IsHexDigit);
    if (IsFunctionColour(value))
        return true;
    const std::u16string lower = LowerText(value);
    return std::find(kColourNames.begin(), kColourNames.end(), lower) != kColourNames.end();
}

bool IsLength(std::u16string_view value) {
    value = Trimmed(value);
    // Zero is the one length without a unit: "5" leaves an empty unit, which is not in the list.
    if (value == u"0")
        return true;
    // One minus sign may lead: "-5px" becomes "5px", with a number of length 1 and the unit "px".
    // A plus sign is refused, and so is a blank before the unit.
    if (!value.empty() && value.front() == u'-')
        value.remove_prefix(1);
    const size_t length = NumberLength(value);
    if (length == 0 || value.size() > kLongestValue)
        return false;
    const std::u16string unit = LowerText(value.substr(length));
    return std::find(kLengthUnits.begin(), kLengthUnits.end(), unit) != kLengthUnits.end();
}

bool IsFontNames(std::u16string_view value) {
    value = Trimmed(value);
    if (value.empty() || value.size() > kLongestValue)
        return false;
    for (;;) {
        const size_t comma = value.find(u',');
        // Without a comma the position is npos and substr takes all that is left. A comma inside
        // quotes splits the name too; both halves then lack a quote and the value is refused.
        const std::u16string_view name = Trimmed(value.substr(0, comma));
        if (!IsPlainFontName(name) && !IsQuotedFontName(name))
            return false;
        if (comma == std::u16string_view::npos)
            return true;
        // After a trailing comma, as in "Arial,", the next round finds an empty name and refuses
        // the list.
        value.remove_prefix(comma + 1);
    }
}

List ReadStyleVariables(std::u16string_view styleSheet) {
    // Comments go first, because a ";" or "}" inside one would cut a declaration or rule short.
    // The views below point into this copy, so it must live until the end of the method.
    const std::u16string text = WithoutComments(styleSheet);
    List list;
    for (size_t at = text.find(u":root"); at != std::u16string::npos;
         at = text.find(u":root", at + 1)) {
        // The 5 is the length of ":root".
        size_t open = at + 5;
        while (open < text.size() && IsWhiteSpace(text[open]))
            ++open;
        // Only a plain :root rule counts. With ":root[...]" or ":root, body" the next character is
        // not the bracket, and the search goes on.
        if (open >= text.size() || text[open] != u'{')
            continue;
        const size_t close = text.find(u'}', open);
        // The rule ends at the first "}"; without one it runs to the end of the text.
        std::u16string_view rule = std::u16string_view(text).substr(
            open + 1, close == std::u16string::npos ? std::u16string::npos : close - open - 1);
        while (!rule.empty()) {
            const size_t end = rule.find(u';');
            const std::u16string_view declaration = rule.substr(0, end);
            // The last declaration needs no semicolon: with none left, rule becomes empty and the
            // loop ends after this round.
            rule = end == std::u16string_view::npos ? std::u16string_view() : rule.substr(end + 1);
            const size_t colon = declaration.find(u':');
            if (colon == std::u16string_view::npos)
                continue;
            const std::u16string_view name = Trimmed(declaration.substr(0, colon));
            const std::u16string_view value = declaration.substr(colon + 1);
            // At least one character must follow the two dashes; ordinary properties are passed
            // over.
            if (name.size() < 3 || !name.starts_with(u"--"))
                continue;
            // Colours must be tried before font names, since a word such as "red" is also a
            // well-formed font name. A value that fits none of the three leaves the list as it is,
            // so a variable with no other default cannot be set through Accepts. When a name
            // occurs again, its last recognised value decides the kind.
            if (IsColour(value))
                list[std::u16string(name)] = Kind::Colour;
            else if (IsLength(value))
                list[std::u16string(name)] = Kind::Length;
            else if (IsFontNames(value))
                list[std::u16string(name)] = Kind::FontNames;
        }
    }
    return list;
}

bool Accepts(const List& list, std::u16string_view name, std::u16string_view value) {
    const auto found = list.find(name);
    // A name the style sheet does not declare is refused, whatever its value.
    if (found == list.end())
        return false;
    value = Trimmed(value);
    // An empty or blank value is accepted for each kind, though the three tests themselves refuse
    // it.
    if (value.empty())
        return true;
    switch (found->second) {
    case Kind::Colour:
        return IsColour(value);
    case Kind::Length:
        return IsLength(value);
    case Kind::FontNames:
        return IsFontNames(value);
    }
    // Reached only if the kind is none of the three above.
    return false;
}

} // namespace VBLThemeSettings
