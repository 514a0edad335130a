/*
 * Converts version numbers to texts and back through one table. Entry 0 belongs to the number
 * first, so the table must keep its order and cover the range up to last.
 */
#include "api/ApiVersions.h"

using Vantrel::String;

namespace ApiVersions {

namespace {

constexpr const char16_t* texts[] = {u"1.0", u"1.1", u"6.1", u"6.2", u"6.5", u"6.7", u"6.7.4"};

} // namespace

String GetApiVersionText(int version) {
    if (version < first || version > last)
        return String();
    return String(texts[version - first]);
}

int FindApiVersion(const String& text) {
    for (int version = first; version <= last; ++version)
        if (text == texts[version - first])
            return version;
    return 0;
}

} // namespace ApiVersions
