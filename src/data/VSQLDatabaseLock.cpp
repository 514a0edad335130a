/*
 * Pairs Lock with Unlock; the destructor swallows exceptions because none may leave it.
 */
#include "data/VSQLDatabaseLock.h"

#include "data/ISQLDatabase.h"

VSQLDatabaseLock::VSQLDatabaseLock(ISQLDatabase* database) : m_database(database) {
    m_database->Lock();
}

VSQLDatabaseLock::~VSQLDatabaseLock() {
    try {
        m_database->Unlock();
    } catch (...) {
    }
}
