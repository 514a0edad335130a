// The process's application object: creates the one server and drives it for the shell.
#pragma once

#include "server/VServiceShell.h"

#include <memory>

class VServer;

class VServiceApplication : public VServiceShell {
public:
    VServiceApplication();
    ~VServiceApplication() override;

    // Creates the server when there is none and starts it; then takes its names into the
    // shell and does the shell's part.
    int Initialize(int start) override;
    void Run() override;
    void Stop() override;
    // The shell's part, then "(done %lu)" and the server's destruction (unless it left threads
    // running, which still use it).
    int Exit(int code) override;
    const char16_t* GetDisplayName() override;
    virtual VServer* CreateServer();

    VServer* GetServer() const { return m_server.get(); }
    // True when the run ended with threads that could not be stopped: the process must end
    // without tearing down what they use.
    bool LeftThreadsRunning() const { return m_leftThreadsRunning; }

private:
    std::unique_ptr<VServer> m_server;
    bool m_leftThreadsRunning = false;
};
