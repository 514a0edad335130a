// One entry of the task rate of a rate owner: a task, a user's or a unit's timesheet settings,
// an employee type, a unit's task rate (keyed by unit and task) or an expense type. The owner
// row is found by its own key only; an owner without a rate gets a new one, linked to it, when
// its rate is saved. The caller fills a new or found entry's columns (all but its keys) and
// saves:
//
//     VBLTaskRateEntryWriter writer(database);
//     writer.StartNew();                       // or writer.Find(entryId)
//     writer.Column(u"HourlyRate") = amount;
//     if (!writer.FindOwner(u"Task", keys)) ...
//     switch (writer.Save(plan)) ...
//
// A save runs in one transaction (joining the caller's, when there is one) and leaves nothing
// written when it is refused. A new entry ends the one before it: each entry's end date is the
// day before the next one's effective date.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

#include <optional>
#include <string_view>
#include <vector>

class ISQLDatabase;

// The keys that name a rate owner; each owner table reads only the ones of its own key.
struct VBLRateOwnerKeys {
    VSQLReference taskId{SQL_NULLABLE};
    VSQLReference employeeTypeId{SQL_NULLABLE};
    VSQLReference userId{SQL_NULLABLE};
    VSQLReference unitId{SQL_NULLABLE};
    VSQLReference expenseTypeId{SQL_NULLABLE};
};

class VBLTaskRateEntryWriter {
public:
    enum class Outcome {
        Stored,
        // A new entry that differs from the latest one and whose posted date did not read.
        UnreadableEffectiveDate,
        // The rate already has an entry on the new entry's effective date.
        SameDateExists,
    };

    struct Plan {
        // The owner's rate is kept (made when it has none); false for a type that keeps none.
        bool ownerRate = true;
        // The entry is written: the found one back, a new one when it differs from the latest.
        bool entries = true;
        // A new entry's effective date; unset when the posted date did not read.
        std::optional<VSQLDatum> effectiveDate;
    };

    explicit VBLTaskRateEntryWriter(ISQLDatabase* database);

    // A new entry.
    void StartNew();
    // The stored entry with the Id: false unless there is exactly one (or for a null Id).
    bool Find(const VSQLDatum& entryId);
    // Whether the caller fills the entry's column: any but its keys, the Id and the rate it
    // belongs to (compared ignoring case).
    static bool Writes(std::u16string_view column);
    // The held entry's column for the caller to fill (StartNew or a successful Find first);
    // VTsHardException 555 for a key.
    VSQLDatum& Column(std::u16string_view name);

    // The owner row of the table (compared ignoring case) by its key: false when the table is
    // no rate owner the database holds, a key column is null or no row has the key.
    bool FindOwner(const Vantrel::String& table, const VBLRateOwnerKeys& keys);

    // Writes the owner's rate and the entry, all in one transaction (FindOwner first).
    Outcome Save(const Plan& plan);

private:
    // Sets each entry's end date to the day before the next entry's effective date.
    void EndEachEntryBeforeTheNext(const VSQLDatum& rateId);

    ISQLDatabase* m_database;
    VSQLRowSet m_entries;
    VSQLRowSet m_owners;
    // The found entry's form columns as stored, so that a form saved unchanged writes nothing.
    std::vector<VSQLDatum> m_stored;
    bool m_new = false;
    bool m_found = false;
};
