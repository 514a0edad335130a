/*
 * Gives the default answers of a run that goes to its end undisturbed: unless a derived class
 * overrides them, nothing stops or splits a refresh.
 */
#include "reporting/dashboard/KestrixContext.h"

#include "business/base/VBLClock.h"

// Keeps a reference to the database, which must outlive the context.
KestrixContext::KestrixContext(ISQLDatabase& database, const VSQLDatum& serverStatusId)
    : m_database(database), m_serverStatusId(serverStatusId) {}

KestrixContext::~KestrixContext() = default;

VSQLDatum KestrixContext::GetServerStatusId() const {
    return m_serverStatusId;
}

bool KestrixContext::IsStopping() {
    return false;
}

void KestrixContext::Log(const Vantrel::String&) {}

void KestrixContext::Progress(int, int) {}

sql_datetime KestrixContext::GetNow() const {
    return VBLClock::Now();
}

bool KestrixContext::ShouldYield() {
    return false;
}
