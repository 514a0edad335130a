// What a theme may set: the variables of the site's style sheet (the custom properties of its
// ":root" rules, such as "--brand"), each of the kind that its value there shows: a colour, a
// length or a list of font names. A theme's value for one is accepted only when it is of that
// kind, so that nothing but such values reaches the style written for a theme (a value is
// written into the style sheet as it is).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace VBLThemeSettings {

enum class Kind { Colour, Length, FontNames };

// Setting name -> kind.
using List = std::map<std::u16string, Kind, std::less<>>;

// The variables that the ":root" rules of the style sheet's text declare, with the kind of
// their value there; a variable whose value is of none of the kinds is not a setting.
List ReadStyleVariables(std::u16string_view styleSheet);

// "#rgb", "#rrggbb", "rgb(r, g, b)" or "rgba(r, g, b, a)" (numbers or percentages), or a named
// colour.
bool IsColour(std::u16string_view value);
// A number and a unit ("12px", "1.5rem", "80%"), or "0".
bool IsLength(std::u16string_view value);
// Font family names separated by commas, each a plain name of words ("Helvetica Neue",
// sans-serif) or one in quotes holding no quote, backslash or punctuation of the style sheet.
bool IsFontNames(std::u16string_view value);

// Whether the setting is one of the list and the value is empty (the style sheet's own value
// stays) or of the setting's kind; surrounding blanks do not count.
bool Accepts(const List& list, std::u16string_view name, std::u16string_view value);

// The value without surrounding blanks.
std::u16string_view Trimmed(std::u16string_view value);

} // namespace VBLThemeSettings
