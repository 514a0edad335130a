#include "server/CookieHeader.h"

#include "server/RequestWords.h"
#include "server/http/HttpText.h"

#include <string_view>

namespace Vantrel::Http {

void GetCookieValues(const NarrowString& cookieHeader, const NarrowString& name,
                     VStringArray& values) {
    values.RemoveAll();
    std::string_view header = ViewOf(cookieHeader);
    std::string_view wanted = ViewOf(name);
    // "name=value" pairs apart by semicolons: only a whole name counts, never the end of a
    // longer one or text inside another cookie's value.
    while (!header.empty()) {
        size_t end = header.find(';');
        std::string_view pair = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
        size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        if (EqualsNoCase(TrimView(pair.substr(0, equals)), wanted))
            values.AddStringCopy(DecodeRequestWord(pair.substr(equals + 1)));
    }
}

} // namespace Vantrel::Http
