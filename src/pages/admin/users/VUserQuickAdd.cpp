#include "pages/admin/users/VUserQuickAdd.h"

#include "app/VSystemContext.h"
#include "base/VTsException.h"
#include "business/base/EntryBounds.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/people/VBLLoginStore.h"
#include "business/people/VBLUser.h"
#include "business/people/VBLUserRecordWriter.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLException.h"
#include "pages/admin/users/VUserRatePeriods.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/host/VFormValidation.h"
#include "pages/host/VUserStatusModuleContext.h"
#include "pages/signin/VPasswordModules.h"
#include "server/http/VFormData.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

using Vantrel::String;

namespace VUserQuickAdd {

namespace {

constexpr int rowCount = 10;

// Every column of a row, in the order the used-row test reads them.
constexpr std::array<const char16_t*, 21> columns{u"User.FirstName",
                                                  u"User.LastName",
                                                  u"User.LoginName",
                                                  u"User.Password",
                                                  u"User.Email",
                                                  u"User.EmployeeId",
                                                  u"User.Athentication",
                                                  u"User.Supervisor",
                                                  u"User.StartDate",
                                                  u"User.EndDate",
                                                  u"User.HoursPerDay",
                                                  u"User.HourlyCostValue",
                                                  u"User.HourlyCostCurrency",
                                                  u"User.HourlyPayrollValue",
                                                  u"User.HourlyPayrollCurrency",
                                                  u"User.BaseOnUser",
                                                  u"*User.Info1_",
                                                  u"*User.Info2_",
                                                  u"*User.Info3_",
                                                  u"*User.Info4_",
                                                  u"*User.Info5_"};

// The columns the administrator may hide on the form: a switch posted non-empty hides one.
struct Columns {
    explicit Columns(const VUserStatusModuleContext& context) {
        auto used = [&](const char16_t* notUsed) {
            return context.GetFormText(String(notUsed)).IsEmpty();
        };
        supervisor = used(u"SupervisorNotUsed");
        startDate = used(u"StartDateNotUsed");
        endDate = used(u"EndDateNotUsed");
        employeeId = used(u"EmployeeIdNotUsed");
        hoursPerDay = used(u"HoursPerDayNotUsed");
        hourlyCost = used(u"HourlyCostNotUsed");
        hourlyPayroll = used(u"HourlyPayrollNotUsed");
    }
    bool supervisor, startDate, endDate, employeeId, hoursPerDay, hourlyCost, hourlyPayroll;
};

// One row's fields: the column name followed by the row number.
class RowFields {
public:
    RowFields(const VUserStatusModuleContext& context, int row)
        : m_context(context), m_suffix(row, 10) {}
    String Name(const char16_t* column) const { return String(column) + m_suffix; }
    String Text(const char16_t* column) const { return m_context.GetFormText(Name(column)); }

private:
    const VUserStatusModuleContext& m_context;
    String m_suffix;
};

bool HasEdgeSpace(const String& text) {
    return text != text.Trim();
}

bool ParsesAs(VSQLDatum&& datum, const String& text) {
    try {
        datum.FromText(text.GetText());
        return true;
    } catch (const VException&) {
        return false;
    }
}

bool ParsesAsDate(const String& text, const VFormatProvider& formats) {
    VSQLDate date;
    return VFormValidation::ReadDate(text, formats, date);
}

// Step B: the checks of one used row; the error page after the first failure, else none.
std::optional<String> CheckRow(IAdminModuleHost& host, VUserStatusModuleContext& context,
                               const Columns& used, int row) {
    ISQLDatabase* database = host.GetDatabase();
    const RowFields fields(context, row);
    auto fail = [&](const char16_t* column, const char16_t* message) {
        return std::optional<String>(
            VAdminModule::FailWithFieldError(host, fields.Name(column), String(message)));
    };

    const String lastName = fields.Text(u"User.LastName");
    const String firstName = fields.Text(u"User.FirstName");
    if (lastName.IsEmpty())
        return fail(u"User.LastName", u"Last Name cannot be empty.");
    if (HasEdgeSpace(lastName))
        return fail(u"User.LastName", u"Last Name cannot have leading or trailing spaces.");
    if (VBLUserRecordWriter(database).HasUserNamed(firstName, lastName))
        return fail(u"User.LastName",
                    u"A user with the same First Name and Last Name already exists.");

    const String loginName = fields.Text(u"User.LoginName");
    if (loginName.IsEmpty())
        return fail(u"User.LoginName", u"Login Name cannot be empty.");
    if (HasEdgeSpace(loginName))
        return fail(u"User.LoginName", u"Login Name cannot have leading or trailing spaces.");
    if (VBLLoginStore::NameInUse(database, loginName))
        return fail(u"User.LoginName", u"Login Name is already in use.");

    const String password = fields.Text(u"User.Password");
    if (IsQuickAddPasswordLogin(context, row)) {
        if (password.GetLength() <= 5)
            return fail(u"User.Password", u"Password must be at least 6 characters.");
        if (password.CompareIgnoringCase(loginName) == 0)
            return fail(u"User.Password", u"Password cannot be the same as Login Name.");
        if (password.Trim().IsEmpty())
            return fail(u"User.Password", u"Password cannot be spaces or empty.");
        if (HasEdgeSpace(password))
            return fail(u"User.Password", u"Password cannot have leading or trailing spaces.");
    } else if (password.IsEmpty() || password.Trim() == String(u"\\\\")) {
        return fail(u"User.Password", u"Domain cannot be empty.");
    }

    const String email = fields.Name(u"User.Email");
    const String emailError = VFormValidation::CheckEmailAddress(context.GetFormValue(email));
    if (!emailError.IsEmpty())
        return VAdminModule::FailWithFieldError(host, email, emailError);

    const VFormatProvider& formats = context.GetFormatProvider();
    const String start = fields.Text(u"User.StartDate");
    const String end = fields.Text(u"User.EndDate");
    if (used.startDate && !start.IsEmpty() && !ParsesAsDate(start, formats))
        return fail(u"User.StartDate", u"Invalid entry in field.");
    if (used.endDate && !end.IsEmpty() && !ParsesAsDate(end, formats))
        return fail(u"User.EndDate", u"Invalid entry in field.");
    const String order = VFormValidation::CheckDateOrder(
        context.GetFormValue(fields.Name(u"User.StartDate")),
        context.GetFormValue(fields.Name(u"User.EndDate")), formats);
    if (!order.IsEmpty())
        return VAdminModule::FailWithFieldError(host, fields.Name(u"User.EndDate"), order);

    if (used.hoursPerDay) {
        VSQLNumeric hours;
        if (!ParsesAs(std::move(hours), fields.Text(u"User.HoursPerDay")))
            return fail(u"User.HoursPerDay", u"Invalid entry in field.");
        VSQLNumeric value;
        value.FromText(fields.Text(u"User.HoursPerDay").GetText());
        const double number = value.ValueNumeric().Value();
        if (number < 1 || number > 24)
            return fail(u"User.HoursPerDay", u"Hours per day must be between 1 and 24.");
    }

    // A supervisor is one of the users.
    const String supervisor = fields.Text(u"User.Supervisor");
    if (used.supervisor && !supervisor.IsEmpty()) {
        if (!ParsesAs(VSQLReference(), supervisor) ||
            !VBLUserRecordWriter(database).IsUser(
                VSQLReference::VSQLReferenceFromText(supervisor.GetText())))
            return fail(u"User.Supervisor", u"Invalid entry in field.");
    }

    struct Rate {
        bool used;
        const char16_t* value;
        const char16_t* currency;
    };
    for (const Rate& rate :
         {Rate{used.hourlyCost, u"User.HourlyCostValue", u"User.HourlyCostCurrency"},
          Rate{used.hourlyPayroll, u"User.HourlyPayrollValue", u"User.HourlyPayrollCurrency"}}) {
        if (!rate.used)
            continue;
        const String value = fields.Text(rate.value);
        const String currency = fields.Text(rate.currency);
        if (currency.IsEmpty() && !value.IsEmpty())
            return fail(rate.currency, u"Invalid Currency");
        if (!value.IsEmpty()) {
            VSQLMoney amount;
            if (!ParsesAs(std::move(amount), value))
                return fail(rate.value, u"Invalid entry in field.");
            amount.FromText(value.GetText());
            if (!EntryBounds::InRange(amount.ValueNumeric().Value(), EntryBounds::kMaxAmount))
                return fail(rate.value, u"Invalid entry in field.");
        }
        if (!currency.IsEmpty() && !ParsesAs(VSQLReference(), currency))
            return fail(rate.currency, u"Invalid entry in field.");
    }
    return std::nullopt;
}

// Step B2: no two rows share a login name, or a first and last name joined (letter case
// ignored); the error page, else none.
std::optional<String> CheckRowsAgainstEachOther(IAdminModuleHost& host,
                                                VUserStatusModuleContext& context,
                                                const std::vector<int>& rows) {
    std::vector<String> logins;
    std::vector<String> names;
    auto seen = [](std::vector<String>& set, const String& text) {
        for (const String& held : set)
            if (held.CompareIgnoringCase(text) == 0)
                return true;
        set.push_back(text);
        return false;
    };
    for (int row : rows) {
        const RowFields fields(context, row);
        if (seen(logins, fields.Text(u"User.LoginName")))
            return VAdminModule::FailWithFieldError(
                host, fields.Name(u"User.LoginName"),
                String(u"Users cannot have the same Login Name"));
        if (seen(names, fields.Text(u"User.FirstName") + fields.Text(u"User.LastName")))
            return VAdminModule::FailWithFieldError(
                host, fields.Name(u"User.LastName"),
                String(u"A user may not have both the same First and Last name as another user."));
    }
    return std::nullopt;
}

VSQLDatum ParseDate(const String& text, const VFormatProvider& formats) {
    VSQLDateMin date;
    date.FromTextWithProvider(text.GetText(), formats);
    return date;
}

// A created user and the password its welcome e-mail tells.
struct Created {
    VSQLDatum id;
    String password;
};

} // namespace

bool IsFormFieldChanged(const VUserStatusModuleContext& context, const String& name) {
    return context.GetFormText(name).CompareIgnoringCase(context.GetFormText(name + u".Init")) != 0;
}

bool IsQuickAddRowUsed(const VUserStatusModuleContext& context, int row) {
    const RowFields fields(context, row);
    for (const char16_t* column : columns)
        if (IsFormFieldChanged(context, fields.Name(column)))
            return true;
    return false;
}

bool IsQuickAddPasswordLogin(const VUserStatusModuleContext& context, int row) {
    const String text = RowFields(context, row).Text(u"User.Athentication");
    if (text.IsEmpty())
        return true;
    VSQLBit bit;
    bit.FromText(text.GetText());
    return bit.ValueBit() == 0;
}

VSQLDatum CreateQuickAddUser(VUserStatusModuleContext& context, ISQLDatabase* database, int row) {
    const Columns used(context);
    const RowFields fields(context, row);
    const VFormatProvider& formats = context.GetFormatProvider();

    VBLUser user(database);
    const String baseOn = fields.Text(u"User.BaseOnUser");
    if (!baseOn.IsEmpty()) {
        VSQLReference baseId;
        baseId.FromText(baseOn.GetText());
        VBLUser based(database, baseId);
        user = *based.CreateCopy();
    }
    user.SetExternalEmail(String());
    user.SetFirstName(fields.Text(u"User.FirstName"));
    user.SetLastName(fields.Text(u"User.LastName"));
    user.SetEmail(fields.Text(u"User.Email"));

    // Employment from today without end, unless the row gives dates.
    VSQLDatum start = VSQLDateMin::VSQLDateMinFromValue(VBLClock::Today());
    VSQLDatum end = VSQLDatum::MaxDate();
    const String startText = fields.Text(u"User.StartDate");
    const String endText = fields.Text(u"User.EndDate");
    if (used.startDate && !startText.IsEmpty())
        start = ParseDate(startText, formats);
    if (used.endDate && !endText.IsEmpty())
        end = ParseDate(endText, formats);
    if (used.endDate && !used.startDate) {
        // The start column is hidden: a start the form still posts counts; an employment that
        // would start after its end starts at the minimum date.
        if (!startText.IsEmpty())
            start = ParseDate(startText, formats);
        if (CompareDates(start, end) > 0)
            start = VSQLDatum::MinDate();
    }
    user.SetDateRange(VBLDateRange(start, end));

    user.SetExternalId(used.employeeId ? fields.Text(u"User.EmployeeId") : String());

    double hours = 0;
    if (used.hoursPerDay) {
        VSQLNumeric posted;
        posted.FromText(fields.Text(u"User.HoursPerDay").GetText());
        hours = posted.ValueNumeric().Value();
    } else if (!baseOn.IsEmpty()) {
        hours = user.GetHoursPerDay();
    } else {
        VSQLReal preference;
        VSystemContext* system = context.GetHost().GetSystemContext();
        preference.FromText(
            system ? system->GetSystemPreference(*database, u"DefaultHoursPerDay").GetText() : u"");
        hours = preference.ValueReal();
    }
    user.SetHoursPerDay(hours);

    VSQLReference languageId(SQL_NULLABLE);
    languageId = context.GetDefaultLanguageId();
    user.SetLanguageId(languageId);

    // Information fields: a field left empty keeps what the copy holds.
    VBLUser empty(database);
    for (unsigned int index = 0; index < 5; ++index) {
        std::unique_ptr<VBLUserDefinedFieldValue> value =
            empty.GetUserDefinedFieldValue(index).Clone();
        const String name =
            u"*User.Info" + String(index + 1, 10) + u"_" + String(static_cast<int>(row), 10);
        if (!ParseUserDefinedFieldValue(&formats, *value, context.GetFormText(name)))
            throw VTsSoftException(0, u"Invalid entry in field.");
        if (!value->IsNull())
            user.SetUserDefinedFieldValue(index, *value);
    }

    const String loginName = fields.Text(u"User.LoginName");
    const String password = fields.Text(u"User.Password");
    if (IsQuickAddPasswordLogin(context, row)) {
        user.SetLoginNameAndPassword(loginName, password);
    } else {
        String domain = password.ToUpper();
        if (domain.Trim() == String(u"\\\\"))
            domain = String();
        user.SetLoginNameAndDomain(loginName, domain);
    }

    if (used.supervisor) {
        VBLUserSupervisorHistory supervisors = user.GetSupervisorSet();
        supervisors.RemoveAll();
        const String supervisor = fields.Text(u"User.Supervisor");
        if (!supervisor.IsEmpty()) {
            VSQLReference supervisorId;
            supervisorId.FromText(supervisor.GetText());
            supervisors.AddHistoricalObject(
                VBLUserSupervisorAssignment(database, supervisorId, VBLDateRange()));
        }
        user.SetSupervisorSet(supervisors);
    }

    VBLRateHistory cost = user.GetCostHistoricalRateSet();
    VUserRatePeriods::KeepRateInEffectToday(cost);
    if (used.hourlyCost) {
        VUserRatePeriods::SetOpeningRateFromForm(
            context, fields.Text(u"User.HourlyCostValue"), fields.Text(u"User.HourlyCostCurrency"),
            fields.Name(u"User.HourlyCostValue"), cost, database);
        if (context.HasNextPage())
            return VSQLDatum();
    }
    try {
        user.SetCostHistoricalRateSet(cost);
    } catch (const VBLObjectSoftException& refusal) {
        if (refusal.GetCode() != VBLErrorCode::BELOW_MINIMUM)
            throw;
        context.ReportFieldError(fields.Name(u"User.HourlyCostValue"),
                                 String(u"The rate can not be less than 0."));
        return VSQLDatum();
    }

    VBLRateHistory payroll = user.GetPayrollHistoricalRateSet();
    VUserRatePeriods::KeepRateInEffectToday(payroll);
    if (used.hourlyPayroll) {
        VUserRatePeriods::SetOpeningRateFromForm(context, fields.Text(u"User.HourlyPayrollValue"),
                                                 fields.Text(u"User.HourlyPayrollCurrency"),
                                                 fields.Name(u"User.HourlyPayrollValue"), payroll,
                                                 database);
        if (context.HasNextPage())
            return VSQLDatum();
    }
    user.SetPayrollHistoricalRateSet(payroll);

    user.Save();
    return user.GetId();
}

String UserQuickAdd(IAdminModuleHost& host) {
    host.EchoFields(u".");
    // Passwords never become page variables: a form shown again asks for them again.
    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const String& name = form.GetItem(i)->GetName();
        if (name.GetLength() >= 13 &&
            String(name.GetView().substr(0, 13)).CompareIgnoringCase(String(u"User.Password")) == 0)
            host.SetVariable(name, String());
    }
    if (const String* addmore = host.GetFormValue(u"addmore"))
        host.SetVariable(String(u"addmore"), *addmore);
    const String* function = host.GetFormValue(u"function");
    if (function && function->CompareIgnoringCase(String(u"refresh")) == 0) {
        host.SetVariable(String(u"pagerefreshed"), String(u"true"));
        return VAdminModule::PostedText(host, u"morepage");
    }

