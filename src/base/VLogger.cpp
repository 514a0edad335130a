#include "base/VLogger.h"

#include "base/LocalTime.h"
#include "base/TextUtil.h"
#include "platform/FileSystem.h"

#include <mutex>
#include <string>
#include <string_view>

using Vantrel::FormatArg;
using Vantrel::NarrowString;
using Vantrel::String;

namespace {

namespace Platform = Vantrel::Platform;

constexpr unsigned int nameWidth = 9;

// Local time of now in the given strftime format (short formats only).
String FormatNow(const char* format) {
    std::tm local = ToLocalTime(std::time(nullptr));
    char text[33];
    size_t n = std::strftime(text, sizeof text, format, &local);
    text[n] = 0;
    return Vantrel::AnsiToWide(text);
}

bool IsControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Control characters written visibly, so that one message stays one line and cannot
// forge a line of its own. The tab is kept: it breaks no line and the header uses it.
String EscapeControls(const String& text) {
    std::u16string_view view = text.GetView();
    size_t count = 0;
    for (char16_t c : view)
        count += (IsControl(c) && c != u'\t') ? 1 : 0;
    if (count == 0)
        return text;
    String out;
    out.SetGrowBy(static_cast<unsigned int>(count * 4 + 16));
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    for (char16_t c : view) {
        if (!IsControl(c) || c == u'\t') {
            out.AppendChar(c);
        } else if (c == u'\n') {
            out.AppendText(u"\\n");
        } else if (c == u'\r') {
            out.AppendText(u"\\r");
        } else {
            const char16_t escaped[] = {u'\\', u'x', hex[c >> 4], hex[c & 15], 0};
            out.AppendText(escaped);
        }
    }
    return out;
}

// Closes the file on every path, also when writing throws.
class AppendFile {
public:
    // Created when missing, readable and writable by its owner alone whatever the umask: a log
    // names users, companies and what they did.
    explicit AppendFile(const char* path)
        : m_fd(Platform::OpenFile(path, Platform::FileWrite | Platform::FileCreate |
                                            Platform::FileAppend)) {}
    ~AppendFile() {
        if (m_fd != -1)
            Platform::CloseFile(m_fd);
    }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    bool IsOpen() const { return m_fd != -1; }
    void Write(const NarrowString& bytes) {
        Platform::WriteFile(m_fd, bytes.GetText(), bytes.GetLength());
    }

private:
    int m_fd;
};

} // namespace

VLogger::~VLogger() = default;

VFileLogger::VFileLogger(const String& path, int mode) : m_path(path) {
    NarrowString file = Vantrel::WideToUtf8(m_path);
    switch (mode) {
    case 0:
        Platform::RemoveFile(file.GetText());
        break;
    case 1: {
        NarrowString backup = file + ".bak";
        Platform::RemoveFile(backup.GetText());
        Platform::RenameFile(file.GetText(), backup.GetText());
        break;
    }
    case 2: {
        // Logs started within one second get the same stamp: a later one takes the next free
        // name after it, so that no kept log is ever overwritten.
        static std::mutex naming;
        std::lock_guard<std::mutex> lock(naming);
        Platform::FileTimes times;
        if (!Platform::GetPathTimes(file.GetText(), times))
            break;
        const NarrowString stamped =
            file + "." + Vantrel::WideToUtf8(FormatNow("%d-%b-%Y-%H-%M-%S"));
        NarrowString copy = stamped;
        for (unsigned int n = 1; Platform::GetPathTimes(copy.GetText(), times); ++n)
            copy = stamped + "-" + NarrowString(std::to_string(n).c_str());
        Platform::RenameFile(file.GetText(), copy.GetText());
        break;
    }
    default:
        break;
    }
}

VFileLogger::~VFileLogger() = default;

void VFileLogger::VPrintfW(const char16_t* format, std::span<const FormatArg> args) {
    String line = FormatNow("%m/%d/%Y %H:%M:%S");
    line.AppendText(u"| ");
    line.AppendText(format);
    VWriteRaw(line.GetText(), args);
}

// The one place where a line's final text is made: every writer's line passes here.
void VFileLogger::VWriteRaw(const char16_t* format, std::span<const FormatArg> args) {
    String text;
    Vantrel::FormatInto(text, format ? format : u"", args.data(), args.size());
    NarrowString bytes = Vantrel::WideToUtf8(EscapeControls(Vantrel::MaskPassword(text)));
    bytes.Append("\r\n", 2);

    NarrowString path = Vantrel::WideToUtf8(m_path);
    AppendFile file(path.GetText());
    if (!file.IsOpen())
        return; // locked or not writable: this line is lost, the next one tries again
    // One write of the whole line, so that appending keeps lines of other processes whole too.
    file.Write(bytes);
}

VServerLog::VServerLog(const String& path, int mode) : VFileLogger(path, mode) {}

VServerLog::~VServerLog() = default;

void VServerLog::WriteHeader() {
    WriteRawW(u"Date\t\t     Source      Message");
    WriteRawW(u"%s", String(87u, u'-'));
}

void VServerLog::VWriteRaw(const char16_t* format, std::span<const FormatArg> args) {
    VScopedLock lock(m_mutex);
    VFileLogger::VWriteRaw(format, args);
}

VThreadLogger::VThreadLogger(VServerLog* log, const char16_t* name) : m_log(log), m_name(name) {}

VThreadLogger::~VThreadLogger() = default;

void VThreadLogger::VPrintfW(const char16_t* format, std::span<const FormatArg> args) {
    if (!m_log)
        return;
    // "%-9s" of the name's first nine characters; a '%' in the name is not a directive.
    String prefix;
    unsigned int n = m_name.GetLength() < nameWidth ? m_name.GetLength() : nameWidth;
    for (unsigned int i = 0; i < n; ++i) {
        prefix.AppendChar(m_name[i]);
        if (m_name[i] == u'%')
            prefix.AppendChar(u'%');
    }
    for (; n < nameWidth; ++n)
        prefix.AppendChar(u' ');
    prefix.AppendText(u" | ");
    prefix.AppendText(format);
    m_log->VPrintfW(prefix.GetText(), args);
}
