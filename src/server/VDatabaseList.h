// The registry of open databases: the company databases opened through the company list
// database (its table "Company" says which companies exist, how to reach each and whether it
// is disabled), and the default database that serves when there is no list or the key is not
// in it. A company's database is opened on its first lookup and stays open; the registry owns
// its entries.
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"
#include "base/VPointerArray.h"
#include "server/VKeyedObject.h"

class ISQLDatabase;
class VDatabaseEntry;
class VServer;
class VStringArray;

class VDatabaseList {
public:
    explicit VDatabaseList(VServer* server);
    VDatabaseList(const VDatabaseList&) = delete;
    VDatabaseList& operator=(const VDatabaseList&) = delete;
    // Destroys every entry.
    ~VDatabaseList();

    // Takes the entry over.
    void AddDatabase(VDatabaseEntry* entry);
    // Makes the entry the default and adds it.
    void SetDefaultDatabase(VDatabaseEntry* entry);
    VDatabaseEntry* GetDefaultDatabase();
    // Appends every entry in the order they were added (not owned by the array).
    void GetOpenDatabases(VPointerArray& entries);
    // The entry of the company key (looked up in lower case) through the list database's
    // proxy of the calling thread: the default entry when the list has no such company; the
    // company's entry (opened on first use, created set to 1) with its disabled flag taken
    // from the list; null when its database cannot be opened or is refused by Load.
    VDatabaseEntry* GetCompanyDatabase(ISQLDatabase* listProxy, const Vantrel::String& companyKey,
                                       int& created);
    // Appends the keys of the companies that are not disabled, in the list's order.
    void ListEnabledCompanyKeys(ISQLDatabase* listProxy, VStringArray& keys);

private:
    class EntryArray : public VPointerArray {
    public:
        EntryArray() : VPointerArray(16, 16) {}
        ~EntryArray() override { RemoveAll(); }
        void DestroyElement(void*) override {} // the tree owns the entries
    };

    VServer* m_server;
    VKeyedObjectTree m_tree;
    EntryArray m_order;
    VMutex m_listMutex;
    VMutex m_registryMutex;
    VDatabaseEntry* m_default = nullptr;
};
