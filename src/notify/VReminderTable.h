// The reminders of the hourly batch, one per notification template, in the order the batch
// calls them. A reminder is registered under its template's Id; a template without one is
// passed over by the batch.
#pragma once

#include "data/VSQLDatum.h"

#include <functional>
#include <vector>

class IDatabaseContext;
class ISQLDatabase;
class VNotificationService;
class VStringPairSet;

// What the batch hands every reminder. The two variable sets travel through all reminders of
// one run: each sets and resets the macros it uses.
struct VReminderRun {
    IDatabaseContext* context;
    ISQLDatabase& database;
    VNotificationService& service;
    VStringPairSet& text;
    VStringPairSet& html;
    VSQLDatum thisHour; // today at hour:00:00
    int hour;
    VSQLDatum today;
    VSQLDatum now;
    int pageSize;
};

using VReminder = std::function<void(const VReminderRun&)>;

class VReminderTable {
public:
    // The template Ids in the order the batch runs their reminders.
    static const std::vector<int>& BatchOrder();

    // Registers (or, with an empty function, removes) the reminder of the template.
    static void Register(int templateId, VReminder reminder);
    // The reminder of the template; null when none is registered.
    static const VReminder* Find(int templateId);
};
