// Loading shared libraries at run time and finding their exports.
#pragma once

namespace Vantrel::Platform {

// The library's handle, or null when it cannot be loaded. A name without '/' is searched for
// the way the system loader searches; all symbols are bound at once. A resident library stays
// in the process after its last unload, with its process-wide state.
void* LoadDynamicLibrary(const char* path, bool resident = false);
void UnloadDynamicLibrary(void* library);
// The export's address, or null.
void* FindLibrarySymbol(void* library, const char* name);

} // namespace Vantrel::Platform
