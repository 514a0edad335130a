#include "pages/periphery/VHeapDiagnosticsModule.h"

#include "base/StringT.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/host/VAdminModule.h"

using Vantrel::String;

namespace VHeapDiagnosticsModule {

namespace {

constexpr const char16_t* diagnosticsAction = u"AdminMenu";
constexpr const char16_t* diagnosticsPage = u"admin/heapdiagnostics";

const char16_t* DoneKey(Vantrel::VHeapModule module) {
    switch (module) {
    case Vantrel::VHeapModule::PrintMemoryStats:
        return u"Page.Heap.StatsDone";
    case Vantrel::VHeapModule::Snapshot:
        return u"Page.Heap.SnapshotDone";
    case Vantrel::VHeapModule::CompareMemory:
        break;
    }
    return u"Page.Heap.CompareDone";
}

} // namespace

bool IsBuiltIn() {
    // Set by the build: 1 when the tracker is compiled into the server.
    return ZQ_HEAP_DIAGNOSTICS != 0;
}

String Run(IFormModuleHost& host, Vantrel::VHeapModule module, bool builtIn) {
    if (!VAdminModule::MayRun(host, diagnosticsAction)) {
        host.SetVariable(String(u"_error"), String(u"Permission denied."));
        return host.GetErrorPage();
    }
    if (!builtIn) {
        host.SetVariable(String(u"_error"),
                         String(u"Heap diagnostics are not part of this build of the server."));
        return host.GetErrorPage();
    }
    std::string html;
    Vantrel::RunHeapDiagnostics(module, true, host.GetFormValue(u"details") != nullptr, html);
    host.SetVariable(String(u"_heapreport"), Vantrel::Utf8ToWide(html.c_str()));
    host.SetVariable(String(u"_heapdone"), String(DoneKey(module)));
    return String(diagnosticsPage);
}

String PrintMemoryStats(IFormModuleHost& host) {
    return Run(host, Vantrel::VHeapModule::PrintMemoryStats, IsBuiltIn());
}

String Snapshot(IFormModuleHost& host) {
    return Run(host, Vantrel::VHeapModule::Snapshot, IsBuiltIn());
}

String CompareMemory(IFormModuleHost& host) {
    return Run(host, Vantrel::VHeapModule::CompareMemory, IsBuiltIn());
}

} // namespace VHeapDiagnosticsModule
