// The preference conversions of the 4.x updates: saved report filter dates and the user-defined
// information fields.
#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/updates/SourceSql.h"
#include "migrator/updates/VDataRepairStep.h"

#include <string>
#include <utility>
#include <vector>

using Vantrel::String;

namespace {

constexpr int kPage = 256;
constexpr const char16_t* kFilterDates = u"%filter.%.%date%";
constexpr const char16_t* kNewDateForm = u"%B %d, %Y";

// The stored value read as a date under the format (null: the DATE type's default) and written
// in the new form; throws when it does not read.
String ConvertedDate(const VSQLDatum& value, const char16_t* format) {
    if (value.IsNull())
        throw VMigratorException(u"The filter date is empty");
    VSQLDate date(SQL_NULLABLE);
    date.FromText(value.Format().GetText(), format);
    return date.Format(kNewDateForm);
}

// A date format preference's value; a null one stops the step.
String FormatValue(const VSQLDatum& value, const char16_t* name) {
    if (value.IsNull())
        throw VMigratorException(String(u"The date format preference ") + name + u" is null");
    return value.Format();
}

} // namespace

int VDataRepairStep::CountFilterDatePreferences(bool systemToo) {
    ISQLDatabase& database = Db();
    const String like = TextLiteral(database, kFilterDates);
    auto count = [&](const char16_t* table) {
        VSQLRowSet rows;
        SelectRows(database, rows,
                   String(u"SELECT COUNT(*) FROM ") + table + u" WHERE UPPER(Name) LIKE UPPER(" +
                       like + u")",
                   {TYPE_INT});
        return rows.GetRowCount() ? rows.GetRow(0).GetFieldAt(0).ValueInt() : 0;
    };
    return count(u"UserPreferences") + (systemToo ? count(u"SystemPreferences") : 0);
}

void VDataRepairStep::ConvertFilterDatePreferences() {
    ConvertUserFilterDateRows(true);
    ConvertSystemFilterDateRows();
}

void VDataRepairStep::ConvertUserFilterDates() {
    ConvertUserFilterDateRows(false);
}

void VDataRepairStep::ConvertUserFilterDateRows(bool deleteFailures) {
    ISQLDatabase& database = Db();
    String systemFormat = u"%b %#d, %Y";
    {
        VSQLRowSet rows;
        SelectRows(database, rows,
                   u"SELECT PreferenceValue FROM SystemPreferences WHERE UPPER(Name) = "
                   u"'USERPREFS.DATEFORMAT'",
                   {TYPE_TEXT | SQL_NULLABLE}, 0, 1);
        if (rows.GetRowCount() > 0)
            systemFormat = FormatValue(rows.GetRow(0).GetFieldAt(0), u"UserPrefs.DateFormat");
    }
    const String like = TextLiteral(database, kFilterDates);
    std::vector<std::pair<VSQLDatum, String>> failed;
    bool haveUser = false;
    VSQLDatum user;
    String userFormat;
    // Failed rows stay until the end and keep matching, so the pages do not shift.
    for (int first = 0;; first += kPage) {
        VSQLRowSet rows;
        SelectRows(database, rows,
                   String(u"SELECT UserId, Name, PreferenceValue FROM UserPreferences WHERE "
                          u"UPPER(Name) LIKE UPPER(") +
                       like + u") ORDER BY UserId, Name",
                   {TYPE_REFERENCE, TYPE_TEXT, TYPE_TEXT | SQL_NULLABLE}, first, kPage);
        if (rows.GetRowCount() == 0)
            break;
        for (int r = 0; r < rows.GetRowCount(); ++r) {
            const Row& row = rows.GetRow(r);
            const VSQLDatum& rowUser = row.GetFieldAt(0);
            if (!haveUser || rowUser.Value() != user.Value()) {
                VSQLRowSet own;
                SelectRows(database, own,
                           String(u"SELECT PreferenceValue FROM UserPreferences WHERE UserId = ") +
                               Literal(database, rowUser) + u" AND UPPER(Name) = 'DATEFORMAT'",
                           {TYPE_TEXT | SQL_NULLABLE}, 0, 1);
                userFormat = own.GetRowCount() > 0
                                 ? FormatValue(own.GetRow(0).GetFieldAt(0), u"DateFormat")
                                 : systemFormat;
                user = rowUser;
                haveUser = true;
            }
            const String name = row.GetFieldAt(1).Format();
            try {
                const String value = ConvertedDate(row.GetFieldAt(2), userFormat.GetText());
                ExecuteStatement(database,
                                 String(u"UPDATE UserPreferences SET PreferenceValue = ") +
                                     TextLiteral(database, value) + u" WHERE UserId = " +
                                     Literal(database, rowUser) + u" AND Name = " +
                                     TextLiteral(database, name));
            } catch (const VException&) {
                if (deleteFailures) {
                    if (m_log)
                        m_log->Printf("The filter date \"%s\" of user %u (%s) is no date under "
                                      "\"%s\"; it is removed",
                                      row.GetFieldAt(2).Format(), rowUser.Value(), name,
                                      userFormat);
                    failed.emplace_back(rowUser, name);
                }
            }
            StepRecord();
        }
    }
    for (const auto& [failedUser, name] : failed)
        ExecuteStatement(database, String(u"DELETE FROM UserPreferences WHERE UserId = ") +
                                       Literal(database, failedUser) + u" AND Name = " +
                                       TextLiteral(database, name));
}

