#include "server/RequestWords.h"

#include "base/TextEncoding.h"
#include "server/http/HttpText.h"

namespace Vantrel::Http {

String DecodeRequestWord(std::string_view text) {
    return Utf8ToWide(DecodeTextA(ToNarrow(text), TextKind::Script));
}

bool IsFolderWord(std::string_view word) {
    return EqualsNoCase(word, "cgi") || EqualsNoCase(word, "html") ||
           EqualsNoCase(word, "customhtml");
}

std::string ForwardedClient(std::string_view forwardedFor) {
    const size_t comma = forwardedFor.rfind(',');
    const std::string_view last =
        TrimView(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    // IPv4 or IPv6 text; the longest IPv6 form has 45 characters.
    if (last.empty() || last.size() > 45 ||
        last.find_first_not_of("0123456789abcdefABCDEF.:") != std::string_view::npos)
        return std::string();
    return std::string(last);
}

bool ForwardedHttps(std::string_view forwardedProto) {
    const size_t comma = forwardedProto.rfind(',');
    return EqualsNoCase(TrimView(comma == std::string_view::npos
                                     ? forwardedProto
                                     : forwardedProto.substr(comma + 1)),
                        "https");
}

} // namespace Vantrel::Http
