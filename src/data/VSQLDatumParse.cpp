// Datum parsing. Placeholder definitions until the parsing engine is in place.
#include "data/VSQLDatum.h"

using Vantrel::String;

void VSQLDatum::FromText(const char16_t*, const char16_t*, int) {
    Vantrel::ThrowNotImplemented();
}

void VSQLDatum::FromTextWithProvider(const char16_t*, const VFormatProvider&, int) {
    Vantrel::ThrowNotImplemented();
}

void VSQLDatum::FromTextWithFormatAndProvider(const char16_t*, const char16_t*,
                                              const VTextProvider&, int) {
    Vantrel::ThrowNotImplemented();
}

void VSQLDatum::ParseOnce(const char16_t*, const char16_t*, const VTextProvider&, int) {
    Vantrel::ThrowNotImplemented();
}

VSQLDatum& VSQLDatum::SetFromText(const char16_t* text) {
    FromText(text, nullptr, 0);
    return *this;
}

const char16_t* VSQLDatum::GetDefaultParseFormat(int, int) {
    Vantrel::ThrowNotImplemented();
}

uint64_t VSQLDatum::Uint64FromString(char16_t, const char16_t*&, uint64_t*, int, int) {
    Vantrel::ThrowNotImplemented();
}

int64_t VSQLDatum::Int64FromString(char16_t, const char16_t*&, int, int) {
    Vantrel::ThrowNotImplemented();
}

double VSQLDatum::DoubleFromString(char16_t, const char16_t*&, int) {
    Vantrel::ThrowNotImplemented();
}

int VSQLDatum::YESNOFromString(char16_t, const char16_t*&) {
    Vantrel::ThrowNotImplemented();
}

String VSQLDatum::StringFromString(char16_t, const char16_t*&) {
    Vantrel::ThrowNotImplemented();
}
