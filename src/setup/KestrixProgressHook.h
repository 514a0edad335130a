// The dashboard data of a freshly loaded database: one pass of the dashboard scheduler, its
// progress handed to the installer's progress callback.
#pragma once

#include "base/StringT.h"
#include "reporting/dashboard/KestrixContext.h"
#include "setup/SQL.h"

// The scheduler's context of an installer run, under the ServerStatus row the run holds while it
// lasts, each object done reported as (no text, index + 1, last + 1). Its clock reads the start
// of today: the objects the load marks as requested are due in the night hours only, and the
// installer wants their figures now.
class VKestrixProgressHook : public KestrixContext {
public:
    VKestrixProgressHook(ISQLDatabase& database, const VSQLDatum& serverStatusId, bool progress,
                         SetupProgressCallback callback);
    void Progress(int index, int last) override;
    sql_datetime GetNow() const override;

private:
    bool m_progress;
    SetupProgressCallback m_callback;
};

// Computes every due dashboard object of the database; 1, or 0 with the message.
int GenerateKestrixData(const Vantrel::String& driver, const Vantrel::String& server,
                        const Vantrel::String& database, const Vantrel::String& user,
                        const Vantrel::String& password, Vantrel::String& errorMessage,
                        bool progress, SetupProgressCallback callback);
