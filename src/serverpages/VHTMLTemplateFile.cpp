#include "serverpages/VHTMLTemplateFile.h"

#include "base/Utf8.h"
#include "base/VDirectoryIterator.h"
#include "base/VFile.h"

namespace Vantrel::ServerPages {

namespace {

// Files larger than this are not templates; it keeps every size in the 32-bit range.
constexpr int64_t maxTemplateBytes = 0x40000000;

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

String WithSeparator(const String& folder) {
    if (folder.IsEmpty() || IsSeparator(*folder.LastChar()))
        return folder;
    return folder + u'/';
}

// The name of an entry of folder (empty = current) that equals name, exactly or else ignoring
// case, and is (or is not) a folder; empty when there is none.
String FindEntry(const String& folder, const String& name, bool wantFolder) {
    VDirectoryIterator listing;
    listing.Open(folder.IsEmpty() ? u"." : folder.GetText(), u"*");
    VFile entry;
    String match;
    for (bool more = listing.First(entry); more; more = listing.Next(entry)) {
        if ((entry.IsDirectory() != 0) != wantFolder)
            continue;
        const String& entryName = entry.GetPath();
        if (entryName.GetView() == name.GetView())
            return entryName;
        if (match.IsEmpty() && entryName.Equals(name))
            match = entryName;
    }
    return match;
}

bool OpenForReading(const String& path, VFile& file) {
    try {
        file.Open(path, VFile::modeRead);
        return true;
    } catch (const Exception& e) {
        if (e.GetCode() != ERROR_SYSTEM)
            throw;
        return false;
    }
}

// Reads the whole file; false on a short read or a read error.
bool ReadWhole(VFile& file, std::string& bytes) {
    try {
        const int64_t size = file.GetSize();
        if (size < 0 || size > maxTemplateBytes)
            return false;
        bytes.resize(static_cast<size_t>(size));
        size_t done = 0;
        while (done < bytes.size()) {
            const unsigned int got =
                file.Read(bytes.data() + done, static_cast<unsigned int>(bytes.size() - done));
            if (got == 0)
                return false;
            done += got;
        }
        return true;
    } catch (const Exception& e) {
        if (e.GetCode() != ERROR_SYSTEM)
            throw;
        return false;
    }
}

} // namespace

bool SplitPageName(const String& pageName, std::vector<String>& parts) {
    parts.clear();
    const std::u16string_view name = pageName.GetView();
    if (name.empty() || IsSeparator(name[0]) || (name.size() > 1 && name[1] == u':') ||
        name.find(u'\0') != std::u16string_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        const std::u16string_view part = name.substr(start, end - start);
        if (part == u"..")
            return false;
        if (!part.empty() && part != u".")
            parts.emplace_back(part);
        start = end + 1;
    }
    return !parts.empty();
}

bool IsSafePageName(const String& pageName) {
    std::vector<String> parts;
    return SplitPageName(pageName, parts);
}

String FindTemplateFile(const String& folder, const std::vector<String>& parts,
                        const char16_t* extension) {
    if (parts.empty())
        return String();
    // The exact path first: the usual case, and it needs no listing.
    String exact = WithSeparator(folder);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            exact += u'/';
        exact += parts[i];
    }
    exact += extension;
    VFile probe;
    if (OpenForReading(exact, probe))
        return exact;

    String path = WithSeparator(folder);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const String entry = FindEntry(path, parts[i], true);
        if (entry.IsEmpty())
            return String();
        path += entry;
        path += u'/';
    }
    const String entry = FindEntry(path, parts.back() + extension, false);
    if (entry.IsEmpty())
        return String();
    return path + entry;
}

std::u16string DecodeTemplateBytes(const unsigned char* bytes, size_t count) {
    std::u16string text;
    if (count > 1 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text.resize((count - 2) / 2);
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
        return text;
    }
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes += 3;
        count -= 3;
    }
    const char* chars = reinterpret_cast<const char*>(bytes);
    text.resize(Utf8::ToUtf16(chars, count, nullptr, Utf8::unlimited));
    Utf8::ToUtf16(chars, count, text.data(), text.size());
    return text;
}

bool ReadTemplateText(const String& customFolder, const String& defaultFolder,
                      const String& pageName, std::u16string& text, String* path) {
    std::vector<String> parts;
    if (!SplitPageName(pageName, parts))
        return false;
    const String* folders[] = {&customFolder, &defaultFolder};
    for (const String* folder : folders) {
        if (folder == &customFolder && folder->IsEmpty())
            continue;
        for (const char16_t* extension : {u".vhtml", u".vwml"}) {
            const String file = FindTemplateFile(*folder, parts, extension);
            if (file.IsEmpty())
                continue;
            VFile handle;
            if (!OpenForReading(file, handle))
                continue;
            std::string bytes;
            if (!ReadWhole(handle, bytes))
                return false;
            text = DecodeTemplateBytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                                       bytes.size());
            if (path)
                *path = file;
            return true;
        }
    }
    return false;
}

} // namespace Vantrel::ServerPages
