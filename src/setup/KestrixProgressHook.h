// The dashboard data of a freshly loaded database: one pass of the dashboard scheduler, its
// progress handed to the installer's progress callback.
#pragma once

#include "base/StringT.h"
#include "reporting/dashboard/KestrixContext.h"
#include "setup/SQL.h"

// The scheduler's context of an installer run: reference value 0 (no server runs yet), and each
// object done reported as (no text, index + 1, last + 1).
class VKestrixProgressHook : public KestrixContext {
public:
    VKestrixProgressHook(ISQLDatabase& database, bool progress, SetupProgressCallback callback);
    void Progress(int index, int last) override;

private:
    bool m_progress;
    SetupProgressCallback m_callback;
};

// Computes every due dashboard object of the database; 1, or 0 with the message.
int GenerateKestrixData(const Vantrel::String& driver, const Vantrel::String& server,
                        const Vantrel::String& database, const Vantrel::String& user,
                        const Vantrel::String& password, Vantrel::String& errorMessage,
                        bool progress, SetupProgressCallback callback);
