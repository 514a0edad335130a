#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace Vantrel::Platform {

void* LoadDynamicLibrary(const char* path, bool resident) {
    if (!path || !*path)
        return nullptr;
    return ::dlopen(path, RTLD_NOW | RTLD_LOCAL | (resident ? RTLD_NODELETE : 0));
}

void UnloadDynamicLibrary(void* library) {
    if (library)
        ::dlclose(library);
}

void* FindLibrarySymbol(void* library, const char* name) {
    if (!library || !name || !*name)
        return nullptr;
    return ::dlsym(library, name);
}

} // namespace Vantrel::Platform
