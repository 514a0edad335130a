// The conditions of IF, WHILE, the COLUMN conditions and INCLUDE DUPLICATES and CACHE, after
// their references have been replaced (values arrive percent-encoded, so operator characters
// inside a value never split a condition).
//
// A condition compares texts and numbers: operators bind from the right without precedence,
// parentheses group. It never fails: malformed input yields a text that reads as false or
// empty.
#pragma once

#include "base/StringT.h"

namespace Vantrel::ServerPages {

// Evaluates a condition to its result text: "1" or "0" for a comparison, else the normalised
// text itself.
Vantrel::String VHTMLConditionEvaluator(const char16_t* text);

// Normalises one side of a condition: percent-decoded, trimmed, the words true, yes, oui,
// vrai as "1" and false, no, non, faux as "0" (without regard to case).
Vantrel::String NormalizeConditionText(const char16_t* text);

// Reads a condition's result the way TestTrue and TestNull do: normalised, then -1 when
// empty, 1 when its integer value is not 0, else 0.
int ConditionTruth(const char16_t* result);

} // namespace Vantrel::ServerPages
