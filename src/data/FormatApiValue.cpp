/*
 * Chooses the text by the datum's type, after null has been answered, and treats the two
 * open-ended date types as plain dates except at their limit.
 */
#include "data/FormatApiValue.h"

#include "data/VSQLDatum.h"

namespace {

constexpr const char16_t* dateFormat = u"%B %#d, %Y";

} // namespace

Vantrel::String FormatApiValue(const VSQLDatum& datum) {
    if (datum.IsNull())
        return Vantrel::String();
    switch (datum.GetType()) {
    case TYPE_DATE:
        return datum.Format(dateFormat);
    // Just the exact earliest date means an open start; a later date in such a column prints like
    // a TYPE_DATE value.
    case TYPE_DATE_MIN:
        return datum.ValueDate() == VSQLDatum::MinDate().ValueDate() ? Vantrel::String()
                                                                     : datum.Format(dateFormat);
    case TYPE_DATE_MAX:
        return datum.ValueDate() == VSQLDatum::MaxDate().ValueDate() ? Vantrel::String()
                                                                     : datum.Format(dateFormat);
    case TYPE_TIME:
        return datum.Format(u"%H:%M:%S");
    case TYPE_DATETIME:
        return datum.Format(u"%B %#d, %Y %H:%M:%S");
    // Handled here so that the wording does not depend on the default text of a bit.
    case TYPE_BIT:
        return Vantrel::String(datum.ValueBit() ? u"true" : u"false");
    default:
        return datum.ToString();
    }
}
