/*
 * Reads, copies, publishes and deletes the settings of a report, which are all preferences sharing
 * the prefix of its code name and a dot. SelectReportSettingRows finds them directly in the
 * preference tables, while changes go mostly through the session. For that reason copying and
 * publishing commit the session's preferences before they select. The selected rows are held in a
 * list of their own, so the loops can change the same tables while they walk it.
 */
#include "reporting/VReportSettings.h"

#include "base/AsciiText.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

// Report number 12 gives "R_12".
String ReportCodeName(const VSQLDatum& reportNumber) {
    return String(u"R_") + Vantrel::FormatString(u"%i", static_cast<int>(reportNumber.Value()));
}

String VReportSettings::Get(const String& setting) const {
    return m_session.GetPreference(Name(setting));
}

int VReportSettings::GetInt(const String& setting) const {
    return ReadReportInteger(Get(setting));
}

void VReportSettings::Set(const String& setting, const String& value) {
    m_session.SetPreference(Name(setting), value);
}

// A null userId selects the rows of all users, so one name may then occur several times. The dot
// in the prefix keeps "R_1" from taking the settings of "R_12".
std::vector<VReportFormField> SelectReportSettingRows(ISQLDatabase& database, const char16_t* table,
                                                      const String& codeName,
                                                      const uint32_t* userId) {
    // LIKE only narrows the rows: "_" and "%" in a code name would match other names, so the
    // prefix is compared again as plain text.
    const String prefix = codeName + u".";
    // As a pattern, "R_1.%" would also accept a name such as "RX1.title", because "_" stands for
    // any one character.
    VSQLQuery condition = WhereLike(String(u"Name"), VSQLChar::VSQLCharFromValue(prefix + u"%"));
    if (userId)
        condition =
            WhereAnd(WhereEqual(String(u"UserId"), VSQLReference::VSQLReferenceFromValue(*userId)),
                     condition);
    VSQLRowSet rows(&database, table);
    rows.Select(condition);
    std::vector<VReportFormField> found;
    const std::u16string_view start(prefix.GetText(), prefix.GetLength());
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const String name = row.GetField(u"Name").ValueString();
        // A null value is returned as empty text, so callers can't tell the two apart.
        const VSQLDatum& value = row.GetField(u"PreferenceValue");
        if (Vantrel::Ascii::StartsWithNoCase(std::u16string_view(name.GetText(), name.GetLength()),
                                             start))
            found.emplace_back(name, value.IsNull() ? String() : value.ValueString());
    }
    return found;
}

namespace {

// The setting of a stored name: what follows its first ".".
bool SettingOf(const String& name, String& setting) {
    // Code names built by ReportCodeName hold no dot, so the first one ends the prefix and later
    // dots belong to the setting: "R_5.Field.taskname" gives "Field.taskname".
    unsigned int dot = 0;
    if (!name.Find(u'.', dot))
        return false;
    setting = name.MidToEnd(dot + 1);
    return true;
}

} // namespace

// Takes the overrides by value because it uses them up: those matching a source setting are erased
// in the first loop, and what is left is written by the second.
void CopyReportSettings(VReportContext& context, uint32_t userId, const VSQLDatum& sourceNumber,
                        const VSQLDatum& targetNumber, bool toSystem, VReportFormFields overrides) {
    const String sourceCode = ReportCodeName(sourceNumber);
    const String targetCode = ReportCodeName(targetNumber);
    ISQLDatabase& database = context.GetDatabase();
    IReportSession& session = context.GetSession();
    // The settings are read from the table below, so values still held by the session must be
    // stored first or the copy would miss them.
    session.CommitPreferences(database);
    for (const auto& [name, stored] :
         SelectReportSettingRows(database, u"UserPreferences", sourceCode, &userId)) {
        String setting;
        if (!SettingOf(name, setting))
            continue;
        String value = stored;
        // The whole list is walked even after a match, so of several overrides for one setting the
        // last wins and none is left to be written again below. With no_of_groupfields stored as 2
        // and overridden by 1, the target gets 1.
        for (auto it = overrides.begin(); it != overrides.end();) {
            if (it->first.Equals(setting)) {
                value = it->second;
                it = overrides.erase(it);
            } else {
                ++it;
            }
        }
        if (toSystem)
            session.SetSystemPreference(database, targetCode + u"." + setting, value);
    }
    for (const auto& [setting, value] : overrides)
        if (toSystem)
            session.SetSystemPreference(database, targetCode + u"." + setting, value);
    session.CommitPreferences(database);
}

// The user's rows are read and handed on before the rows of all users are deleted, since
// afterwards the table no longer has them. A name held by several users comes up once for each in
// the delete loop; the first delete removes it for all of them.
void PublishReportSettings(VReportContext& context, uint32_t userId, const VSQLDatum& number,
                           bool toSystem) {
    const String code = ReportCodeName(number);
    ISQLDatabase& database = context.GetDatabase();
    IReportSession& session = context.GetSession();
    session.CommitPreferences(database);
    for (const auto& [name, value] :
         SelectReportSettingRows(database, u"UserPreferences", code, &userId)) {
        session.SetPreference(name, value);
        if (toSystem)
            session.SetSystemPreference(database, name, value);
    }
    // Every user's working values of the report go, named literally.
    for (const auto& [name, value] :
         SelectReportSettingRows(database, u"UserPreferences", code, nullptr))
        database.DeleteWhere(u"UserPreferences",
                             WhereEqual(String(u"Name"), VSQLChar::VSQLCharFromValue(name)));
}

// A preference that reads as empty counts as not set, so a setting the user has emptied takes the
// saved value again at the next call. Empty saved values are passed over, as they would change
// nothing.
void StartReportSettings(VReportContext& context, const String& codeName) {
    IReportSession& session = context.GetSession();
    for (const auto& [name, value] :
         SelectReportSettingRows(context.GetDatabase(), u"SystemPreferences", codeName, nullptr))
        if (session.GetPreference(name).IsEmpty() && !value.IsEmpty())
            session.SetPreference(name, value);
}

void DeleteReportSettings(VReportContext& context) {
    DeleteReportSettings(context, context.GetReportCodeName());
}

void DeleteReportSettings(VReportContext& context, const String& code) {
    // Without a code name the pattern would be ".%", the settings of no report.
    if (code.IsEmpty())
        return;
    ISQLDatabase& database = context.GetDatabase();
    IReportSession& session = context.GetSession();
    for (const auto& [name, value] :
         SelectReportSettingRows(database, u"SystemPreferences", code, nullptr))
        session.SetSystemPreference(database, name, String());
    // Only the session's own user is cleared here; the working values of other users stay, unlike
    // in PublishReportSettings.
    const uint32_t userId = session.GetUserId();
    for (const auto& [name, value] :
         SelectReportSettingRows(database, u"UserPreferences", code, &userId))
        session.SetPreference(name, String());
}
