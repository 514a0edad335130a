// What the reminders of the hourly batch share: the company's settings, the link macro, the
// titles in a recipient's language, the weekly days off of a recipient and the stamp that
// marks a record as reminded.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

struct NotificationTemplateSettings;
struct VReminderRun;

namespace ReminderSupport {

// Reads the template's settings; true when the batch runs in the template's hour.
bool InItsHour(const VReminderRun& run, int templateId, NotificationTemplateSettings& settings);

// Hours as the reminders show them ("%i%p%2d"); null gives the empty text.
Vantrel::String HoursOf(const VSQLDatum& value);

// A number field read as a decimal number; null counts as 0.
double NumberOf(const VSQLDatum& value);

// The text HTML-escaped.
Vantrel::String Html(const Vantrel::String& text);

// The system preference; empty when it is not set.
Vantrel::String Preference(const VReminderRun& run, const char16_t* name);

// "$URL": the target in the text set; in the HTML set a link to the target with the company's
// address as its text.
void SetLinkMacro(const VReminderRun& run, const Vantrel::String& url,
                  const Vantrel::String& target);

// The language text of the key in the language; the key itself without one.
Vantrel::String LanguageText(const VReminderRun& run, const VSQLDatum& languageId,
                             const char16_t* key);
// The language of the user; the default language without one.
VSQLDatum LanguageOf(const VReminderRun& run, const VSQLDatum& userId);

// Writes now into the field of the record of the table with the Id; nothing without one.
void StampRecord(const VReminderRun& run, const char16_t* table, const char16_t* field,
                 const VSQLDatum& id);

// Whether today is one of a recipient's weekly days off, unless the company reminds on them
// too ("EnableOverdueNotificationOnWeeklyDaysOff" = "1"). Rows arrive grouped by recipient,
// so the last answer is kept.
class WeeklyDaysOff {
public:
    explicit WeeklyDaysOff(const VReminderRun& run);

    bool PassesOver(const VSQLDatum& userId);

private:
    const VReminderRun& m_run;
    bool m_remindAnyway;
    bool m_known = false;
    bool m_dayOff = false;
    VSQLDatum m_userId;
};

} // namespace ReminderSupport
