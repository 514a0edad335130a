/*
 * Turns the text of request elements and attributes into typed values and throws when one is
 * missing or unusable. The Require functions place the document's cursor and the text readers
 * build on them, while the value readers take whatever the cursor already stands on, so a caller
 * positions first and reads after. The value readers share one path: ParseApiValue fills the
 * datum, then Accepts decides whether a null may stand.
 */
#include "api/ApiElementReaders.h"

#include "api/VApiContext.h"
#include "api/VApiStatus.h"
#include "api/ZQAPIException.h"
#include "data/VSQLDatum.h"
#include "data/VXmlCallbackDocument.h"

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

// A null answer means that the API sets no format of its own for the type; FromText is then called
// with a null format.
const char16_t* ApiFormatOf(int type) {
    switch (type) {
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        return u"%B %#d, %Y";
    case TYPE_TIME:
        return u"%H:%M:%S";
    case TYPE_DATETIME:
        return u"%B %#d, %Y %H:%M:%S";
    default:
        return nullptr;
    }
}

bool Accepts(bool parsed, const VSQLDatum& value, bool allowNull) {
    return parsed && (allowNull || !value.IsNull());
}

} // namespace

bool ParseApiValue(const String& text, VSQLDatum& datum, VApiContext* context) {
    const int type = datum.GetType();
    // The order of these tests matters: a nullable text datum gets the empty text and a nullable
    // DATE_MIN or DATE_MAX its bound, not null. Whatever matches none of them goes on to FromText
    // as empty text.
    if (text.IsEmpty()) {
        if (IsTextDatumType(type)) {
            datum.SetValue(u"");
            return true;
        }
        if (type == TYPE_DATE_MIN || type == TYPE_DATE_MAX) {
            datum.SetValue(
                (type == TYPE_DATE_MIN ? VSQLDatum::MinDate() : VSQLDatum::MaxDate()).ValueDate());
            return true;
        }
        if (datum.IsNullable()) {
            datum.Null();
            return true;
        }
    }
    // "#" alone is too short to name anything and is parsed as a plain value. For "#anna" the name
    // looked up is "anna"; when the answer is negative, the whole text, "#" included, goes on to
    // FromText.
    if (type == TYPE_REFERENCE && context != nullptr && text.GetLength() > 1 && text[0] == u'#') {
        const int64_t id = context->GetAssignedId(text.MidToEnd(1));
        if (id >= 0) {
            datum.SetValue(static_cast<uint32_t>(id));
            return true;
        }
    }
    // Only soft exceptions mean that the text does not fit; others pass on to the caller.
    try {
        datum.FromText(text.GetText(), ApiFormatOf(type), 1);
    } catch (const VSoftException&) {
        return false;
    }
    return true;
}

void RequireChildElement(VXmlCallbackDocument& document, const char16_t* name) {
    // Restarting the search on each call lets a caller ask for elements in any order; of
    // duplicates it gets the first.
    document.ResetCurrent();
    if (!document.FindNextElement(name))
        ThrowTagError(API_TAG_MISSING, String(name));
}

void RequireSubElement(VXmlCallbackDocument& document, const char16_t* name) {
    document.ResetChild();
    if (!document.FindChildElement(name))
        ThrowTagError(API_TAG_MISSING, String(name));
}

String ReadChildText(VXmlCallbackDocument& document, const char16_t* name, bool allowEmpty) {
    RequireChildElement(document, name);
    String text = document.GetText();
    if (!allowEmpty && text.IsEmpty())
        ThrowTagError(API_BAD_VALUE, String(name));
    return text;
}

String ReadSubText(VXmlCallbackDocument& document, const char16_t* name, bool allowEmpty) {
    RequireSubElement(document, name);
    String text = document.GetChildText();
    if (!allowEmpty && text.IsEmpty())
        ThrowTagError(API_BAD_VALUE, String(name));
    return text;
}

bool ReadElementValue(VXmlCallbackDocument& document, VSQLDatum& value, bool allowNull,
                      bool required) {
    const bool parsed = ParseApiValue(document.GetText(), value, document.GetContext());
    // The datum is already written when null is refused, so after a false answer its former value
    // may be gone.
    if (Accepts(parsed, value, allowNull))
        return true;
    if (required)
        ThrowTagError(API_BAD_VALUE, document.GetName());
    return false;
}

bool ReadSubElementValue(VXmlCallbackDocument& document, VSQLDatum& value, bool allowNull,
                         bool required) {
    const bool parsed = ParseApiValue(document.GetChildText(), value, document.GetContext());
    if (Accepts(parsed, value, allowNull))
        return true;
    if (required)
        ThrowTagError(API_BAD_VALUE, document.GetChildName());
    return false;
}

bool ReadAttributeValue(VXmlCallbackDocument& document, const char16_t* attributeName,
                        VSQLDatum& value, bool allowNull, bool required) {
    const bool parsed =
        ParseApiValue(document.GetAttribute(attributeName), value, document.GetContext());
    if (Accepts(parsed, value, allowNull))
        return true;
    if (required)
        ThrowAttributeError(document.GetName(), String(attributeName));
    return false;
}
