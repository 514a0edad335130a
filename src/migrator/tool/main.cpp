// zqmigrate: moves a company database, of this release or an older one, into an empty database
// of this release, on the same or another product, through the Migrator library's exports.
//
//     zqmigrate SOURCE DESTINATION
//
// SOURCE and DESTINATION are ODBC connection strings, for example
// "DRIVER=SQLite3;Database=/srv/orvane/company.db" and
// "DRIVER={PostgreSQL Unicode};Servername=127.0.0.1;Port=5432;Database=orvane;Username=orvane".
// "-" reads the string from a line of standard input instead, so that a password need not
// appear on a command line. The log goes to zqmigrate.log beside the program.
#include "base/Exception.h"
#include "base/StringT.h"
#include "base/VException.h"
#include "migrator/engine/MigratorExports.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

void ShowProgress(const char16_t* text, int current, int total) {
    if (text == nullptr || total <= 0)
        return;
    std::printf("[%3d%%] %s\n", static_cast<int>(100.0 * current / total),
                Vantrel::WideToUtf8(text).GetText());
    std::fflush(stdout);
}

void ShowError(const char16_t* message, const char16_t* details) {
    std::fprintf(stderr, "%s\n%s\n", Vantrel::WideToUtf8(message).GetText(),
                 Vantrel::WideToUtf8(details).GetText());
}

std::string Argument(const char* given) {
    std::string text = given;
    if (text == "-")
        std::getline(std::cin, text);
    return text;
}

int Newest() {
    int version = GetFirstDatabaseVersion();
    while (GetNextDatabaseVersion(version) != 0)
        version = GetNextDatabaseVersion(version);
    return version;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zqmigrate SOURCE DESTINATION\n"
                             "  each an ODBC connection string, or - to read it from standard "
                             "input\n"
                             "exit status: 0 migrated as it was, 1 finished with rows changed or "
                             "left out (see the log), 2 stopped\n");
        return 64;
    }
    const Vantrel::String source = Vantrel::Utf8ToWide(Argument(argv[1]).c_str());
    const Vantrel::String destination = Vantrel::Utf8ToWide(Argument(argv[2]).c_str());
    ProgressCallback(ShowProgress);
    ErrorCallback(ShowError);
    int status = 1;
    try {
        SetupRawOdbcSrc(source.GetText(), nullptr);
        SetupRawOdbcDst(destination.GetText());
        status = Migrate(Newest()) ? 0 : 1;
        // A run that returns has finished; only a fatal one left nothing usable behind.
        if (status != 0 && FatalError())
            std::fprintf(stderr, "The migration did not succeed and left the destination "
                                 "unusable; see the log.\n");
        else if (status != 0)
            std::fprintf(stderr, "The migration finished. It changed or left out rows, each "
                                 "named in the log with its table's count.\n");
    } catch (const VException& e) {
        std::fprintf(stderr, "%s\n", Vantrel::WideToUtf8(e.GetMessage()).GetText());
        status = 2;
    } catch (const Vantrel::Exception& e) {
        // A failure of the base library (a text, a file, a conversion) stops the run as any
        // other does: with its name, never with an abort.
        std::fprintf(stderr, "The migration stopped: %s\n",
                     Vantrel::WideToUtf8(Vantrel::String(e.GetCodeName())).GetText());
        status = 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "The migration stopped: %s\n", e.what());
        status = 2;
    }
    char16_t log[4096];
    GetLogFileName(log, sizeof log / sizeof log[0]);
    CleanUp();
    // Only a log that was written is named as one.
    const std::string path = Vantrel::WideToUtf8(log).GetText();
    std::error_code error;
    if (!path.empty() && std::filesystem::is_regular_file(path, error))
        std::fprintf(status == 0 ? stdout : stderr, "Log: %s\n", path.c_str());
    else
        std::fprintf(stderr, "No log was written: %s cannot be written.\n",
                     path.empty() ? "the log" : path.c_str());
    return status;
}
