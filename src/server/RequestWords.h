// The words a request's path, relay lines, cookies and proxy headers carry that the server reads
// itself: the company key of a path's first segment or of a cookie, the folder words that are
// never one, the client a proxy names, and the origin of the page that sent a request.
#pragma once

#include "base/StringT.h"

#include <string>
#include <string_view>

namespace Vantrel::Http {

// Text decoded as a script escape ("%41", "+"), its bytes read as UTF-8.
String DecodeRequestWord(std::string_view text);

// First path segments that are never a company key: "cgi", "html" and "customhtml" (the
// custom page folder's files are served under "/customhtml/" as the standard ones are under
// "/html/"), ignoring case.
bool IsFolderWord(std::string_view word);

// The client that a proxy names in an X-Forwarded-For value: its last entry, trimmed (the
// address the proxy itself saw; entries before it are whatever the client sent). Empty when
// that entry is not an address in text form.
std::string ForwardedClient(std::string_view forwardedFor);

// Whether an X-Forwarded-Proto value says the client came over HTTPS: its last entry (the
// scheme the proxy itself was reached by), trimmed, is "https" in any case.
bool ForwardedHttps(std::string_view forwardedProto);

// The last entry of a comma-separated proxy header (the one the nearest proxy wrote), trimmed.
std::string_view LastListEntry(std::string_view list);

// The origin of an absolute http or https address (an Origin or Referer value, or a scheme and
// a Host value joined by "://"): "scheme://host", followed by ":port" unless the port is the
// scheme's default, scheme and host in lower case. Empty when the text names none: "null", a
// relative address, another scheme, user information, a port that is not a number.
std::string UrlOrigin(std::string_view url);

} // namespace Vantrel::Http
