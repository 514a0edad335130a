// Direct writers of single rows of a user's tables, for the user pages that change a password,
// supervisor periods, e-mail addresses and the dashboard layout without loading a whole
// VBLUser. The pages check their input and show their own messages; the writers only read
// and write rows, inside whatever transaction the caller runs.
//
// Dates arrive as texts in the user's date format; an empty start is the open start of a
// period (the minimum date) and an empty end its open end (the maximum date).
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

#include <vector>

class ISQLDatabase;
class VFormatProvider;

class VBLUserPasswordWriter {
public:
    // The user's Id as the page posted it.
    VBLUserPasswordWriter(ISQLDatabase* database, const Vantrel::String& userId)
        : m_database(database), m_userId(userId) {}

    // Stores the password in the current form (VBLPassword.h) in the user's Login row; nothing
    // for an empty user Id; Vantrel::Exception ERROR_NEVERHERE unless there is exactly one row.
    void SetPassword(const Vantrel::String& password);

private:
    ISQLDatabase* m_database;
    Vantrel::String m_userId;
};

// The UserInfo fields that the sign-in and password pages show or check.
struct VBLUserContact {
    Vantrel::String firstName;
    Vantrel::String lastName;
    Vantrel::String email;
    Vantrel::String externalEmail;
    bool disabled = false;
};

// One period of a user's supervisor, from its first to its last day.
struct VBLSupervisorPeriod {
    VSQLDatum supervisorId;
    VSQLDatum start;
    VSQLDatum end;
};

class VBLUserRecordWriter {
public:
    explicit VBLUserRecordWriter(ISQLDatabase* database) : m_database(database) {}

    // The Id names a user (a UserInfo row): supervisor and substitute rows name only users.
    bool IsUser(const VSQLDatum& userId);
    // Some user has both names (compared as the database compares).
    bool HasUserNamed(const Vantrel::String& firstName, const Vantrel::String& lastName);
    // The UserInfo rows of the Id (none or one); the first is read into contact.
    int ReadContact(const VSQLDatum& userId, VBLUserContact& contact);

    // A supervisor period of the user shares at least one day with [start, end].
    bool HasOverlappingSupervisor(const VSQLDatum& userId, const Vantrel::String& start,
                                  const Vantrel::String& end, const VFormatProvider& provider);
    void AddSupervisor(const VSQLDatum& userId, const VSQLDatum& supervisorId,
                       const Vantrel::String& start, const Vantrel::String& end,
                       const VFormatProvider& provider);
    // Deletes the user's supervisor periods that start on the date.
    void DeleteSupervisor(const VSQLDatum& userId, const Vantrel::String& start,
                          const VFormatProvider& provider);
    // The supervisor from the date on (a null supervisorId: none): the user's periods that start
    // on or after it go, and the period running over it ends the day before.
    void SetSupervisorFrom(const VSQLDatum& userId, const VSQLDatum& supervisorId,
                           const VSQLDatum& effective);
    // The supervisor today (a null supervisorId: none): the periods running today give way to one
    // over the first one's days; with none running, the new period runs from today until the day
    // before the next one starts.
    void SetSupervisorToday(const VSQLDatum& userId, const VSQLDatum& supervisorId,
                            const VSQLDatum& today);
    // The user's supervisor periods are the ones given and no others.
    void ReplaceSupervisors(const VSQLDatum& userId,
                            const std::vector<VBLSupervisorPeriod>& periods);
    // Vantrel::Exception ERROR_NEVERHERE unless the user has exactly one UserInfo row.
    void UpdateEmail(const VSQLDatum& userId, const Vantrel::String& email,
                     const Vantrel::String& externalEmail);
    // The texts are parsed as the object's Id and as the column's number.
    void AddDashboardObject(const VSQLDatum& userId, const Vantrel::String& dashboardObjectId,
                            const Vantrel::String& sequence);
    void DeleteDashboardObjects(const VSQLDatum& userId);

private:
    ISQLDatabase* m_database;
};
