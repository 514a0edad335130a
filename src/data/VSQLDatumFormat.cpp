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
