// The expression language of script blocks (<~ ... ~>): statements of infix expressions over
// text constants and $variables, run for their assignments; they write nothing to the page.
//
// Every value is a text; a number is a text that looks like one. Arithmetic results are
// written with eight decimals and trailing zeros (then a trailing point) removed; comparisons
// give "1" or the empty text. Errors raise VHTMLHardException 455 with an HTML fragment that
// the page error handling shows.
#pragma once

#include "base/StringT.h"

namespace Vantrel::ServerPages {

// The variables a script block reads and writes, seen from one rendering position (the row
// set and row of the running template). The engine implements it.
class IVScriptVariables {
public:
    virtual ~IVScriptVariables() = default;
    // Appends the value of the variable (name without the leading '$') to value; false when
    // nothing resolves the name (the script then reads the empty text).
    virtual bool Lookup(const char16_t* name, Vantrel::String& value) = 0;
    // Stores an assigned value: offered to the value providers first, set as page variable
    // when none takes it.
    virtual void Assign(const char16_t* name, const Vantrel::String& value) = 0;
};

// Runs every statement of a script block.
void VScriptEvaluator(const Vantrel::String& script, IVScriptVariables& variables);

} // namespace Vantrel::ServerPages
