// The program's start-up: the program path and the trimmed command line (at most 255
// characters) go to the application object's command dispatch.
#include "base/Exception.h"
#include "pages/host/VPageModuleTable.h"
#include "platform/ProcessHeap.h"
#include "reporting/dashboard/VDashboardAnalytics.h"
#include "zqserver/VServiceApplication.h"

#include <cstdlib>
#include <string>

namespace {
constexpr size_t maxProgramPath = 256;
constexpr size_t maxCommandLine = 255;
// Blocks mapped apart from the heaps, and the free top a thread's heap keeps (the allocator's
// own first value, which it would raise).
constexpr size_t kLargeBlock = 1024 * 1024;
constexpr size_t kKeptHeapTop = 128 * 1024;
} // namespace

int main(int argc, char** argv) {
    Vantrel::InstallLowMemoryHandler();
    // A large request's memory goes back to the system when the request is done with it, so
    // that the process returns to its usual size after a burst of them.
    Vantrel::Platform::SetHeapReturnThresholds(kLargeBlock, kKeptHeapTop);
    // The page modules and the page road's services, before any worker serves.
    VPageModuleTable::Register();
    // The dashboard objects' scheduler, which the database monitor runs.
    static VDashboardAnalytics dashboards;
    SetDashboardAnalytics(&dashboards);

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
