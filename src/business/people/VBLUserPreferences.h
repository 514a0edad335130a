// A user's named preferences, read from and written to table UserPreferences on every call;
// nothing is cached. The timesheet code, the notification batch and the time-off request code
// read and write preferences through the VBLPreferenceSource interface.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

class ISQLDatabase;

// Where named preferences are read and written.
class VBLPreferenceSource {
public:
    // The value stored under the name; the empty text when there is none.
    virtual Vantrel::String GetPreference(const Vantrel::String& name) = 0;
    // Stores the value under the name, replacing the one stored.
    virtual void SetPreference(const Vantrel::String& name, const Vantrel::String& value) = 0;
    virtual ~VBLPreferenceSource();
};

class VBLUserPreferences : public VBLPreferenceSource {
public:
    VBLUserPreferences(ISQLDatabase* database, const VSQLDatum& userId);

    Vantrel::String GetPreference(const Vantrel::String& name) override;
    // Updates the user's row of that name, or inserts one; opens no transaction of its own.
    void SetPreference(const Vantrel::String& name, const Vantrel::String& value) override;

private:
    ISQLDatabase* m_database;
    VSQLDatum m_userId;
};