void VDataRepairStep::ConvertSystemFilterDateRows() {
    ISQLDatabase& database = Db();
    const String like = TextLiteral(database, kFilterDates);
    std::vector<String> failed;
    for (int first = 0;; first += kPage) {
        VSQLRowSet rows;
        SelectRows(
            database, rows,
            String(u"SELECT Name, PreferenceValue FROM SystemPreferences WHERE UPPER(Name) LIKE "
                   u"UPPER(") +
                like + u") ORDER BY Name",
            {TYPE_TEXT, TYPE_TEXT | SQL_NULLABLE}, first, kPage);
        if (rows.GetRowCount() == 0)
            break;
        for (int r = 0; r < rows.GetRowCount(); ++r) {
            const Row& row = rows.GetRow(r);
            const String name = row.GetFieldAt(0).Format();
            try {
                const String value = ConvertedDate(row.GetFieldAt(1), nullptr);
                ExecuteStatement(database,
                                 String(u"UPDATE SystemPreferences SET PreferenceValue = ") +
                                     TextLiteral(database, value) + u" WHERE Name = " +
                                     TextLiteral(database, name));
            } catch (const VException&) {
                if (m_log)
                    m_log->Printf("The filter date \"%s\" of %s is no date; it is removed",
                                  row.GetFieldAt(1).Format(), name);
                failed.push_back(name);
            }
            StepRecord();
        }
    }
    for (const String& name : failed)
        ExecuteStatement(database, String(u"DELETE FROM SystemPreferences WHERE Name = ") +
                                       TextLiteral(database, name));
}

void VDataRepairStep::ConvertInfoFieldPreferences() {
    ISQLDatabase& database = Db();
    static const char16_t* const kKinds[] = {u"Client",     u"Department",   u"Task",
                                             u"User",       u"EmployeeType", u"ExpenseEntry",
                                             u"ExpenseType"};
    std::vector<String> fields;
    for (const char16_t* kind : kKinds) {
        const String prefix(kind);
        VSQLRowSet rows;
        SelectRows(
            database, rows,
            String(u"SELECT Name, PreferenceValue FROM SystemPreferences WHERE UPPER(Name) LIKE "
                   u"UPPER(") +
                TextLiteral(database, prefix + u".Info%") + u")",
            {TYPE_TEXT, TYPE_TEXT | SQL_NULLABLE});
        for (int r = 0; r < rows.GetRowCount(); ++r) {
            const Row& row = rows.GetRow(r);
            const String name = row.GetFieldAt(0).Format();
            // A null text is as blank as an empty one.
            const String value =
                row.GetFieldAt(1).IsNull() ? String() : row.GetFieldAt(1).Format().Trim();
            if (!value.IsEmpty()) {
                fields.push_back(name);
                continue;
            }
            const std::u16string text(name.GetText(), name.GetLength());
            const size_t at = text.find(u".Info");
            long number = 0;
            for (size_t i = at == std::u16string::npos ? text.size() : at + 5;
                 i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
                number = number * 10 + (text[i] - u'0');
            ExecuteStatement(database, String(u"DELETE FROM SystemPreferences WHERE Name = ") +
                                           TextLiteral(database, name));
            ExecuteStatement(
                database,
                String(u"DELETE FROM SystemPreferences WHERE Name = ") +
                    TextLiteral(database, prefix + u".EnableInfo" +
                                              Vantrel::AnsiToWide(std::to_string(number).c_str())));
        }
    }
    for (const String& name : fields) {
        ExecuteStatement(database,
                         String(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES (") +
                             TextLiteral(database, name + u".type") + u", " +
                             TextLiteral(database, u"Text") + u")");
        ExecuteStatement(database,
                         String(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES (") +
                             TextLiteral(database, name + u".required") + u", " +
                             TextLiteral(database, u"0") + u")");
    }
}
