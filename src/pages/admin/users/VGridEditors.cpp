// Both grids read every value before they write anything, so that a value that does not
// parse leaves the database untouched, and write all flagged rows in one transaction.
#include "pages/admin/users/VGridEditors.h"

#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "business/base/VBLClock.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "pages/host/VAdminModule.h"

#include <string>
#include <vector>

using Vantrel::String;
using namespace VAdminModule;

namespace VGridEditors {

namespace {

// A decimal integer; 0 for a text that is not one.
int ToInt(const String& text) {
    try {
        VSQLInt value;
        value.FromText(text.GetText(), nullptr, 1);
        return value.IsNull() ? 0 : static_cast<int32_t>(value.Value());
    } catch (const VSoftException&) {
        return 0;
    }
}

// The dirty flags of the grid from the page's first row on: the row numbers to save. The walk
// ends at the first number whose flag was not posted.
std::vector<int> DirtyRows(IAdminModuleHost& host, const String& grid, const char16_t* firstRow) {
    VUserContext* session = host.GetUserContext();
    int first = session ? ToInt(session->GetPreference(String(firstRow))) : 0;
    if (first == 0)
        first = 1;
    std::vector<int> rows;
    for (int n = first;; ++n) {
        const String* flag =
            host.GetFormValue((grid + u".dirtyrow" + Vantrel::DecimalText(n)).GetText());
        if (!flag)
            break;
        if (flag->Trim().IsEmpty())
            continue;
        VSQLBit dirty;
        try {
            dirty.FromText(flag->GetText());
        } catch (const VSoftException&) {
            continue;
        }
        if (!dirty.IsNull() && dirty.Value() != 0)
            rows.push_back(n);
    }
    return rows;
}

const VFormatProvider& Formats(IAdminModuleHost& host) {
    static const VFormatProvider defaults;
    VUserContext* session = host.GetUserContext();
    return session ? static_cast<const VFormatProvider&>(*session) : defaults;
}

String TrimmedErrorPage(IAdminModuleHost& host) {
    const String page = PostedText(host, u"errorpage").Trim();
    return page;
}

} // namespace

String UpdateUsersVacation(IAdminModuleHost& host) {
    ISQLDatabase* database = host.GetDatabase();
    VSQLInt wanted;
    wanted = static_cast<int32_t>(ToInt(PostedText(host, u"timeoffTypeId")));
    VSQLRowSet types(database, u"Timeoff");
    types.Select(WhereEqual(u"Id", VSQLReference::VSQLReferenceFromValue(
                                       static_cast<uint32_t>(wanted.Value()))),
                 nullptr, 0, 1);
    if (types.GetRowCount() == 0)
        Refuse(String(u"Time-off type has not been specified."));
    const VSQLDatum timeOffId = types.GetRow(0).GetField(u"Id");
    VSQLDateTime now;
    now.SetValue(VBLClock::Now());
    VSQLReference modifier;
    modifier = host.GetUserContext()->GetUserId();

    VSQLRowSet allowances(database, u"UserTimeoff");
    VSQLRowSet history(database, u"UserTimeOffHistory");
    const String grid(u"usersvacation");
    for (const int n : DirtyRows(host, grid, u"VacationByUserTable.FirstRow")) {
        const String number = Vantrel::DecimalText(n);
        VSQLReference userId;
        userId.FromText(PostedText(host, (grid + u".userid" + number).GetText()).GetText());
        const String hoursField = grid + u".hoursallowed" + number;
        const String asOfField = grid + u".asof" + number;
        const String hoursText = PostedText(host, hoursField.GetText()).Trim();
        const String asOfText = PostedText(host, asOfField.GetText()).Trim();
        // Hours and date in the user's formats, as the grid shows them.
        VSQLNumeric hours;
        hours = 0.0;
        VSQLDateMin asOf;
        const String* parsing = &hoursField;
        try {
            if (!hoursText.IsEmpty())
                hours.FromTextWithProvider(hoursText.GetText(), Formats(host), 1);
            parsing = &asOfField;
            if (!asOfText.IsEmpty())
                asOf.FromTextWithProvider(asOfText.GetText(), Formats(host));
        } catch (const VSoftException&) {
            host.EchoPostedForm();
            return FailWithFieldError(host, *parsing, String(u"Invalid entry in field."));
        }
        Row& row = *allowances.AddRow();
        row.GetField(u"UserId") = userId;
        row.GetField(u"TimeoffId") = timeOffId;
        row.GetField(u"TotalHoursAllowed") = hours;
        row.GetField(u"ResetDate") = asOf;
        VSQLRowSet stored(database, u"UserTimeoff");
        stored.Select(WhereAnd(WhereEqual(u"UserId", userId), WhereEqual(u"TimeoffId", timeOffId)),
                      nullptr, 0, 1);
        if (stored.GetRowCount() == 1)
            for (const char16_t* column :
                 {u"AccrueFrequencyType", u"AccrueExecuteDate", u"AccrueHours",
                  u"ResetFrequencyType", u"ResetExecuteDate", u"ResetHours"})
                row.GetField(column) = stored.GetRow(0).GetField(column);
        Row& change = *history.AddRow();
        change.GetField(u"UserId") = userId;
        change.GetField(u"TimeoffId") = timeOffId;
        change.GetField(u"ResetDate") = asOf;
        change.GetField(u"TotalHoursAllowed") = hours;
        change.GetField(u"ModifiedDate") = now;
        change.GetField(u"ModifierId") = modifier;
        change.GetField(u"Action") = 2;
    }
    try {
        VSQLTransaction transaction(database);
        if (allowances.GetRowCount() > 0) {
            allowances.Update();
            history.Insert();
        }
        transaction.Commit();
    } catch (const VException& e) {
        host.EchoPostedForm();
        host.SetVariable(String(u"_error"), host.FailureText(e));
        const String page = TrimmedErrorPage(host);
        return page.IsEmpty() ? host.GetCurrentPage() : page;
    }
    return TrimmedErrorPage(host);
}

String UpdateUserUtilization(IAdminModuleHost& host) {
    const String* yearText = host.GetFormValue(u"year");
    if (!yearText)
        Refuse(String(u"Year has not been specified."));
    const int year = ToInt(*yearText);
    static const char16_t* const months[] = {u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
                                             u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};
    ISQLDatabase* database = host.GetDatabase();
    VSQLRowSet planned(database, u"UserMonthlyUtilization");
    std::vector<VSQLReference> users;
    const String grid(u"userutilization");
    for (const int n : DirtyRows(host, grid, u"UtilizationByUserTable.FirstRow")) {
        const String number = Vantrel::DecimalText(n);
        VSQLReference userId;
        userId.FromText(PostedText(host, (grid + u".userid" + number).GetText()).GetText());
        users.push_back(userId);
        std::vector<const char16_t*> columns{u"yeartotal"};
        columns.insert(columns.end(), std::begin(months), std::end(months));
        int values[13] = {};
        for (size_t i = 0; i < columns.size(); ++i) {
            const String field = grid + u"." + String(columns[i]) + number;
            String text = PostedText(host, field.GetText()).Trim();
            if (text.IsEmpty())
                text = u"0";
            // Digits grouped with commas read as one number.
            std::u16string digits;
            for (const char16_t c : text.GetView())
                if (c != u',')
                    digits.push_back(c);
            try {
                VSQLInt value;
                value.FromText(digits.c_str(), nullptr, 1);
                values[i] = value.IsNull() ? 0 : static_cast<int32_t>(value.Value());
            } catch (const VSoftException&) {
                host.EchoPostedForm();
                host.SetVariable(String(u"_error"), String(u"Invalid entry in field."));
                host.SetVariable(String(u"_errorfield"), field);
                return host.GetCurrentPage();
            }
        }
        for (int month = 1; month <= 12; ++month) {
            Row& row = *planned.AddRow();
            row.GetField(u"UserId") = userId;
            row.GetField(u"UtilizationDate").SetValue(sql_date(year, month, 1));
            row.GetField(u"MonthlyHours") = values[month];
        }
    }
    try {
        VSQLTransaction transaction(database);
        VSQLRowSet old(database, u"UserMonthlyUtilization");
        VSQLDate first, last;
        first.SetValue(sql_date(year, 1, 1));
        last.SetValue(sql_date(year, 12, 31));
        for (const VSQLReference& user : users)
            old.DeleteWhere(WhereAnd(WhereEqual(u"UserId", user),
                                     WhereAnd(WhereGreaterEqual(u"UtilizationDate", first),
                                              WhereLessEqual(u"UtilizationDate", last))));
        if (planned.GetRowCount() > 0)
            planned.Insert();
        transaction.Commit();
    } catch (const VException& e) {
        host.EchoPostedForm();
        host.SetVariable(String(u"_error"), host.FailureText(e));
        return host.GetCurrentPage();
    }
    return String();
}

} // namespace VGridEditors
