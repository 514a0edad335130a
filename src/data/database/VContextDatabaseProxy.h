// A database proxy bound to its company database's system context: business objects that were
// given only an ISQLDatabase reach the context through GetContext. The application's system
// context makes one per thread index, in place of the plain proxies.
#pragma once

#include "data/IDatabaseContext.h"
#include "data/database/VSQLDatabaseProxy.h"

class VContextDatabaseProxy : public VSQLDatabaseProxy, public virtual IDatabaseContext {
public:
    // A proxy on the context's database with the other four values unchanged; the context
    // (not owned) outlives its proxies.
    VContextDatabaseProxy(ISystemContext* context, VMutex* readerMutexes, VMutex* databaseLock,
                          int index, int proxyCount);
    ~VContextDatabaseProxy() override;

    // This object's context interface.
    IDatabaseContext* GetContext() override;

    // --- IDatabaseContext; the ids are the context's for this proxy's index ---
    ISystemContext* GetSystemContext() override { return m_context; }
    void RepairCompact() override;
    Vantrel::String& GetSystemPreference(Vantrel::String& value, const char16_t* name) override;
    int TableIndex(const VSQLTable* table) override;
    VSQLDatum GetRootUserId() override;
    VSQLTable* GetTable(const char16_t* name) override;
    VSQLTable* GetTable(int index) override;
    VSQLDatum GetClientRootId() override;
    void SetSystemPreference(const char16_t* name, const char16_t* value) override;
    VSQLDatum GetDefaultLanguageId() override;
    VLanguageRegistry* GetLanguageRegistry() override;

private:
    ISystemContext* m_context;
};
