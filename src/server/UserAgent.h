// What the server reads from a browser's user agent text: its name, version and platform.
#pragma once

#include "base/StringT.h"

namespace Vantrel::Http {

// The browser's name and version ("MSIE 6.0", "Mozilla/5.0") and its platform ("Windows",
// "Mac", "X11", ...; empty when the agent names none) from a user agent text.
NarrowString GetBrowserName(const NarrowString& userAgent);
NarrowString GetPlatformName(const NarrowString& userAgent);

// The browser's name cut at its first space or slash: "MSIE" and "6.0", "Mozilla" and "5.0";
// a name without either has no version.
void SplitBrowserName(const NarrowString& browser, NarrowString& name, NarrowString& version);

} // namespace Vantrel::Http
