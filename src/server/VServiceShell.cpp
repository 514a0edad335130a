#include "server/VServiceShell.h"

#include "base/VLogger.h"
#include "platform/FileSystem.h"
#include "platform/StopSignal.h"
#include "platform/Threads.h"
#include "server/VRegistryKey.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string_view>

namespace Platform = Vantrel::Platform;
namespace Registry = Vantrel::Platform::Registry;
using Vantrel::NarrowString;
using Vantrel::String;

namespace {

std::atomic<VServiceShell*> instance{nullptr};

constexpr const char16_t* commandLogPath = u"zqserver.log";
constexpr const char* notNtMessage = "The service [%s] can be installed only on Windows NT.\n";
constexpr const char16_t* eventLogKey =
    u"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";

} // namespace

// The command log: a file logger on "zqserver.log" in the current folder that deletes the
// file it finds. The deletion waits for the first line: a run that writes nothing (the tray
// or service run) must not delete the file, which is the server log itself when the program
// is started from its log folder.
class VServiceShell::CommandLog {
public:
    // One line from a narrow format. The formats end with a line feed; every line of the log
    // ends anyway, so it is dropped rather than written into the line.
    template <typename... Args>
    void Write(const char* format, const Args&... args) {
        NarrowString line(format);
        if (line.GetLength() && line[line.GetLength() - 1] == '\n')
            line = line.Left(line.GetLength() - 1);
        Logger().Printf(line.GetText(), args...);
    }
    template <typename... Args>
    void WriteW(const char16_t* format, const Args&... args) {
        Logger().PrintfW(format, args...);
    }

private:
    VFileLogger& Logger() {
        if (!m_logger)
            m_logger = std::make_unique<VFileLogger>(String(commandLogPath), 0);
        return *m_logger;
    }

    std::unique_ptr<VFileLogger> m_logger;
};

VServiceShell::VServiceShell()
    : VServiceShell(Platform::GetSystemServiceManager(), Platform::GetSystemTray()) {}

VServiceShell::VServiceShell(Platform::ServiceManager& serviceManager, Platform::Tray& tray)
    : m_serviceManager(serviceManager), m_tray(tray) {
    instance = this;
}

