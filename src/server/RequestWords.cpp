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

} // namespace Vantrel::Http
