// A binding of the Migrator library: loaded by path, its exports looked up by name. A missing
// export makes its wrapper answer false (or 0) and do nothing.
#pragma once

#include "base/StringT.h"

class VLogger;

extern "C" {
typedef void (*VMigratorProgress)(const char16_t* text, int current, int total);
typedef void (*VMigratorError)(const char16_t* message, const char16_t* details);
}

class VMigratorLibrary {
public:
    // Loads the library at the path ("libMigrator.so" found the usual way when null or empty).
    explicit VMigratorLibrary(const char* path);
    ~VMigratorLibrary();
    VMigratorLibrary(const VMigratorLibrary&) = delete;
    VMigratorLibrary& operator=(const VMigratorLibrary&) = delete;

    bool IsLoaded() const { return m_module != nullptr; }
    void Unload();

    bool SetupDSNlessSrc(const char16_t* driver, const char16_t* server, const char16_t* database,
                         const char16_t* user, const char16_t* password, VLogger* log);
    bool SetupDSNlessDst(const char16_t* driver, const char16_t* server, const char16_t* database,
                         const char16_t* user, const char16_t* password);
    bool SetupRawOdbcSrc(const char16_t* connectionString, VLogger* log);
    bool SetupRawOdbcDst(const char16_t* connectionString);
    bool Migrate(int target);
    bool CanUpdateSrc(int target);
    bool UpdateSrc(int target);
    bool FatalError();
    void CleanUp();
    void ProgressCallback(VMigratorProgress callback);
    void ErrorCallback(VMigratorError callback);
    int GetSrcDBMS();
    int GetDstDBMS();

private:
    void* Find(const char* name) const;
    void* m_module = nullptr;
};
