// The versions of the XML API: their numbers (what the command table and the context use) and
// texts (what requests and HostQuery name).
#pragma once

#include "base/StringT.h"

namespace ApiVersions {

constexpr int first = 1;
constexpr int last = 7;
// Requests may name the versions from this one on ("1.0" exists but is refused).
constexpr int firstAccepted = 2;
// The version the page module apirequest writes into its requests.
constexpr int current = 7;

// "1.0", "1.1", "6.1", "6.2", "6.5", "6.7", "6.7.4" for 1 to 7; empty for any other number.
Vantrel::String GetApiVersionText(int version);
// The number of the version text (compared as written), or 0.
int FindApiVersion(const Vantrel::String& text);
// Whether a request may name the version.
inline bool IsAcceptedVersion(int version) {
    return version >= firstAccepted && version <= last;
}

} // namespace ApiVersions
