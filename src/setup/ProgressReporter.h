// The long actions' progress and cancel: where a wizard would show a modal progress dialog, the
// worker's progress goes to standard error, and a stop signal (SIGINT, SIGTERM) asks a run that
// offers a cancel text to stop between its statements.
#pragma once

#include "base/StringT.h"

#include <atomic>
#include <functional>

// The progress callback of the script runner, the dashboard step and Migrator: a line on
// standard error whenever the text or the whole percentage changes.
extern "C" void ReportProgress(const char16_t* text, int position, int total);

class VProgressRun {
public:
    // The status text (cut to 255 characters) and the cancel text (cut to 511; empty: the run
    // offers no cancel and signals keep their handlers).
    VProgressRun(const Vantrel::String& status, const Vantrel::String& cancelText);
    // Runs the work on a worker thread and waits for it, watching for a stop signal when a
    // cancel is offered. True when a stop signal cancelled the run; the work has ended either
    // way (it checks Cancel() between its steps).
    bool Run(const std::function<void()>& work);
    const std::atomic<bool>* Cancel() const { return &m_cancel; }

private:
    Vantrel::String m_cancelText;
    std::atomic<bool> m_cancel{false};
};
