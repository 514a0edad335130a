// Which help file belongs to a page. The help is written per area of the product (signing in
// and the start page, timesheets, expenses, time off, approvals, projects, administration),
// one file each under html/help/, and a general page for everything else.
#pragma once

#include "base/StringT.h"

namespace VHelpPages {

// The help file's name for the page (a template name such as "timesheets/sheet"), without
// folder or extension: "signin", "timesheets", ..., or "index" for the general page.
const char16_t* AreaOf(const Vantrel::String& page);

// The help page's address as the help page links it: "../html/help/" + area + ".html".
Vantrel::String AddressOf(const Vantrel::String& page);

} // namespace VHelpPages
