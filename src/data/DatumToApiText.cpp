/*
 * Picks a format by the datum's type index; null returns before the switch, so the type of a null
 * datum never matters.
 */
#include "data/DatumToApiText.h"

#include "data/VSQLDatum.h"

Vantrel::String DatumToApiText(const VSQLDatum& datum) {
    if (datum.IsNull())
        return Vantrel::String();
    switch (datum.GetTypeIndex()) {
    case TYPE_DATE:
        return datum.Format(u"%B %#d, %Y");
    case TYPE_TIME:
        return datum.Format(u"%H:%M:%S");
    case TYPE_DATETIME:
        return datum.Format(u"%B %#d, %Y %H:%M:%S");
    default:
        return datum.ToString();
    }
}
