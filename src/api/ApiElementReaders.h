// The readers through which the XML API's command handlers take their parameters from the
// request document, and the API's text form of typed values.
//
// The readers move the document's cursor: the children of the container are walked by its
// current node, the current node's children by its sub-node (the document's child position).
// Element names are matched without regard to case. Every missing or unusable value is a
// ZQAPIException naming the element ("tagname") and attribute ("attributename"): 2005 for a
// missing element, 2016 for an element's unusable text, 2006 for an attribute's. Nothing is
// caught here; the cursor stays where the failed reader left it.
#pragma once

#include "base/StringT.h"

class VApiContext;
class VSQLDatum;
class VXmlCallbackDocument;

// Parses the text into the datum, in the datum's own type. The empty text is the empty text
// for the text types, the earliest date for DATE_MIN, the latest for DATE_MAX and null for a
// nullable datum of another type (a datum that may not be null parses it and fails). A
// reference written "#" and a name takes the Id that an earlier command of the request
// assigned to the name (through the context, when one is given). Dates are read as
// "March 5, 2024", times as "13:04:05", date-times as "March 5, 2024 13:04:05", yes/no values
// as the data layer reads them ("true", "1", "yes" and their opposites); other types in their
// default form. False when the text does not fit; the datum may have changed.
bool ParseApiValue(const Vantrel::String& text, VSQLDatum& datum, VApiContext* context);

// From the first child of the container: the current node becomes the element of that name.
void RequireChildElement(VXmlCallbackDocument& document, const char16_t* name);
// From the first child of the current node: the sub-node becomes the element of that name.
void RequireSubElement(VXmlCallbackDocument& document, const char16_t* name);
// The text of the named child (untrimmed); an empty one is 2016 unless allowed.
Vantrel::String ReadChildText(VXmlCallbackDocument& document, const char16_t* name,
                              bool allowEmpty);
Vantrel::String ReadSubText(VXmlCallbackDocument& document, const char16_t* name, bool allowEmpty);
// The current node's text into the value (ParseApiValue with the document's context). True
// when it fits and is not null, or null is allowed; otherwise 2016 when required, else false.
bool ReadElementValue(VXmlCallbackDocument& document, VSQLDatum& value, bool allowNull,
                      bool required);
bool ReadSubElementValue(VXmlCallbackDocument& document, VSQLDatum& value, bool allowNull,
                         bool required);
// The same for an attribute of the current node (absent: the empty text); the failure is 2006.
bool ReadAttributeValue(VXmlCallbackDocument& document, const char16_t* attributeName,
                        VSQLDatum& value, bool allowNull, bool required);
