#include "data/VSQLTransaction.h"

#include "data/ISQLDatabase.h"

#include <exception>

VSQLTransaction::VSQLTransaction(ISQLDatabase* database)
    : m_database(database), m_uncaught(std::uncaught_exceptions()) {
    m_database->BeginTransaction();
}

void VSQLTransaction::End() {
    if (m_ended)
        return;
    // Ended whatever becomes of it: a failed end is not tried again.
    m_ended = true;
    m_database->EndTransaction(*this);
}

VSQLTransaction::~VSQLTransaction() noexcept(false) {
    if (m_ended)
        return;
    try {
        m_database->EndTransaction(*this);
    } catch (...) {
        // A second exception while unwinding would end the program.
        if (m_commit && std::uncaught_exceptions() <= m_uncaught)
            throw;
    }
}
