#include "setup/ProgressReporter.h"

#include "platform/StopSignal.h"
#include "platform/Threads.h"

#include <cstdio>
#include <mutex>
#include <thread>

namespace {

std::mutex g_progressMutex;
Vantrel::String g_status;
int g_lastPercent = -1;

Vantrel::String Cut(const Vantrel::String& text, unsigned int limit) {
    return text.GetLength() > limit ? text.Left(limit) : text;
}

} // namespace

extern "C" void ReportProgress(const char16_t* text, int position, int total) {
    std::lock_guard<std::mutex> lock(g_progressMutex);
    bool changed = false;
    if (text != nullptr) {
        const Vantrel::String status = Cut(Vantrel::String(text), 255);
        changed = status != g_status;
        g_status = status;
    }
    const int percent =
        total > 0 ? static_cast<int>(100.0 * static_cast<double>(position) / total) : 0;
    if (percent != g_lastPercent)
        changed = true;
    g_lastPercent = percent;
    if (changed)
        std::fprintf(stderr, "[%3d%%] %s\n", percent, Vantrel::WideToUtf8(g_status).GetText());
}

VProgressRun::VProgressRun(const Vantrel::String& status, const Vantrel::String& cancelText)
    : m_cancelText(Cut(cancelText, 511)) {
    std::lock_guard<std::mutex> lock(g_progressMutex);
    g_status = Cut(status, 255);
    g_lastPercent = -1;
}

bool VProgressRun::Run(const std::function<void()>& work) {
    using namespace Vantrel::Platform;
    const bool offersCancel = !m_cancelText.IsEmpty() && InstallStopSignals();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
        // Wakes the wait below at once.
        if (offersCancel)
            RaiseStopSignal();
    });
    bool cancelled = false;
    if (offersCancel) {
        // Either a real signal or the worker's own wake-up at its end.
        WaitForStopSignal(kWaitNoLimit);
        if (!done) {
            std::fprintf(stderr, "%s\n", Vantrel::WideToUtf8(m_cancelText).GetText());
            cancelled = true;
            m_cancel = true;
        }
    }
    worker.join();
    if (offersCancel)
        RemoveStopSignals();
    return cancelled;
}
