#include "data/VSQLTransaction.h"

#include "data/ISQLDatabase.h"

#include <exception>

VSQLTransaction::VSQLTransaction(ISQLDatabase* database)
    : m_database(database), m_uncaught(std::uncaught_exceptions()) {
    m_database->BeginTransaction();
}

VSQLTransaction::~VSQLTransaction() noexcept(false) {
    try {
        m_database->EndTransaction(*this);
    } catch (...) {
        // A second exception while unwinding would end the program.
        if (m_commit && std::uncaught_exceptions() <= m_uncaught)
            throw;
    }
}
