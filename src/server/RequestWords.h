// The words a request's path, relay lines and cookies carry that the server reads itself: the
// company key of a path's first segment or of a cookie, and the folder words that are never one.
#pragma once

#include "base/StringT.h"

#include <string_view>

namespace Vantrel::Http {

// Text decoded as a script escape ("%41", "+"), its bytes read as UTF-8.
String DecodeRequestWord(std::string_view text);

// First path segments that are never a company key: "cgi", "html" and "customhtml" (the
// custom page folder's files are served under "/customhtml/" as the standard ones are under
// "/html/"), ignoring case.
bool IsFolderWord(std::string_view word);

} // namespace Vantrel::Http
