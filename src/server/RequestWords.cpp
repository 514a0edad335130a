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

std::string_view LastListEntry(std::string_view list) {
    const size_t comma = list.rfind(',');
    return TrimView(comma == std::string_view::npos ? list : list.substr(comma + 1));
}

std::string UrlOrigin(std::string_view url) {
    url = TrimView(url);
    const size_t separator = url.find("://");
    if (separator == std::string_view::npos)
        return std::string();
    const std::string_view scheme = url.substr(0, separator);
    const bool secure = EqualsNoCase(scheme, "https");
    if (!secure && !EqualsNoCase(scheme, "http"))
        return std::string();
    std::string_view authority = url.substr(separator + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.empty())
        return std::string();
    // An IPv6 address stands in brackets, its colons inside them.
    const size_t close = authority.front() == '[' ? authority.find(']') : 0;
    if (close == std::string_view::npos)
        return std::string();
    const size_t colon = authority.find(':', close);
    const std::string_view host = authority.substr(0, colon);
    const std::string_view port =
        colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
    if (host.empty() ||
        host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789.-_[]:") != std::string_view::npos ||
        port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos)
        return std::string();
    std::string origin(secure ? "https://" : "http://");
    for (char c : host)
        origin += LowerAscii(c);
    // An empty port is the default one, as is the scheme's own number.
    const uint64_t number = LeadingNumber(port);
    if (!port.empty() && number != (secure ? 443u : 80u))
        origin += ":" + std::to_string(number);
    return origin;
}

} // namespace Vantrel::Http
