// The thread bases of the server's and the application's threads: a thread that belongs to a
// server, logs under its name into the server log, and ends when its stop flag is set.
//
// Stopping: the owner sets the stop flag (SetStopFlag) and waits; the thread polls the flag,
// and WaitForStop lets it sleep until either the time is up or it is asked to stop. A class
// that derives from these stops and waits for its thread in its own destructor (Shutdown), and
// owners stop threads before destroying them: a running thread must not outlive the class
// part whose Run it executes.
#pragma once

#include "base/VLogger.h"
#include "base/VSemaphore.h"
#include "base/VThread.h"

#include <atomic>

class VServer;

class VNamedThread : public VThread {
public:
    // The logger writes into the server's log (none when the server has none yet).
    VNamedThread(VServer* server, const char16_t* name);
    ~VNamedThread() override;

    VServer* GetServer() const { return m_server; }
    VThreadLogger& GetLogger() { return m_logger; }
    const Vantrel::String& GetThreadName() const { return m_logger.GetName(); }

    // One time-stamped line with the thread's name: a narrow (UTF-8) or a wide format.
    template <typename... Args>
    void Log(const char* format, const Args&... args) {
        m_logger.Printf(format, args...);
    }
    template <typename... Args>
    void LogW(const char16_t* format, const Args&... args) {
        m_logger.PrintfW(format, args...);
    }

    // 1 asks the thread to end and wakes it from WaitForStop; 0 clears the request.
    void SetStopFlag(int value = 1);
    int GetStopFlag() const { return m_stop.load(); }

    // Sets the stop flag and waits up to that long for the thread to end, terminating it
    // when it has not. True when it ended by itself (or was not running).
    bool Shutdown(unsigned int milliseconds);
    // How long a derived thread's destructor waits for its thread in Shutdown.
    static constexpr unsigned int destructorWaitMilliseconds = 3000;

protected:
    // Sleeps up to that long, ending early when the stop flag is set; true when it is set.
    bool WaitForStop(unsigned int milliseconds);

private:
    VServer* m_server;
    VThreadLogger m_logger;
    std::atomic<int> m_stop{0};
    VSemaphore m_wake{0, 1};
};

// The base of the application's background threads. Each has a fixed thread index (the
// workers' count + its position + 1) that selects its own database proxy.
class VApplicationThread : public VNamedThread {
public:
    VApplicationThread(VServer* server, int threadIndex, const char16_t* name);
    ~VApplicationThread() override;

    int GetThreadIndex() const { return m_threadIndex; }
    // The thread's name, as given to the constructor.
    virtual Vantrel::String GetName();

private:
    int m_threadIndex;
};
