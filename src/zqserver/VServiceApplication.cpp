#include "zqserver/VServiceApplication.h"

#include "app/VApplicationServer.h"
#include "zqserver/VTimeOffAccrualRun.h"

namespace {
// The previous server log is kept as ".bak".
constexpr int logModeBackup = 1;
// The program's exit code when the server could not start (the log's last line says why).
constexpr int exitStartFailed = 1;
} // namespace

VServiceApplication::VServiceApplication() = default;

VServiceApplication::~VServiceApplication() = default;

int VServiceApplication::Initialize(int start) {
    if (!m_server)
        m_server.reset(CreateServer());
    if (!m_server->Start(start)) {
        // A run that could not start is a failure to whoever started it (a service manager,
        // the cluster script); a command (start unset) only shows the usage.
        if (start)
            SetExitCode(exitStartFailed);
        return 0;
    }
    Vantrel::String name;
    m_server->GetServiceName(name);
    SetServiceName(name);
    SetProductName(m_server->GetProductName());
    SetProductVersion(m_server->GetProductVersion());
    return VServiceShell::Initialize(start);
}

void VServiceApplication::Run() {
    m_server->Run(this);
}

void VServiceApplication::Stop() {
    if (m_server)
        m_server->Stop();
}

int VServiceApplication::Exit(int code) {
    int result = VServiceShell::Exit(code);
    if (m_server) {
        m_server->LogDone(static_cast<unsigned long>(code));
        // A thread left running still uses the server: it stays until the process ends.
        if (m_server->HasDetachedThreads()) {
            m_leftThreadsRunning = true;
            static_cast<void>(m_server.release());
        } else {
            m_server.reset();
        }
    }
    return result;
}

const char16_t* VServiceApplication::GetDisplayName() {
    return u"Vantrel Orvane Server";
}

VServer* VServiceApplication::CreateServer() {
    // Stateless and shared; it lives as long as the process, like a server left running.
    static VTimeOffAccrualRun accrual;
    auto* server = new VApplicationServer(logModeBackup);
    server->SetTimeOffAccrual(&accrual);
    return server;
}
