// The XML API's text of a datum.
#pragma once

#include "base/StringT.h"

class VSQLDatum;

// Empty for a null datum; dates as "March 5, 2024", times as "13:04:05", date-times as
// "March 5, 2024 13:04:05"; every other type in its default text.
Vantrel::String DatumToApiText(const VSQLDatum& datum);
