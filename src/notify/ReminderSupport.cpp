#include "notify/ReminderSupport.h"

#include "base/TextEncoding.h"
#include "base/VStringPairSet.h"
#include "business/base/VBLObject.h"
#include "business/language/VLanguage.h"
#include "business/people/VBLUser.h"
#include "business/people/VBLUserPreferences.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "notify/VNotificationService.h"
#include "notify/VReminderTable.h"

using Vantrel::String;

namespace ReminderSupport {

bool InItsHour(const VReminderRun& run, int templateId, NotificationTemplateSettings& settings) {
    VNotificationService::ReadTemplateSettings(run.database, templateId, settings);
    return settings.hour == run.hour;
}

String HoursOf(const VSQLDatum& value) {
    return value.IsNull() ? String() : value.Format(u"%i%p%2d");
}

double NumberOf(const VSQLDatum& value) {
    if (value.IsNull())
        return 0;
    VSQLDatum real = VSQLDatum::VSQLDatumOfType(TYPE_REAL | SQL_NULLABLE);
    real.Assign(value);
    return real.ValueReal();
}

String Html(const String& text) {
    return Vantrel::EncodeTextW(text, Vantrel::TextKind::Html);
}

String Preference(const VReminderRun& run, const char16_t* name) {
    String value;
    if (IDatabaseContext* context = run.database.GetContext())
        context->GetSystemPreference(value, name);
    return value;
}

void SetLinkMacro(const VReminderRun& run, const String& url, const String& target) {
    // The plain text leads where the HTML link does.
    run.text.SetString(u"$URL", target);
    run.html.SetString(u"$URL", u"<a href=\"" + Html(target) + u"\">" + Html(url) + u"</a>");
}

String LanguageText(const VReminderRun& run, const VSQLDatum& languageId, const char16_t* key) {
    String out(key);
    if (run.context)
        if (VLanguageRegistry* registry = run.context->GetLanguageRegistry())
            registry->GetLanguageText(out, languageId, String(key));
    return out;
}

VSQLDatum LanguageOf(const VReminderRun& run, const VSQLDatum& userId) {
    VSQLFieldList fields;
    fields.AddField(u"LanguageId");
    VSQLRowSet user(&run.database, u"UserInfo", fields);
    if (!userId.IsNull()) {
        user.Select(WhereEqual(u"Id", userId));
        if (user.GetRowCount() > 0 && !user.GetRow(0).GetField(u"LanguageId").IsNull())
            return user.GetRow(0).GetField(u"LanguageId");
    }
    if (run.context)
        if (VLanguageRegistry* registry = run.context->GetLanguageRegistry())
            return registry->GetDefaultLanguageId();
    return VSQLDatum();
}

void StampRecord(const VReminderRun& run, const char16_t* table, const char16_t* field,
                 const VSQLDatum& id) {
    if (id.IsNull())
        return;
    VSQLFieldList only;
    only.AddField(field);
    VSQLRowSet stamp(&run.database, table, only);
    AssignConverted(stamp.AddRow()->GetField(field), run.now);
    run.database.UpdateWhere(stamp.GetRow(0),
                             WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(
                                                   static_cast<uint32_t>(id.Value()))));
}

WeeklyDaysOff::WeeklyDaysOff(const VReminderRun& run)
    : m_run(run),
      m_remindAnyway(Preference(run, u"EnableOverdueNotificationOnWeeklyDaysOff") == u"1") {}

bool WeeklyDaysOff::PassesOver(const VSQLDatum& userId) {
    if (m_remindAnyway)
        return false;
    if (m_known && m_userId == userId)
        return m_dayOff;
    VBLUserPreferences preferences(&m_run.database, userId);
    m_dayOff = IsDayOfWeekHoliday(preferences, m_run.today);
    m_userId = userId;
    m_known = true;
    return m_dayOff;
}

} // namespace ReminderSupport
