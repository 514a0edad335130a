#include "base/VIniFile.h"

#include "base/AsciiText.h"
#include "base/VFile.h"

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

namespace Ascii = Vantrel::Ascii;

using View = std::u16string_view;

View TrimView(View text) {
    size_t begin = 0, end = text.size();
    while (begin < end && Ascii::IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && Ascii::IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Equal ignoring the case of ASCII letters (the string class's rule).
bool SameName(View a, const char16_t* b) {
    return String(b).EqualsView(a);
}

// The whole file as wide text; empty when it cannot be read.
String ReadWholeFile(const String& path) {
    NarrowString bytes;
    try {
        VFile file(path, VFile::modeRead);
        char chunk[4096];
        for (;;) {
            unsigned int n = file.Read(chunk, sizeof chunk);
            if (n == 0)
                break;
            bytes.Append(chunk, n);
        }
    } catch (const Vantrel::Exception&) {
        return String();
    }
    std::string_view view = bytes.GetView();
    if (view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    return Vantrel::Utf8ToWide(view);
}

} // namespace

VIniFile::VIniFile(const char16_t* fileName, const char16_t* subdirectory,
                   const char16_t* baseDirectory)
    : m_baseDirectory(baseDirectory ? String(baseDirectory) : Vantrel::ProgramDirectory()) {
    String name = fileName && *fileName ? String(fileName) : Vantrel::ProgramName() + u".ini";
    m_path = m_baseDirectory;
    m_path += subdirectory;
    m_path += name;
    m_usable = 1;
}

bool VIniFile::Lookup(const char16_t* section, const char16_t* key, String& value) const {
    if (!section || !key)
        return false;
    String text = ReadWholeFile(m_path);
    View rest = text.GetView();
    bool inSection = false;
    while (!rest.empty()) {
        size_t end = rest.find_first_of(u"\r\n");
        View line = TrimView(rest.substr(0, end));
        rest = end == View::npos ? View() : rest.substr(end + 1);
        if (line.empty() || line[0] == u';')
            continue;
        if (line[0] == u'[') {
            size_t close = line.find(u']');
            inSection = SameName(
                TrimView(line.substr(1, close == View::npos ? View::npos : close - 1)), section);
            continue;
        }
        if (!inSection)
            continue;
        size_t equals = line.find(u'=');
        if (equals == View::npos || !SameName(TrimView(line.substr(0, equals)), key))
            continue;
        View found = TrimView(line.substr(equals + 1));
        if (found.size() >= 2 && (found[0] == u'"' || found[0] == u'\'') &&
            found.back() == found[0])
            found = found.substr(1, found.size() - 2);
        if (found.size() > maxValueLength) {
            found = found.substr(0, maxValueLength);
            if (found.back() >= 0xD800 && found.back() <= 0xDBFF) // no half characters
                found.remove_suffix(1);
        }
        value = String(found);
        return true;
    }
    return false;
}

String VIniFile::GetString(const char16_t* section, const char16_t* key,
                           const char16_t* defaultValue) const {
    String value;
    if (Lookup(section, key, value))
        return value;
    View fallback = defaultValue ? View(defaultValue) : View();
    while (!fallback.empty() && (fallback.back() == u' ' || fallback.back() == u'\t'))
        fallback.remove_suffix(1);
    return String(fallback);
}

unsigned int VIniFile::GetInt(const char16_t* section, const char16_t* key,
                              unsigned int defaultValue) const {
    String value;
    if (!Lookup(section, key, value) || value.IsEmpty())
        return defaultValue;
    View digits = value.GetView();
    if (digits[0] == u'-')
        return 0;
    if (digits[0] == u'+')
        digits.remove_prefix(1);
    uint64_t number = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            break;
        number = number * 10 + (c - u'0');
        if (number > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return static_cast<unsigned int>(number);
}

String VIniFile::ResolvePath(String value, bool folder) const {
    unsigned int length = value.GetLength();
    for (unsigned int i = 0; i < length; ++i) {
        if (value[i] == u'\\')
            value.SetAt(i, u'/');
    }
    if (length <= 1)
        return value;
    if (value[0] != u'/')
        value = m_baseDirectory + value;
    if (folder && *value.LastChar() != u'/')
        value += u'/';
    return value;
}

String VIniFile::GetDirectory(const char16_t* section, const char16_t* key,
                              const char16_t* defaultValue) const {
    return ResolvePath(GetString(section, key, defaultValue), true);
}

String VIniFile::GetPath(const char16_t* section, const char16_t* key,
                         const char16_t* defaultValue) const {
    return ResolvePath(GetString(section, key, defaultValue), false);
}
