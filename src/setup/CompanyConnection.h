// A company database opened by an installer action through the data layer, with the table
// catalogue attached: one connection, one thread.
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"
#include "data/database/VSQLDatabase.h"
#include "data/database/VSQLDatabaseProxy.h"

class VCompanyConnection {
public:
    // Opens the database the connection string names; throws what opening throws.
    explicit VCompanyConnection(const Vantrel::String& connectionString);
    ISQLDatabase& Database() { return m_proxy; }

private:
    VSQLDatabase m_database;
    VMutex m_readers;
    VMutex m_lock;
    VSQLDatabaseProxy m_proxy;
};
