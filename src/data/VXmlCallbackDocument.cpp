/*
 * Puts values into the in-memory document as their FormatApiValue text, for new elements and the
 * current element alike.
 */
#include "data/VXmlCallbackDocument.h"

#include "data/FormatApiValue.h"

VXmlCallbackDocument::~VXmlCallbackDocument() = default;

void VXmlCallbackDocument::WriteElement(const char16_t* name, const VSQLDatum& value) {
    AddElement(name, FormatApiValue(value).GetText());
}

void VXmlCallbackDocument::SetText(const VSQLDatum& value) {
    VXmlDocument::SetText(FormatApiValue(value).GetText(), false);
}
