#include "data/VXmlCallbackDocument.h"

#include "data/DatumToApiText.h"

VXmlCallbackDocument::~VXmlCallbackDocument() = default;

int VXmlCallbackDocument::AddElement(const char16_t* name, const VSQLDatum& value) {
    return VXmlDocument::AddElement(name, DatumToApiText(value).GetText());
}

void VXmlCallbackDocument::SetText(const VSQLDatum& value) {
    VXmlDocument::SetText(DatumToApiText(value).GetText(), false);
}
