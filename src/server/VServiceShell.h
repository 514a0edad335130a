// The process shell: decides whether the program runs as a service under the service control
// manager, in the tray (here: in the foreground, stopped by SIGTERM or SIGINT), or as a
// one-shot command that installs, removes, starts or reports the service, and drives the one
// application object of the process through its virtual operations. It knows nothing of
// HTTP or databases: the application creates the server and forwards these calls to it.
#pragma once

#include "base/StringT.h"
#include "platform/ServiceControl.h"
#include "platform/Tray.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class VServiceShell {
public:
    // The shell on the system's service control manager and tray.
    VServiceShell();
    // Becomes the process's one instance; only one may exist at a time.
    VServiceShell(Vantrel::Platform::ServiceManager& serviceManager, Vantrel::Platform::Tray& tray);
    VServiceShell(const VServiceShell&) = delete;
    VServiceShell& operator=(const VServiceShell&) = delete;
    // Clears the process's instance.
    virtual ~VServiceShell();

    // The tray part: with start set in tray mode, creates the tray window and adds the icon
    // with the display name as its tip (0 when there is no display name or no window);
    // otherwise 1. The application first creates and starts its server, sets the three names
    // below, and then calls this.
    virtual int Initialize(int start);
    // Runs the server; returns when it has stopped.
    virtual void Run() = 0;
    // Asks the server to stop; may be called from another thread while Run runs.
    virtual void Stop() = 0;
    // Removes the tray icon and destroys the tray window; the result of that destruction, 0
    // when there was no window.
    virtual int Exit(int code);
    // The display name (tray tip); null or empty disables tray mode. The base returns null.
    virtual const char16_t* GetDisplayName();

    // The entry point: argv[0] is the program path, argv[1] (when argc is 2) the whole
    // trimmed command line, compared whole and ignoring case: "-i", "-u", "-s", "-v", "-tray";
    // no argument runs the service (with a service control manager) or the tray. Commands
    // write what they do to the command log, "zqserver.log" in the current folder. Anything
    // else prints the usage text on standard output.
    void DispatchCommandLine(int argc, const char* const* argv);

    // Service control; each opens the manager and closes every handle before it returns.
    bool IsServiceInstalled();
    bool InstallService();
    bool RemoveService();
    bool StartInstalledService();

    // The callbacks given to the service control manager.
    static void ServiceMain(uint32_t argc, char16_t** argv);
    static void ServiceControlHandler(uint32_t control);

    // Called by the server's run on the thread that called Run. In tray mode runs the message
    // loop until the "Stop" command (any message whose wParam is that command) and returns 1;
    // otherwise returns 0 at once.
    int PumpTrayMessages();

    void SetServiceName(const Vantrel::String& name) { m_serviceName = name; }
    void SetProductName(const Vantrel::String& name) { m_productName = name; }
    void SetProductVersion(const Vantrel::String& version) { m_productVersion = version; }
    const Vantrel::String& GetServiceName() const { return m_serviceName; }
    const Vantrel::String& GetProductName() const { return m_productName; }
    const Vantrel::String& GetProductVersion() const { return m_productVersion; }

    int IsTrayMode() const { return m_trayMode; }
    // Ends the run from inside the program, as the "Stop" command would: the message loop of
    // tray mode returns; a service's run ends with its reception anyway.
    void StopFromWithin();
    // What the run ended with: 0, or the failure that ended it. Exit is given it, and the
    // program returns it.
    void SetExitCode(int code) { m_exitCode.store(code); }
    int GetExitCode() const { return m_exitCode.load(); }
    // The service status as last reported.
    Vantrel::Platform::ServiceStatus GetServiceStatus();

    // The process's application object, null when there is none.
    static VServiceShell* GetInstance();

protected:
    // Initialize(1), Run and Exit with the exit code in tray mode; returns what Exit returns.
    int RunInTray();
    // Initialize(0), then the service control manager's dispatcher; returns what Exit returns.
    int RunServiceDispatcher();

private:
    class CommandLog;

    void WriteUsage(const char* programPath);
    void ReportStatus(uint32_t state);

    Vantrel::Platform::ServiceManager& m_serviceManager;
    Vantrel::Platform::Tray& m_tray;

    int m_trayMode = 0;
    bool m_trayWindow = false;
    std::atomic<int> m_exitCode{0};

    std::mutex m_statusMutex; // the handler's thread and the service's thread both report
    Vantrel::Platform::ServiceStatusHandle m_statusHandle = 0;
    Vantrel::Platform::ServiceStatus m_status;

    // The error code of the service control call that failed last.
    uint32_t m_lastError = 0;

    Vantrel::String m_serviceName;
    Vantrel::String m_productName;
    Vantrel::String m_productVersion;
};