VServiceShell::~VServiceShell() {
    VServiceShell* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

VServiceShell* VServiceShell::GetInstance() {
    return instance;
}

int VServiceShell::Initialize(int start) {
    if (!start || !m_trayMode)
        return 1;
    const char16_t* name = GetDisplayName();
    if (!name || !*name)
        return 0;
    if (!m_tray.CreateWindow())
        return 0;
    m_trayWindow = true;
    String tip = String(name).Left(Platform::Tray::kMaxTipLength);
    m_tray.AddIcon(tip.GetText()); // an icon that does not show leaves the program running
    return 1;
}

int VServiceShell::Exit(int) {
    int result = 0;
    if (m_trayMode && m_trayWindow) {
        m_tray.DeleteIcon();
        result = m_tray.DestroyWindow();
        m_trayWindow = false;
    }
    return result;
}

const char16_t* VServiceShell::GetDisplayName() {
    return nullptr;
}

void VServiceShell::DispatchCommandLine(int argc, const char* const* argv) {
    const bool nt = m_serviceManager.IsAvailable();
    if (argc < 2 || !argv[1]) {
        if (nt)
            RunServiceDispatcher();
        else
            RunInTray();
        return;
    }
    NarrowString argument(argv[1]); // compared ignoring case
    if (argument == "-tray") {
        RunInTray();
        return;
    }

    CommandLog log;
    bool usage = false;
    if (!Initialize(0)) {
        usage = true;
    } else if (argument == "-v") {
        String banner = Vantrel::FormatString(u"%s ver.%s", m_productName, m_productVersion);
        log.WriteW(u"%s", banner);
        log.WriteW(u"%s", String(banner.GetLength(), u'-'));
        if (!nt)
            log.Write(notNtMessage, m_serviceName);
        else
            log.Write("The service [%s] is %s installed.\n", m_serviceName,
                      IsServiceInstalled() ? "currently" : "not");
    } else if (argument == "-i") {
        log.Write("Attempting to install service.");
        if (!nt)
            log.Write(notNtMessage, m_serviceName);
        else if (IsServiceInstalled())
            log.Write("The service [%s] is already installed.\n", m_serviceName);
        else if (InstallService())
            log.Write("The service [%s] is installed.\n", m_serviceName);
        else
            log.Write("The service [%s] failed to install. Error %d.\n", m_serviceName,
                      static_cast<int>(m_lastError));
    } else if (argument == "-u") {
        log.Write("Attempting to un-install service.");
        if (!nt)
            log.Write(notNtMessage, m_serviceName);
        else if (!IsServiceInstalled())
            log.Write("The service [%s] is not installed.\n", m_serviceName);
        else if (RemoveService())
            log.Write("The service [%s] was removed.\n", m_serviceName);
        else
            log.Write("Could not remove [%s]. Error %d.\n", m_serviceName,
                      static_cast<int>(m_lastError));
    } else if (argument == "-s") {
        log.Write("Attempting to start service.");
        if (!nt)
            RunInTray(); // no service to start: the server runs here instead
        else if (!IsServiceInstalled())
            log.Write("The service [%s] is not installed.\n", m_serviceName);
        else if (StartInstalledService())
            log.Write("[%s] started.\n", m_serviceName);
        else
            log.Write("Could not start [%s]. Error %d.\n", m_serviceName,
                      static_cast<int>(m_lastError));
    } else {
        usage = true;
    }
    Exit(0);
    if (usage)
        WriteUsage(argv[0]);
}

void VServiceShell::WriteUsage(const char* programPath) {
    // The program file's name without folder and extension.
    String name = Vantrel::AnsiToWide(programPath);
    size_t cut = name.GetView().find_last_of(u"/\\");
    if (cut != std::u16string_view::npos)
        name = name.MidToEnd(static_cast<unsigned int>(cut + 1));
    size_t dot = name.GetView().find_last_of(u'.');
    if (dot != std::u16string_view::npos)
        name = name.Left(static_cast<unsigned int>(dot));

    String text = Vantrel::FormatString(u"usage: %s [-i|-u|-s|-v|-tray]\n"
                                        u"  -i    .. install\n"
                                        u"  -u    .. uninstall\n"
                                        u"  -s    .. start\n"
                                        u"  -v    .. version\n",
                                        name);
    const char16_t* displayName = GetDisplayName();
    if (displayName && *displayName)
        text.AppendText(u"  -tray .. run in the system tray\n");
    NarrowString bytes = Vantrel::WideToUtf8(text);
    std::fwrite(bytes.GetText(), 1, bytes.GetLength(), stdout);
    std::fflush(stdout);
}

int VServiceShell::RunInTray() {
    m_trayMode = 1;
    Platform::DetachConsole();
    if (Initialize(1)) {
        try {
            Run();
        } catch (...) {
            // the run is over either way; Exit still cleans up
        }
    }
    return Exit(GetExitCode());
}

int VServiceShell::RunServiceDispatcher() {
    Platform::DetachConsole();
    if (!Initialize(0))
        return Exit(0);
    uint32_t result = 0;
    if (!m_serviceManager.StartDispatcher(m_serviceName.GetText(), &ServiceMain))
        result = m_serviceManager.GetLastError();
    return Exit(static_cast<int>(result));
}

void VServiceShell::ServiceMain(uint32_t, char16_t**) {
    VServiceShell* shell = instance;
    if (!shell)
        return;
    Platform::ServiceStatusHandle handle = shell->m_serviceManager.RegisterControlHandler(
        shell->m_serviceName.GetText(), &ServiceControlHandler);
    if (!handle)
        return;
    {
        std::lock_guard lock(shell->m_statusMutex);
        shell->m_statusHandle = handle;
    }
    shell->ReportStatus(Platform::kServiceStartPending);
    if (shell->Initialize(1)) {
        shell->ReportStatus(Platform::kServiceRunning);
        try {
            shell->Run();
        } catch (...) {
            // the service stops either way
        }
    }
    shell->Exit(shell->GetExitCode());
    shell->ReportStatus(Platform::kServiceStopped);
    Platform::Sleep(500);
}

void VServiceShell::ServiceControlHandler(uint32_t control) {
    VServiceShell* shell = instance;
    if (!shell)
        return;
    if (control == Platform::kServiceControlStop) {
        shell->ReportStatus(Platform::kServiceStopPending);
        shell->Stop();
    }
    // Every control, interrogation included, is answered with the current state.
    std::lock_guard lock(shell->m_statusMutex);
    if (shell->m_statusHandle)
        shell->m_serviceManager.SetStatus(shell->m_statusHandle, shell->m_status);
}

void VServiceShell::ReportStatus(uint32_t state) {
    std::lock_guard lock(m_statusMutex);
    m_status.currentState = state;
    if (m_statusHandle)
        m_serviceManager.SetStatus(m_statusHandle, m_status);
}

Platform::ServiceStatus VServiceShell::GetServiceStatus() {
    std::lock_guard lock(m_statusMutex);
    return m_status;
}

void VServiceShell::StopFromWithin() {
    if (m_trayMode)
        Platform::RaiseStopSignal();
}

int VServiceShell::PumpTrayMessages() {
    if (!m_trayMode)
        return 0;
    Platform::TrayMessage message;
    for (;;) {
        int result = m_tray.GetMessage(message);
        if (result == 0 || result == -1)
            break;
        if (message.wParam == Platform::Tray::kStopCommand)
            break;
        m_tray.DispatchMessage(message);
    }
    return 1;
}

bool VServiceShell::IsServiceInstalled() {
    Platform::ServiceHandle manager = m_serviceManager.OpenManager(Platform::kScManagerAllAccess);
    if (!manager) {
        m_lastError = m_serviceManager.GetLastError();
        return false;
    }
    Platform::ServiceHandle service = m_serviceManager.OpenService(manager, m_serviceName.GetText(),
                                                                   Platform::kServiceQueryConfig);
    if (service)
        m_serviceManager.CloseHandle(service);
    else
        m_lastError = m_serviceManager.GetLastError();
    m_serviceManager.CloseHandle(manager);
    return service != 0;
}

bool VServiceShell::RemoveService() {
    Platform::ServiceHandle manager = m_serviceManager.OpenManager(Platform::kScManagerAllAccess);
    if (!manager) {
        m_lastError = m_serviceManager.GetLastError();
        return false;
    }
    bool removed = false;
    Platform::ServiceHandle service =
        m_serviceManager.OpenService(manager, m_serviceName.GetText(), Platform::kServiceDelete);
    if (service) {
        removed = m_serviceManager.DeleteService(service);
        if (!removed)
            m_lastError = m_serviceManager.GetLastError();
        m_serviceManager.CloseHandle(service);
    } else {
        m_lastError = m_serviceManager.GetLastError();
    }
    m_serviceManager.CloseHandle(manager);
    return removed;
}

bool VServiceShell::StartInstalledService() {
    Platform::ServiceHandle manager = m_serviceManager.OpenManager(Platform::kScManagerAllAccess);
    if (!manager) {
        m_lastError = m_serviceManager.GetLastError();
        return false;
    }
    bool started = false;
    Platform::ServiceHandle service =
        m_serviceManager.OpenService(manager, m_serviceName.GetText(), Platform::kServiceStart);
    if (service) {
        started = m_serviceManager.StartService(service);
        if (!started)
            m_lastError = m_serviceManager.GetLastError();
        m_serviceManager.CloseHandle(service);
    } else {
        m_lastError = m_serviceManager.GetLastError();
    }
    m_serviceManager.CloseHandle(manager);
    return started;
}

bool VServiceShell::InstallService() {
    // A log of its own that replaces the lines the dispatcher wrote so far.
    CommandLog log;
    log.Write("Attempting to install the service.");
    Platform::ServiceHandle manager =
        m_serviceManager.OpenManager(Platform::kScManagerCreateService);
    if (!manager) {
        m_lastError = m_serviceManager.GetLastError();
        log.Write("Could not open the service control manager!");
        return false;
    }
    String path = Vantrel::Utf8ToWide(Platform::GetExecutablePath());
    log.Write("Attempting to install the service '%s'.", path);
    Platform::ServiceHandle service = m_serviceManager.CreateService(
        manager, m_serviceName.GetText(), m_serviceName.GetText(),
        Platform::kGenericRead | Platform::kGenericWrite | Platform::kGenericExecute,
        Platform::kServiceWin32OwnProcess, Platform::kServiceAutoStart,
        Platform::kServiceErrorNormal, path.GetText());
    if (!service) {
        m_lastError = m_serviceManager.GetLastError();
        log.Write("Service creation failed!");
        m_serviceManager.CloseHandle(manager);
        return false;
    }

    // The event-log source; a step that fails is skipped and does not fail the installation.
    log.Write("Attempting to make registry entries.");
    VRegistryKey key(Registry::kLocalMachine, 1, eventLogKey);
    log.Write("Creating subkey.");
    // Without its own subkey the values would land in the shared parent key: skip them.
    bool ownKey = key.CreateSubKey(m_serviceName, 1);
    log.Write("Creating EventMessageFile.");
    if (ownKey)
        key.SetString(u"EventMessageFile", path);
    log.Write("Creating TypesSupported.");
    if (ownKey)
        key.SetDword(u"TypesSupported", 7);

    log.Write("Attempting to close the service creation handle.");
    m_serviceManager.CloseHandle(service);
    log.Write("Attempting to close the service control panel.");
    m_serviceManager.CloseHandle(manager);
    log.Write("Installing the service succeeded..");
    key.Close();
    return true;
}
