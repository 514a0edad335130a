// The login name a browser remembers for the sign-in page ("Remember my login name"). The
// cookie holds the name and a signature made with the server's key, so that a name the server
// did not hand out is never offered; it never holds the password. Its text is two base64url
// parts without fill characters joined by a dot: the UTF-8 name, then the signature.
#pragma once

#include "base/StringT.h"

namespace VBLRememberedLogin {

// The cookie text for the login name; empty for an empty name or without a server key.
Vantrel::String Make(const Vantrel::String& loginName);

// The login name the cookie text holds when this server signed it, else empty.
Vantrel::String NameOf(const Vantrel::String& token);

} // namespace VBLRememberedLogin
