// Errors of the server-page engine. The family has a hard kind only: a template fault is a
// fault of the installation, reported with the template's name, never a user's mistake.
#pragma once

#include "base/VException.h"

namespace Vantrel::ServerPages {

class VHTMLException : public virtual VException {
protected:
    VHTMLException() : VException(virtualBase) {}
};

class VHTMLHardException : public VHardException, public VHTMLException {
public:
    VHTMLHardException(uint16_t code, const char16_t* message) : VException(code, message) {}
    VHTMLHardException(uint16_t code, const Vantrel::String& message)
        : VException(code, message.GetText()) {}
};

// Codes of the family.
enum : uint16_t {
    HTML_ERROR_POP_EMPTY = 450,         // POP on an empty value stack
    HTML_ERROR_PAGE_TOO_LARGE = 451,    // a compiled page would outgrow its 32-bit node offsets
    HTML_ERROR_PUSH_UNKNOWN = 452,      // PUSH of a name that does not resolve
    HTML_ERROR_UNEXPECTED_TAG = 453,    // a tag out of place
    HTML_ERROR_INCLUDE_DEPTH = 454,     // templates included too deep
    HTML_ERROR_SCRIPT = 455,            // VScript errors
    HTML_ERROR_MISSING_TAG = 456,       // a closing tag or a required attribute missing
    HTML_ERROR_WHILE_LIMIT = 457,       // a WHILE loop ran past its limit
    HTML_ERROR_UNKNOWN_TYPE = 458,      // a SELECT TYPES word that is no data type
    HTML_ERROR_EMPTY_NAME = 459,        // a SELECT with an empty NAME
    HTML_ERROR_VARIABLE_TOO_LONG = 460, // a variable set longer than the engine's limit
};

} // namespace Vantrel::ServerPages
