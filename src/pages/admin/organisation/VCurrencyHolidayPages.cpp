#include "pages/admin/organisation/VCurrencyHolidayPages.h"

#include "app/VUserContext.h"
#include "base/VErrorCodes.h"
#include "base/VPageErrors.h"
#include "base/VStringArray.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/money/VBLCurrency.h"
#include "business/organisation/VBLCalendar.h"
#include "business/organisation/VBLHolidayCalendar.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "server/http/VFormData.h"
#include "server/http/VFormFieldGroup.h"

#include <vector>

using Vantrel::String;

namespace VCurrencyHolidayPages {

namespace {

constexpr int InvalidEntry = PageErrorCode::INVALID_ENTRY;
constexpr int UndefinedParameter = PageErrorCode::UNDEFINED_PARAMETER;
constexpr int EmptyRequired = PageErrorCode::EMPTY_REQUIRED_PARAMETER;
constexpr int AlreadyExists = PageErrorCode::ALREADY_EXISTS;
constexpr int Unspecified = PageErrorCode::UNSPECIFIED;

const String digits(u"0123456789");

String Fail(IAdminModuleHost& host, int code, const String& field) {
    if (field.IsEmpty())
        return host.ShowErrorResult(Vantrel::SimpleError(code));
    return host.ShowErrorResult(Vantrel::SimpleFieldError(code, field));
}

bool Is(const VFormField& field, const char16_t* value) {
    return field.GetValue().CompareIgnoringCase(String(value)) == 0;
}

// A field error found while reading the form: the module answers it at once.
struct FieldError {
    int code;
    String field;
};

// Reads the field into the datum when it is posted; a text that does not parse is error 0.
void ReadPosted(const VFormField& field, VSQLDatum& datum, String& lastField) {
    if (!field.IsPresent())
        return;
    lastField = field.GetFullName();
    if (!field.GetDatum(datum))
        throw FieldError{InvalidEntry, lastField};
}

void ApplyRateChanges(const VFormFieldGroup& row, VBLCurrency& currency, String& lastField) {
    VStringArray keys;
    row.ListKeys(keys, String(u"ExchangeRate"), String(u"."), digits);
    if (keys.GetCount() == 0)
        return;
    VBLExchangeRateHistory history = currency.GetExchangeRates();
    for (unsigned int j = 0; j < keys.GetCount(); ++j) {
        const VFormFieldGroup change = row.GetSubGroup(u"ExchangeRate" + *keys.Get(j) + u".");
        const VFormField& function = change.FindField(String(u"function"));
        if (Is(function, u"empty")) {
            history.RemoveAll();
            continue;
        }
        VSQLDateMin date;
        ReadPosted(change.FindField(String(u"EffectiveDate")), date, lastField);
        VSQLNumeric value(SQL_NULLABLE);
        value.SetValue(sql_numeric(1.0));
        ReadPosted(change.FindField(String(u"ExchangeRate")), value, lastField);
        const VBLExchangeRate rate(value);
        if (!Is(function, u"add"))
            history.RemoveHistoricalObject(date);
        if (!Is(function, u"remove"))
            history.AddHistoricalObject(VBLExchangeRateEntry(rate, date));
    }
    currency.SetExchangeRates(history);
}

// Deletes the object of each listed row's posted Id ("<row><key>.Id"): the error page at the
// first Id that is missing, unreadable or refused, else empty.
template <typename Delete>
String DeleteListed(IAdminModuleHost& host, const VFormFieldGroup& group, const VStringArray& keys,
                    const String& rowName, Delete remove) {
    for (unsigned int k = 0; k < keys.GetCount(); ++k) {
        const VFormFieldGroup row = group.GetSubGroup(rowName + *keys.Get(k) + u".");
        const VFormField& field = row.FindField(String(u"Id"));
        const String name = row.GetPrefix() + u"Id";
        VSQLReference id(SQL_NULLABLE);
        if (!field.IsPresent())
            return Fail(host, UndefinedParameter, name);
        if (field.IsBlank() || !field.GetDatum(id))
            return Fail(host, InvalidEntry, name);
        try {
            remove(id);
        } catch (const VBLObjectSoftException&) {
            return Fail(host, Unspecified, name);
        }
    }
    return String();
}

String SaveCurrencies(IAdminModuleHost& host, const VFormFieldGroup& group) {
    if (group.HasEmptyRequiredField())
        return Fail(host, EmptyRequired, group.GetFirstEmptyRequiredField().GetFullName());
    ISQLDatabase* database = host.GetDatabase();
    VStringArray keys;
    group.ListKeys(keys, String(u"Currency"), String(u"."), digits);
    String lastField;
    const String* postedName = nullptr;
    String lastName;
    bool saving = false;
    VSQLReference id(SQL_NULLABLE);
    try {
        for (unsigned int k = 0; k < keys.GetCount(); ++k) {
            const VFormFieldGroup row = group.GetSubGroup(u"Currency" + *keys.Get(k) + u".");
            saving = false;
            id.Null();
            ReadPosted(row.FindField(String(u"Id")), id, lastField);
            VBLCurrency currency = id.IsNull() ? VBLCurrency(database) : VBLCurrency(database, id);
            if (const VFormField& name = row.FindField(String(u"Name")); name.IsPresent()) {
                lastField = name.GetFullName();
                lastName = name.GetValue();
                postedName = &lastName;
                currency.SetName(name.GetValue());
            }
            if (const VFormField& symbol = row.FindField(String(u"Symbol")); symbol.IsPresent()) {
                lastField = symbol.GetFullName();
                currency.SetSymbol(symbol.GetValue());
            }
            if (const VFormField& disabled = row.FindField(String(u"Disabled"));
                disabled.IsPresent()) {
                lastField = disabled.GetFullName();
                uint8_t flag = 0;
                if (!disabled.GetBool(flag))
                    throw FieldError{InvalidEntry, lastField};
                currency.SetDisabled(flag != 0);
            }
            ApplyRateChanges(row, currency, lastField);
            saving = true;
            if (VBLCurrency::NameTaken(database, currency.GetName(), id) ||
                VBLCurrency::SymbolTaken(database, currency.GetSymbol(), id))
                ThrowBLSoft(601, u"VBLCurrency", u"SaveCurrencyInfo", u"Record already exists.");
            currency.Save();
        }
    } catch (const FieldError& error) {
        return Fail(host, error.code, error.field);
    } catch (const VBLObjectSoftException& e) {
        if (e.GetCode() == VBLErrorCode::ALREADY_EXISTS && postedName) {
            // The currency's own row does not count: its name is taken only by another.
            const bool nameTaken = VBLCurrency::NameTaken(database, *postedName, id);
            return Fail(host, AlreadyExists,
                        host.GetModulePrefix() +
                            (nameTaken ? u"Currency.Name" : u"Currency.Symbol"));
        }
        const int code = e.GetCode() == VBLErrorCode::ALREADY_EXISTS     ? AlreadyExists
                         : e.GetCode() == VBLErrorCode::INVALID_ARGUMENT ? InvalidEntry
                                                                         : Unspecified;
        return Fail(host, code, saving ? String() : lastField);
    }
    return String();
}

} // namespace

String UpdateCurrency(IAdminModuleHost& host) {
    const VFormatProvider* formats = host.GetUserContext();
    const VFormFieldGroup group(formats, host.GetForm(), host.GetModulePrefix());
    host.EchoFields(u".");
    const VFormField& function = group.FindField(String(u"function"));
    if (!function.IsPresent())
        return String();
    ISQLDatabase* database = host.GetDatabase();
    if (Is(function, u"setbasecurrency")) {
        const VFormField& field = group.FindField(String(u"CurrencyId"));
        VSQLReference id(SQL_NULLABLE);
        if (!field.IsPresent() || field.IsBlank() || !field.GetDatum(id))
            return Fail(host, InvalidEntry, group.GetPrefix() + u"CurrencyId");
        VBLCurrency(database, id).SetBaseCurrency();
    } else if (Is(function, u"update")) {
        const String page = SaveCurrencies(host, group);
        if (!page.IsEmpty())
            return page;
    } else if (Is(function, u"delete")) {
        VStringArray keys;
        group.ListKeys(keys, String(u"Currency"), String(u"."), digits);
        const String page =
            DeleteListed(host, group, keys, String(u"Currency"),
                         [&](const VSQLDatum& id) { VBLCurrency(database, id).Delete(); });
        if (!page.IsEmpty())
            return page;
    }
    return VAdminModule::SuccessPage(host);
}

String UpdateHoliday(IAdminModuleHost& host) {
    const VFormatProvider* formats = host.GetUserContext();
    const VFormFieldGroup root(formats, host.GetForm());
    const VFormField& function = root.FindField(String(u"function"));
    if (!function.IsPresent())
        return String();
    ISQLDatabase* database = host.GetDatabase();
    VStringArray keys;
    root.ListKeys(keys, String(u"CalendarDetail"), String(u"."), digits);

    if (Is(function, u"update")) {
        VSQLReference calendarId(SQL_NULLABLE);
        if (const String* posted = host.GetFormValue(u"Calendar.Id"); posted && !posted->IsEmpty())
            calendarId.FromText(posted->GetText());
        // Every row is checked before anything is written.
        struct Day {
            VSQLDate date;
            String description;
            String icon;
        };
        std::vector<Day> days;
        for (unsigned int k = 0; k < keys.GetCount(); ++k) {
            const VFormFieldGroup row = root.GetSubGroup(u"CalendarDetail" + *keys.Get(k) + u".");
            Day day;
            String lastField;
            const VFormField& date = row.FindField(String(u"DateInfo"));
            day.description = row.FindField(String(u"Description")).GetValue();
            day.icon = row.FindField(String(u"Icon")).GetValue();
            // An empty row of the form is no date; a holiday without its day is refused
            // rather than stored on today.
            if (date.IsBlank() && day.description.Trim().IsEmpty() && day.icon.Trim().IsEmpty())
                continue;
            try {
                VSQLReference id(SQL_NULLABLE);
                ReadPosted(row.FindField(String(u"Id")), id, lastField);
                if (date.IsBlank())
                    throw FieldError{InvalidEntry, row.GetPrefix() + u"DateInfo"};
                ReadPosted(date, day.date, lastField);
            } catch (const FieldError& error) {
                return Fail(host, error.code, error.field);
            }
            days.push_back(day);
        }
        try {
            RunBusinessAction(database, [&] {
                VBLHolidayCalendar calendar(database, calendarId);
                const String name = VAdminModule::PostedText(host, u"*Calendar.Name");
                if (VBLHolidayCalendar::NameTaken(database, name, calendarId))
                    ThrowBLSoft(601, u"VBLHolidayCalendar", u"SaveHolidayCalendar",
                                u"Record already exists.");
                calendar.SetName(name);
                calendar.SaveHolidayCalendar();
                std::vector<VBLHolidayCalendar::Day> given;
                for (const Day& day : days)
                    given.push_back({day.date, day.description, day.icon});
                calendar.ReplaceCalendarDetails(given);
            });
        } catch (const VBLObjectSoftException& e) {
            if (e.GetCode() == VBLErrorCode::ALREADY_EXISTS)
                return Fail(host, AlreadyExists, String(u"Calendar.Name"));
            return Fail(host,
                        e.GetCode() == VBLErrorCode::INVALID_ARGUMENT ? InvalidEntry : Unspecified,
                        String());
        }
    } else if (Is(function, u"delete")) {
        const String page =
            DeleteListed(host, root, keys, String(u"CalendarDetail"),
                         [&](const VSQLDatum& id) { VBLCalendar(database, id).Delete(); });
        if (!page.IsEmpty())
            return page;
    }
    return VAdminModule::SuccessPage(host);
}

} // namespace VCurrencyHolidayPages
