#include "setup/MigratorLibrary.h"

#include "platform/DynamicLibrary.h"

using Vantrel::Platform::FindLibrarySymbol;

VMigratorLibrary::VMigratorLibrary(const char* path) {
    // Resident: the library keeps its log and context for the process, from one action to the
    // next, so an unload must not take them (and what they hold) away.
    m_module = Vantrel::Platform::LoadDynamicLibrary(path && *path ? path : "libMigrator.so", true);
}

VMigratorLibrary::~VMigratorLibrary() {
    Unload();
}

void VMigratorLibrary::Unload() {
    if (m_module)
        Vantrel::Platform::UnloadDynamicLibrary(m_module);
    m_module = nullptr;
}

void* VMigratorLibrary::Find(const char* name) const {
    return m_module ? FindLibrarySymbol(m_module, name) : nullptr;
}

#define ZQ_MIGRATOR_CALL(type, name, fallback, ...)                                                \
    auto entry = reinterpret_cast<type>(Find(name));                                               \
    return entry ? entry(__VA_ARGS__) : fallback

bool VMigratorLibrary::SetupDSNlessSrc(const char16_t* driver, const char16_t* server,
                                       const char16_t* database, const char16_t* user,
                                       const char16_t* password, VLogger* log) {
    using F = bool (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                       const char16_t*, VLogger*);
    ZQ_MIGRATOR_CALL(F, "SetupDSNlessSrc", false, driver, server, database, user, password, log);
}

bool VMigratorLibrary::SetupDSNlessDst(const char16_t* driver, const char16_t* server,
                                       const char16_t* database, const char16_t* user,
                                       const char16_t* password) {
    using F = bool (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                       const char16_t*);
    ZQ_MIGRATOR_CALL(F, "SetupDSNlessDst", false, driver, server, database, user, password);
}

bool VMigratorLibrary::SetupRawOdbcSrc(const char16_t* connectionString, VLogger* log) {
    using F = bool (*)(const char16_t*, VLogger*);
    ZQ_MIGRATOR_CALL(F, "SetupRawOdbcSrc", false, connectionString, log);
}

bool VMigratorLibrary::SetupRawOdbcDst(const char16_t* connectionString) {
    using F = bool (*)(const char16_t*);
    ZQ_MIGRATOR_CALL(F, "SetupRawOdbcDst", false, connectionString);
}

bool VMigratorLibrary::Migrate(int target) {
    using F = bool (*)(int);
    ZQ_MIGRATOR_CALL(F, "Migrate", false, target);
}

bool VMigratorLibrary::CanUpdateSrc(int target) {
    using F = bool (*)(int);
    ZQ_MIGRATOR_CALL(F, "CanUpdateSrc", false, target);
}

bool VMigratorLibrary::UpdateSrc(int target) {
    using F = bool (*)(int);
    ZQ_MIGRATOR_CALL(F, "UpdateSrc", false, target);
}

bool VMigratorLibrary::FatalError() {
    using F = bool (*)();
    ZQ_MIGRATOR_CALL(F, "FatalError", false);
}

int VMigratorLibrary::GetSrcDBMS() {
    using F = int (*)();
    ZQ_MIGRATOR_CALL(F, "GetSrcDBMS", 0);
}

int VMigratorLibrary::GetDstDBMS() {
    using F = int (*)();
    ZQ_MIGRATOR_CALL(F, "GetDstDBMS", 0);
}

void VMigratorLibrary::CleanUp() {
    if (auto entry = reinterpret_cast<void (*)()>(Find("CleanUp")))
        entry();
}

void VMigratorLibrary::ProgressCallback(VMigratorProgress callback) {
    if (auto entry = reinterpret_cast<void (*)(VMigratorProgress)>(Find("ProgressCallback")))
        entry(callback);
}

void VMigratorLibrary::ErrorCallback(VMigratorError callback) {
    if (auto entry = reinterpret_cast<void (*)(VMigratorError)>(Find("ErrorCallback")))
        entry(callback);
}
