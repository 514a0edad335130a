// What the template interpreter asks of the expression language: the condition evaluator of
// IF, WHILE, the COLUMN conditions and INCLUDE DUPLICATES and CACHE, and the runner of script
// blocks. The engine holds one host (not owned); by default the expression language's own.
#pragma once

#include "base/StringT.h"

namespace Vantrel::ServerPages {

class VHTMLEngine;
class VHTMLProviderChain;

class VHTMLScriptHost {
public:
    virtual ~VHTMLScriptHost() = default;

    // The condition's result text: "1" or "0" for comparisons, otherwise the normalised text
    // (percent-decoded, trimmed, boolean words as "1"/"0"); empty for an empty condition. The
    // text arrives with its references already replaced (URL encoding as default).
    virtual String EvaluateCondition(const String& text) = 0;
    // Runs every statement of a script block. Variables are read with engine.Lookup (rowSet,
    // row) and assigned with engine.Assign. Errors raise VHTMLHardException 455.
    virtual void RunScript(const String& script, VHTMLEngine& engine, VHTMLProviderChain& chain,
                           int rowSet, int row) = 0;
};

} // namespace Vantrel::ServerPages
