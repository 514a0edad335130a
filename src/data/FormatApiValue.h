// The XML API's text of a value, as every API answer writes it.
#pragma once

#include "base/StringT.h"

class VSQLDatum;

// Empty for a null datum; dates as "March 5, 2024", times as "13:04:05", date-times as
// "March 5, 2024 13:04:05", yes/no values as "true" or "false"; an open start (DATE_MIN at its
// earliest date) or open end (DATE_MAX at its latest) is empty; every other type in its
// default text.
Vantrel::String FormatApiValue(const VSQLDatum& datum);
