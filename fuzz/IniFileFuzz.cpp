// Feeds arbitrary bytes to the ini reader as a file and reads sections, keys, numbers and
// paths from it, including names taken from the input itself.
#include "base/VFile.h"
#include "base/VIniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Owns the one temporary file the inputs are written to, with its path split in two because
// VIniFile takes the folder and the name apart. The destructor deletes the file.
struct Scratch {
    Vantrel::String folder;
    Vantrel::String name;

    Scratch() {
        Vantrel::String path = Vantrel::GetTempFileName();
        if (path.IsEmpty())
            std::abort();
        unsigned int slash = 0;
        path.FindLast(u'/', slash, path.GetLength());
        // The folder keeps its slash, so folder + name gives the full path again: "/tmp/abc" has
        // its last slash at 4 and splits into "/tmp/" and "abc".
        folder = path.Left(slash + 1);
        name = path.MidToEnd(slash + 1);
    }
    ~Scratch() { VFile::DeleteFile(folder + name); }
};

// The bracketed text and the text before '=' on the input's first lines, as names to look up.
void NamesFrom(const Vantrel::String& text, Vantrel::String& section, Vantrel::String& key) {
    std::u16string_view view = text.GetView();
    size_t open = view.find(u'['), close = view.find(u']');
    // Only the first of each bracket counts. In "]a[b]" the first ']' stands before the '[', so
    // the caller's section stays as it was.
    if (open != view.npos && close != view.npos && close > open)
        section = Vantrel::String(view.substr(open + 1, close - open - 1));
    size_t equals = view.find(u'=');
    if (equals != view.npos) {
        size_t start = view.find_last_of(u"\r\n", equals);
        // Without a line break before the '=' the key starts at 0. In "[A]\nNAME=x" the break is
        // at 3 and the '=' at 8, so the key is the four characters from 4, "NAME".
        start = start == view.npos ? 0 : start + 1;
        key = Vantrel::String(view.substr(start, equals - start));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    VFile file(scratch.folder + scratch.name, VFile::modeWrite | VFile::modeCreate);
    if (size)
        file.Write(data, static_cast<unsigned int>(size));
    // Closed before the reader below opens the same file by name.
    file.Close();

    VIniFile ini(scratch.name.GetText(), nullptr, scratch.folder.GetText());
    Vantrel::String section(u"SERVICE"), key(u"NAME");
    NamesFrom(Vantrel::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size)),
              section, key);

    Vantrel::String value = ini.GetString(section.GetText(), key.GetText(), u"default ");
    // Only the default may be longer than the limit, and it must come back without its trailing
    // blank.
    if (value.GetLength() > VIniFile::maxValueLength && !value.EqualsText(u"default"))
        std::abort();
    ini.GetInt(section.GetText(), key.GetText(), 7);
    ini.GetDirectory(section.GetText(), key.GetText(), u"templates");
    ini.GetPath(section.GetText(), key.GetText(), nullptr);
    ini.GetString(u"SERVICE", u"NAME", nullptr);
    ini.GetInt(u"RECEPTION", u"QUEUE", 64);
    ini.GetDirectory(u"FOLDERS", u"HTML", u"html");
    return 0;
}
