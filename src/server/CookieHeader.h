// Reading the values of a request's "Cookie" header.
#pragma once

#include "base/StringT.h"
#include "base/VStringArray.h"

namespace Vantrel::Http {

// The values of every cookie of the header with this name (ignoring case), in header order,
// decoded and read as UTF-8; the list is emptied first.
void GetCookieValues(const NarrowString& cookieHeader, const NarrowString& name,
                     VStringArray& values);

} // namespace Vantrel::Http
