// The library's flat C interface: what an installer binds by name after loading Migrator.
// Texts are zero-terminated UTF-16; versions are rows of the version table; exceptions derived
// from VException leave the calls that run work (the caller catches them as VException).
#pragma once

#include "migrator/engine/MigratorTypes.h"

#define MIGRATOR_EXPORT extern "C" __attribute__((visibility("default")))

MIGRATOR_EXPORT bool SetupSrc(const char16_t* server, const char16_t* database,
                              const char16_t* user, const char16_t* password, VLogger* log);
MIGRATOR_EXPORT bool SetupDSNlessSrc(const char16_t* driver, const char16_t* server,
                                     const char16_t* database, const char16_t* user,
                                     const char16_t* password, VLogger* log);
MIGRATOR_EXPORT bool SetupRawOdbcSrc(const char16_t* connectionString, VLogger* log);
MIGRATOR_EXPORT bool SetupDst(const char16_t* server, const char16_t* database,
                              const char16_t* user, const char16_t* password);
MIGRATOR_EXPORT bool SetupDSNlessDst(const char16_t* driver, const char16_t* server,
                                     const char16_t* database, const char16_t* user,
                                     const char16_t* password);
MIGRATOR_EXPORT bool SetupRawOdbcDst(const char16_t* connectionString);
MIGRATOR_EXPORT bool Migrate(int target);
MIGRATOR_EXPORT bool UpdateSrc(int target);
MIGRATOR_EXPORT bool CanUpdateSrc(int target);
MIGRATOR_EXPORT int GetSrcVersion();
MIGRATOR_EXPORT bool IsSrcDbReleaseVersion();
MIGRATOR_EXPORT int GetSrcDBMS();
MIGRATOR_EXPORT int GetDstDBMS();
MIGRATOR_EXPORT int GetFirstDatabaseVersion();
MIGRATOR_EXPORT int GetNextDatabaseVersion(int version);
MIGRATOR_EXPORT int GetPrevDatabaseVersion(int version);
MIGRATOR_EXPORT bool GetDatabaseVersionInfo(int version, char16_t* name, int nameLength,
                                            char16_t* label, int labelLength);
// The log file's name, cut to the buffer's length in characters (always zero-terminated).
MIGRATOR_EXPORT void GetLogFileName(char16_t* buffer, int length);
MIGRATOR_EXPORT void ProgressCallback(MigratorProgressCallback callback);
MIGRATOR_EXPORT void ErrorCallback(MigratorErrorCallback callback);
MIGRATOR_EXPORT bool FatalError();
MIGRATOR_EXPORT void CleanUp();