    VUserStatusModuleContext context(host);
    const Columns used(context);
    std::vector<int> rows;
    for (int row = 0; row < rowCount; ++row)
        if (IsQuickAddRowUsed(context, row))
            rows.push_back(row);

    for (int row : rows)
        if (const std::optional<String> page = CheckRow(host, context, used, row))
            return *page;
    if (const std::optional<String> page = CheckRowsAgainstEachOther(host, context, rows))
        return *page;

    std::vector<Created> created;
    try {
        VBLTransaction action(host.GetDatabase());
        for (int row : rows) {
            const VSQLDatum id = CreateQuickAddUser(context, host.GetDatabase(), row);
            if (context.HasNextPage())
                return context.GetNextPage();
            created.push_back({id, IsQuickAddPasswordLogin(context, row)
                                       ? RowFields(context, row).Text(u"User.Password")
                                       : String(u"Same as NT Login")});
        }
        action.Commit();
    } catch (const VSQLTextTooLongException&) {
        // The page road names the field that the text came from.
        throw;
    } catch (const VSoftException&) {
        host.SetVariable(String(u"_error"), String(u"Error adding users."));
        return VAdminModule::PostedText(host, u"nextpage");
    }
    // Mail goes out only for users that the commit made.
    for (const Created& user : created)
        VPasswordModules::QueueWelcomeEmail(host, user.id, user.password);
    if (host.GetFormValue(u"addmore"))
        return VAdminModule::PostedText(host, u"morepage");
    return VAdminModule::PostedText(host, u"nextpage");
}

} // namespace VUserQuickAdd
