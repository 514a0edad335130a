// The company database's context as the data layer reaches it.
//
// ISystemContext is what the application's system context (one per company database) provides
// to the data layer: its database, its system preferences, the ids it keeps and its language
// registry. The application's context class implements it; the context-bound database proxy
// forwards to it.
//
// IDatabaseContext is what business objects reach through ISQLDatabase::GetContext of the
// database they were given: the same services, each answered for the thread's own proxy.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

class ISQLDatabase;
class VLanguageRegistry;
class VSQLDatabase;
class VSQLTable;

class ISystemContext {
public:
    virtual ~ISystemContext() = default;

    // The company database the context holds (proxies are made on it).
    virtual VSQLDatabase* GetSQLDatabase() = 0;
    // The value of the SystemPreferences row of that name, read through the database and kept;
    // empty when there is no such row. Returns value.
    virtual Vantrel::String& GetSystemPreference(Vantrel::String& value, ISQLDatabase& database,
                                                 const char16_t* name) = 0;
    // Writes the SystemPreferences row of that name through the database, inserting it when
    // it does not exist.
    virtual void SetSystemPreference(ISQLDatabase& database, const char16_t* name,
                                     const char16_t* value) = 0;
    // Ids loaded once through the context's own proxy at the thread index, then kept.
    virtual VSQLDatum GetRootUserId(int index) = 0;
    virtual VSQLDatum GetClientRootId(int index) = 0;
    virtual VSQLDatum GetDefaultLanguageId(int index) = 0;
    // The languages of the company database, loaded with the context.
    virtual VLanguageRegistry* GetLanguageRegistry() = 0;
};

class IDatabaseContext {
public:
    // Destroys the whole object that implements it.
    virtual ~IDatabaseContext() = default;

    virtual ISystemContext* GetSystemContext() = 0;
    // Repairs and compacts the database file (only file databases of the Access kind).
    virtual void RepairCompact() = 0;
    // The system preference of that name for this database; returns value.
    virtual Vantrel::String& GetSystemPreference(Vantrel::String& value, const char16_t* name) = 0;
    // The table's catalogue index.
    virtual int TableIndex(const VSQLTable* table) = 0;
    virtual VSQLDatum GetRootUserId() = 0;
    virtual VSQLTable* GetTable(const char16_t* name) = 0;
    virtual VSQLTable* GetTable(int index) = 0;
    virtual VSQLDatum GetClientRootId() = 0;
    virtual void SetSystemPreference(const char16_t* name, const char16_t* value) = 0;
    virtual VSQLDatum GetDefaultLanguageId() = 0;
    virtual VLanguageRegistry* GetLanguageRegistry() = 0;
};
