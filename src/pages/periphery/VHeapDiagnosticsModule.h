// The heap diagnostics modules "printmemorystats", "snapshot" and "comparememory" on the
// diagnostics page: for administrators only, and only in a server built with the heap tracker.
#pragma once

#include "base/StringT.h"
#include "base/VHeapDiagnostics.h"

class IFormModuleHost;

namespace VHeapDiagnosticsModule {

// Whether this server was built with the heap tracker (the build option ZQ_HEAP_DIAGNOSTICS).
bool IsBuiltIn();

// Runs the diagnostics module. A user who is not root or an administrator gets "Permission
// denied." on the error page; a server built without the tracker gets a sentence saying so.
// Otherwise the report goes to the page variable "_heapreport" (HTML of the tracker's own
// text), "_heapdone" names what ran, and the diagnostics page shows them.
Vantrel::String Run(IFormModuleHost& host, Vantrel::VHeapModule module, bool builtIn);

Vantrel::String PrintMemoryStats(IFormModuleHost& host);
Vantrel::String Snapshot(IFormModuleHost& host);
Vantrel::String CompareMemory(IFormModuleHost& host);

} // namespace VHeapDiagnosticsModule
