// Datum text forms. Placeholder definitions until the formatting engine is in place.
#include "data/VSQLDatum.h"

using Vantrel::String;

String VSQLDatum::Format(const char16_t*) const {
    Vantrel::ThrowNotImplemented();
}

String VSQLDatum::FormatWithProvider(const VFormatProvider&) const {
    Vantrel::ThrowNotImplemented();
}

String VSQLDatum::ToString() const {
    return Format(nullptr);
}

// Assign with the provider's format for the text side: a text source is parsed under the
// provider's format for this datum's type; a source formatted into a text datum uses the
// provider's format for the source's type; other pairs use no format.
void VSQLDatum::AssignWithProvider(const VSQLDatum&, const VFormatProvider&) {
    Vantrel::ThrowNotImplemented();
}
