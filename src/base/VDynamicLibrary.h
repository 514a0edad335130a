// A shared library loaded at run time, with its exports called by name. Never raises: a
// missing library or export shows as false or null results.
#pragma once

#include <cstdint>

class VDynamicLibrary {
public:
    // Loads the library (UTF-16 file name, as the system loader searches it); failure leaves
    // the library unloaded.
    explicit VDynamicLibrary(const char16_t* fileName);
    VDynamicLibrary(const VDynamicLibrary&) = delete;
    VDynamicLibrary& operator=(const VDynamicLibrary&) = delete;
    ~VDynamicLibrary();

    bool IsLoaded() const { return m_library != nullptr; }
    // False for a null or empty name or when nothing is loaded; else whether it is exported.
    bool HasFunction(const char16_t* name) const;
    // The export's address, or null under the same conditions.
    void* GetFunction(const char16_t* name) const;
    // Calls the export with the first count of the eight 32-bit arguments as a function
    // returning a 32-bit value, and stores that value. False, without calling, when nothing is
    // loaded, the name is not exported or count is above 8.
    bool CallFunction(const char16_t* name, uint32_t& result, unsigned int count, uint32_t a1 = 0,
                      uint32_t a2 = 0, uint32_t a3 = 0, uint32_t a4 = 0, uint32_t a5 = 0,
                      uint32_t a6 = 0, uint32_t a7 = 0, uint32_t a8 = 0) const;

private:
    void* m_library = nullptr;
};
