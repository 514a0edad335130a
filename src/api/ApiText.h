// Text helpers that the XML API's command files share: element, attribute and option names are
// matched without regard to letter case, as the API's clients have always sent them.
#pragma once

#include "base/StringT.h"

namespace ApiText {

// Whether the name is the word, letter case ignored.
inline bool Named(const Vantrel::String& name, const char16_t* word) {
    return name.CompareIgnoringCase(Vantrel::String(word)) == 0;
}

} // namespace ApiText
