#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace Vantrel::Platform {

void* LoadDynamicLibrary(const char* path) {
    if (!path || !*path)
        return nullptr;
    return ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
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
