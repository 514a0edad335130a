// The statements of a migration script. A statement ends at a line that begins with ";", "/"
// or "GO" (the two capital letters), or at the end of the text; a ";" after other text on a
// line stays in the statement. Blanks, line ends, ";" and "/" before a statement are skipped,
// and carriage returns are taken out of it.
#pragma once

#include "base/StringT.h"

#include <cstddef>
#include <functional>

// Calls each with the statement (never empty) and the number of characters consumed from the
// start of the text once it and its terminator are passed.
void SplitScriptStatements(
    const Vantrel::String& text,
    const std::function<void(const Vantrel::String& statement, size_t consumed)>& each);
