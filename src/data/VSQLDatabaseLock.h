// VSQLDatabaseLock holds the database's lock (ISQLDatabase::Lock) for its scope: reads run
// under it, so the thread keeps one pooled connection until the last lock or transaction
// ends.
#pragma once

class ISQLDatabase;

class VSQLDatabaseLock {
public:
    // The database's Lock.
    explicit VSQLDatabaseLock(ISQLDatabase* database);
    VSQLDatabaseLock(const VSQLDatabaseLock&) = delete;
    VSQLDatabaseLock& operator=(const VSQLDatabaseLock&) = delete;
    // The database's Unlock; a failure of it is dropped.
    virtual ~VSQLDatabaseLock();

private:
    ISQLDatabase* m_database;
};
