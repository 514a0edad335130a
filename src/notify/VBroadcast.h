// Broadcast mail: one message text queued as one OutgoingEmail row per recipient, where the
// recipients are the people a supervisor supervises today, the active users of a unit (and its
// sub-units) or of the whole company, or the addresses in the rows of a data table.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

#include <optional>

class ISQLDatabase;
class VFormatProvider;

namespace VBroadcast {

// What every recipient receives. A message without either body is still queued (as an empty
// multipart message) by the group and unit broadcasts.
struct Message {
    Vantrel::String from;    // address-list text; its first address is the sender
    Vantrel::String replyTo; // empty: none
    Vantrel::String subject;
    std::optional<Vantrel::String> plainBody;
    std::optional<Vantrel::String> htmlBody;
};

// The users whose supervisor today is the user `groupKey`, when the group type is "supervisor"
// (letter case ignored); any other type queues nothing. Switches are not consulted: the
// supervisor speaks to his own people. Adds one to count per message queued.
void BroadcastToGroup(ISQLDatabase& database, const VSQLDatum& groupKey,
                      const Vantrel::String& groupType, int& count, const Message& message);

// The active users with an address who belong to the unit (a null unit: those without a unit),
// with its sub-units at every depth when asked; with no unit, every active user with an
// address. Users who switched broadcasts off, or whose EndDate has passed, are skipped. A user
// in several of the units gets one message per membership.
void BroadcastToUnit(ISQLDatabase& database, const std::optional<VSQLDatum>& unitId,
                     bool includeSubunits, int& count, const Message& message);

// The rows of the table (the users, the active users by unit, or the timesheet periods
// reported missing or unapproved) that match the condition, a text of the
// WHERE-clause language naming only the table's own fields; each row with a non-empty address
// in addressField gets the body as a plain-text message (nothing is queued without a body).
// count is set to the number of rows with an address. A field the table lacks fails with the
// data layer's error; another table with VTsHardException 555.
void RemindFromDataObject(ISQLDatabase& database, const VFormatProvider& formats,
                          const Vantrel::String& table, const Vantrel::String& condition,
                          const Vantrel::String& addressField, int& count, const Message& message);

} // namespace VBroadcast
