// One run of the dashboard scheduler on one company database: the database, this server's
// ServerStatus row there, whether the run must stop, where its log lines go, and the clock it
// reads. Callers derive from it to answer stop requests, log and report progress; tests fix the
// clock through the business clock.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "data/sql_date.h"

class ISQLDatabase;

class KestrixContext {
public:
    KestrixContext(ISQLDatabase& database, const VSQLDatum& serverStatusId);
    virtual ~KestrixContext();

    ISQLDatabase& GetDatabase() const { return m_database; }

    // A copy of this server's ServerStatus id.
    virtual VSQLDatum GetServerStatusId() const;
    // True when the run must end as soon as it can; never here.
    virtual bool IsStopping();
    // Writes one line; nowhere here.
    virtual void Log(const Vantrel::String& line);
    // Reports that the item at index of 0 to last is done; nothing here.
    virtual void Progress(int index, int last);
    // The local date and time the run works with (the business clock).
    virtual sql_datetime GetNow() const;
    // Asked after each object's refresh: true when the thread is to be given back before the
    // next one (the pass goes on at the next call). Never here.
    virtual bool ShouldYield();

private:
    ISQLDatabase& m_database;
    VSQLDatum m_serverStatusId;
};
