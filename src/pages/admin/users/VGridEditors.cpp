// Both grids read every value before they write anything, so that a value that does not
// parse leaves the database untouched, and write all flagged rows in one transaction.
#include "pages/admin/users/VGridEditors.h"

#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "business/base/EntryBounds.h"
#include "business/base/VBLClock.h"
#include "business/people/VBLUserGridWriter.h"
#include "data/VSQLDatum.h"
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
    const VSQLDatum timeOffId =
        VBLUserGridWriter::FindTimeOffType(*database, static_cast<uint32_t>(wanted.Value()));
    if (timeOffId.IsNull())
        Refuse(String(u"Time-off type has not been specified."));
    VSQLReference modifier;
    modifier = host.GetUserContext()->GetUserId();

    std::vector<VBLAllowanceEntry> entries;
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
        if (!EntryBounds::InRange(hours.ValueNumeric().Value(), EntryBounds::kMaxAllowanceHours)) {
            host.EchoPostedForm();
            return FailWithFieldError(host, hoursField, String(u"Invalid entry in field."));
        }
        entries.push_back({userId, hours, asOf});
    }
    try {
        VBLUserGridWriter::SetAllowances(*database, timeOffId, entries, modifier, VBLClock::Now());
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
    std::vector<VBLPlannedHours> plans;
    const String grid(u"userutilization");
    for (const int n : DirtyRows(host, grid, u"UtilizationByUserTable.FirstRow")) {
        const String number = Vantrel::DecimalText(n);
        VSQLReference userId;
        userId.FromText(PostedText(host, (grid + u".userid" + number).GetText()).GetText());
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
        VBLPlannedHours plan;
        plan.userId = userId;
        for (int month = 1; month <= 12; ++month)
            plan.monthly[month - 1] = values[month];
        plans.push_back(plan);
    }
    try {
        VBLUserGridWriter::SetPlannedHours(*database, year, plans);
    } catch (const VException& e) {
        host.EchoPostedForm();
        host.SetVariable(String(u"_error"), host.FailureText(e));
        return host.GetCurrentPage();
    }
    return String();
}

} // namespace VGridEditors
