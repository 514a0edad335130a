// The server log and its writers.
//
// VLogger       printf-style entry points; all formatting is wide ("%s" takes wide text, a
//               narrow format is widened first). Subclasses receive the captured arguments
//               (the equivalent of a va_list), so each can put its own prefix in front of the
//               caller's format and pass the arguments on.
// VFileLogger   one line per call, time-stamped "%m/%d/%Y %H:%M:%S| ", appended to a file that
//               is opened and closed for every line (so it can be read or moved at any time).
// VServerLog    a VFileLogger whose lines are whole even when many threads write at once.
// VThreadLogger puts the thread's name, cut or padded to nine characters, and " | " in front of
//               every line and writes it into a VServerLog.
//
// Line text: every line is one line. Control characters in the formatted text (the caller's
// format and its arguments alike) are escaped: line feed as "\n", carriage return as "\r",
// the others as "\xNN"; the tab is kept, it does not break a line. Connection-string passwords
// ("PWD=...", any case) are masked (MaskPassword). The file holds UTF-8, each line ended by
// CR LF.
#pragma once

#include "base/Printf.h"
#include "base/StringT.h"
#include "base/VMutex.h"

#include <cstddef>
#include <span>

class VLogger {
public:
    VLogger() = default;
    VLogger(const VLogger&) = delete;
    VLogger& operator=(const VLogger&) = delete;
    virtual ~VLogger();

    // One line from a narrow (UTF-8) format, widened before formatting.
    template <typename... Args>
    void Printf(const char* format, const Args&... args) {
        Vantrel::String wide = Vantrel::AnsiToWide(format);
        PrintfW(wide.GetText(), args...);
    }

    // One line from a wide format.
    template <typename... Args>
    void PrintfW(const char16_t* format, const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            VPrintfW(format, {});
        } else {
            const Vantrel::FormatArg captured[] = {Vantrel::FormatDetail::Capture(args)...};
            VPrintfW(format, captured);
        }
    }

    // Writes one line formatted from format and args.
    virtual void VPrintfW(const char16_t* format, std::span<const Vantrel::FormatArg> args) = 0;
};

class VFileLogger : public VLogger {
public:
    // Prepares the file at path; the first write creates it. What becomes of an existing file:
    // mode 0 deletes it; mode 1 moves it to path + ".bak", replacing an older one; mode 2 moves
    // it to path + "." + the local time as "%d-%b-%Y-%H-%M-%S". Failures to delete or move are
    // ignored.
    VFileLogger(const Vantrel::String& path, int mode);
    ~VFileLogger() override;

    // A time-stamped line.
    void VPrintfW(const char16_t* format, std::span<const Vantrel::FormatArg> args) override;

    // A line without time stamp (the header lines).
    template <typename... Args>
    void WriteRawW(const char16_t* format, const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            VWriteRaw(format, {});
        } else {
            const Vantrel::FormatArg captured[] = {Vantrel::FormatDetail::Capture(args)...};
            VWriteRaw(format, captured);
        }
    }

    // Formats the line and appends it to the file. A file that cannot be opened is skipped
    // silently; an exception while writing closes the file and is passed on.
    virtual void VWriteRaw(const char16_t* format, std::span<const Vantrel::FormatArg> args);

    const Vantrel::String& GetPath() const { return m_path; }

private:
    Vantrel::String m_path;
};

class VServerLog : public VFileLogger {
public:
    VServerLog(const Vantrel::String& path, int mode);
    ~VServerLog() override;

    // The two lines that open a new server log: "Date\t\t     Source      Message" and a rule
    // of 87 dashes, both without time stamp.
    void WriteHeader();

    // Under the log's mutex, so lines of different threads never mix.
    void VWriteRaw(const char16_t* format, std::span<const Vantrel::FormatArg> args) override;

private:
    VMutex m_mutex;
};

class VThreadLogger : public VLogger {
public:
    // Writes into log as name; a null log writes nothing.
    VThreadLogger(VServerLog* log, const char16_t* name);
    ~VThreadLogger() override;

    // name, cut or padded to nine characters, " | " and the line.
    void VPrintfW(const char16_t* format, std::span<const Vantrel::FormatArg> args) override;

    const Vantrel::String& GetName() const { return m_name; }

private:
    VServerLog* m_log;
    Vantrel::String m_name;
};
