#include "base/VDynamicLibrary.h"

#include "base/StringT.h"
#include "platform/DynamicLibrary.h"

namespace Platform = Vantrel::Platform;

VDynamicLibrary::VDynamicLibrary(const char16_t* fileName) {
    if (fileName && *fileName)
        m_library = Platform::LoadDynamicLibrary(Vantrel::WideToAnsi(fileName).GetText());
}

VDynamicLibrary::~VDynamicLibrary() {
    Platform::UnloadDynamicLibrary(m_library);
}

void* VDynamicLibrary::GetFunction(const char16_t* name) const {
    if (!m_library || !name || !*name)
        return nullptr;
    return Platform::FindLibrarySymbol(m_library, Vantrel::WideToAnsi(name).GetText());
}

bool VDynamicLibrary::HasFunction(const char16_t* name) const {
    return GetFunction(name) != nullptr;
}

bool VDynamicLibrary::CallFunction(const char16_t* name, uint32_t& result, unsigned int count,
                                   uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5,
                                   uint32_t a6, uint32_t a7, uint32_t a8) const {
    void* address = GetFunction(name);
    if (!address || count > 8)
        return false;
    using U = uint32_t;
    switch (count) {
    case 0:
        result = reinterpret_cast<U (*)()>(address)();
        break;
    case 1:
        result = reinterpret_cast<U (*)(U)>(address)(a1);
        break;
    case 2:
        result = reinterpret_cast<U (*)(U, U)>(address)(a1, a2);
        break;
    case 3:
        result = reinterpret_cast<U (*)(U, U, U)>(address)(a1, a2, a3);
        break;
    case 4:
        result = reinterpret_cast<U (*)(U, U, U, U)>(address)(a1, a2, a3, a4);
        break;
    case 5:
        result = reinterpret_cast<U (*)(U, U, U, U, U)>(address)(a1, a2, a3, a4, a5);
        break;
    case 6:
        result = reinterpret_cast<U (*)(U, U, U, U, U, U)>(address)(a1, a2, a3, a4, a5, a6);
        break;
    case 7:
        result = reinterpret_cast<U (*)(U, U, U, U, U, U, U)>(address)(a1, a2, a3, a4, a5, a6, a7);
        break;
    default:
        result = reinterpret_cast<U (*)(U, U, U, U, U, U, U, U)>(address)(a1, a2, a3, a4, a5, a6,
                                                                          a7, a8);
        break;
    }
    return true;
}
