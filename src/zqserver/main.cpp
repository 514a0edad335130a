// The program's start-up: the program path and the trimmed command line (at most 255
// characters) go to the application object's command dispatch.
#include "base/Exception.h"
#include "pages/host/VPageModuleTable.h"
#include "zqserver/VServiceApplication.h"

#include <cstdlib>
#include <string>

namespace {
constexpr size_t maxProgramPath = 256;
constexpr size_t maxCommandLine = 255;
} // namespace

int main(int argc, char** argv) {
    Vantrel::InstallLowMemoryHandler();
    // The page modules and the page road's services, before any worker serves.
    VPageModuleTable::Register();

    std::string program = argc > 0 && argv[0] ? argv[0] : "zqserver";
    if (program.size() > maxProgramPath)
        program.resize(maxProgramPath);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    if (commandLine.size() > maxCommandLine)
        commandLine.resize(maxCommandLine);
    size_t end = commandLine.find_last_not_of(" \t\r\n");
    commandLine.resize(end == std::string::npos ? 0 : end + 1);

    const char* arguments[2] = {program.c_str(), commandLine.c_str()};
    int code = 0;
    {
        VServiceApplication application;
        application.DispatchCommandLine(commandLine.empty() ? 1 : 2, arguments);
        code = application.GetExitCode();
        // Threads that could not be stopped still run on the process's objects: none of them
        // may be destroyed under them (the log is written line by line, so nothing is lost).
        if (application.LeftThreadsRunning())
            std::_Exit(code);
    }
    return code;
}
