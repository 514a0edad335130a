// The process's stop signals: SIGTERM and SIGINT ask the foreground server to stop, as the
// tray menu's "Stop" command does elsewhere. The handler only sets a flag and writes a byte to
// a pipe, so a waiter can sleep in poll() until a signal comes.
#pragma once

#include <cstdint>

namespace Vantrel::Platform {

// Catches SIGTERM and SIGINT (the previous handlers are kept for RemoveStopSignals) and clears
// an earlier stop request. False when the handlers cannot be installed; nothing is changed
// then. Installing twice replaces nothing and returns true.
bool InstallStopSignals();
// Puts back the handlers that were there before InstallStopSignals; nothing when not installed.
void RemoveStopSignals();
bool AreStopSignalsInstalled();

// True once a stop signal arrived since InstallStopSignals; it stays set until the next one.
bool IsStopSignalled();
// Waits until a stop signal has arrived, at most that long (kWaitNoLimit from Threads.h: no
// limit, 0: only looks). True when one has.
bool WaitForStopSignal(uint32_t milliseconds);
// The signal handler's own path, for a stop asked for inside the process.
void RaiseStopSignal();

} // namespace Vantrel::Platform
