#include "pages/admin/users/VSupervisorModules.h"

#include "app/VUserContext.h"
#include "base/VException.h"
#include "business/base/VBLClock.h"
#include "business/people/VBLUserRecordWriter.h"
#include "data/VSQLDatum.h"
#include "data/VSQLTransaction.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/host/VFormValidation.h"

#include <string>
#include <vector>

using Vantrel::String;

namespace VSupervisorModules {

namespace {

const char16_t* const overlapping = u"Supervisors cannot have overlapping date ranges.";

String Numbered(const char16_t* name, int n) {
    const std::string digits = std::to_string(n);
    return String(name) + String(std::u16string(digits.begin(), digits.end()).c_str());
}

String ShowOnCurrentPage(IAdminModuleHost& host, const String& message) {
    host.SetVariable(String(u"_error"), message);
    return host.GetCurrentPage();
}

String ShowFieldError(IAdminModuleHost& host, const char16_t* field, const String& message) {
    host.SetVariable(String(u"_errorfield"), String(field));
    return ShowOnCurrentPage(host, message);
}

VSQLDatum DateOf(const sql_date& value) {
    VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    date.SetValue(value);
    return date;
}

// A date in the user's formats, lenient; false when the text is not one.
bool ReadDate(IAdminModuleHost& host, const String& text, VSQLDatum& date) {
    date = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    return VFormValidation::ReadDate(text, *host.GetUserContext(), date);
}

std::u16string_view Bare(std::u16string_view name) {
    while (!name.empty() && (name.front() == u'*' || name.front() == u'$'))
        name.remove_prefix(1);
    return name;
}

} // namespace

String SaveUserSupervisor(IAdminModuleHost& host) {
    const String* userText = host.GetFormValue(u"UserId");
    const String* supervisorText = host.GetFormValue(u"SupervisorId");
    const String* effectiveText = host.GetFormValue(u"EffectiveDate");
    const String* useDate = host.GetFormValue(u"UseDate");
    if (!userText || !supervisorText || !effectiveText || !useDate)
        VAdminModule::Refuse(String(u"Not all required params have been submitted."));
    const bool fromDate = *useDate == String(u"1");

    VSQLDatum effective;
    if (fromDate && !ReadDate(host, *effectiveText, effective))
        return ShowOnCurrentPage(host, String(u"Invalid effective date."));
    VSQLReference userId;
    try {
        userId.FromText(userText->GetText());
    } catch (const VException&) {
        return ShowOnCurrentPage(host, String(u"Invalid user."));
    }
    VSQLReference supervisorId{SQL_NULLABLE};
    const bool hasSupervisor = !supervisorText->Trim().IsEmpty();
    if (hasSupervisor) {
        try {
            supervisorId.FromText(supervisorText->GetText());
        } catch (const VException&) {
            return ShowOnCurrentPage(host, String(u"Invalid supervisor."));
        }
        if (supervisorId == userId)
            return ShowOnCurrentPage(host, String(u"User cannot be own supervisor."));
    }

    ISQLDatabase* database = host.GetDatabase();
    VBLUserRecordWriter users(database);
    if (!users.IsUser(userId))
        return ShowFieldError(host, u"UserId", String(u"Invalid user."));
    if (hasSupervisor && !users.IsUser(supervisorId))
        return ShowFieldError(host, u"SupervisorId", String(u"Invalid supervisor."));
    if (fromDate)
        users.SetSupervisorFrom(userId, supervisorId, effective);
    else
        users.SetSupervisorToday(userId, supervisorId, DateOf(VBLClock::Today()));
    return String();
}

String UpdateSupervisor(IAdminModuleHost& host) {
    const String* function = host.GetFormValue(u"function");
    const auto is = [&](const char16_t* value) {
        return function && function->CompareIgnoringCase(String(value)) == 0;
    };
    if (is(u"delete"))
        return host.DeleteRecords(u"UserHierarchy");
    if (!is(u"add") && !is(u"edit"))
        VAdminModule::Refuse(String(u"Function name not supplied for module 'UpdateSupervisor'."));
    host.EchoPostedForm();
    if (!host.CheckRequiredFields())
        return VAdminModule::RequiredFieldsMissing(host, host.GetCurrentPage());

    VUserContext& formats = *host.GetUserContext();
    const String start = VAdminModule::PostedText(host, u"UserHierarchy.StartDate");
    const String end = VAdminModule::PostedText(host, u"UserHierarchy.EndDate");
    const String order = VFormValidation::CheckDateOrder(&start, &end, formats);
    if (!order.IsEmpty())
        return VAdminModule::FailWithFieldError(host, String(u"UserHierarchy.EndDate"), order);

    ISQLDatabase* database = host.GetDatabase();
    VSQLTransaction transaction(database);
    VSQLReference userId;
    userId.FromText(VAdminModule::PostedText(host, u"UserHierarchy.UserId").GetText());
    VSQLReference supervisorId;
    supervisorId.FromText(VAdminModule::PostedText(host, u"*UserHierarchy.SupervisorId").GetText());
    if (userId == supervisorId)
        return VAdminModule::FailWithFieldError(host, String(u"*UserHierarchy.SupervisorId"),
                                                String(u"User and Supervisor cannot be the same."));
    VBLUserRecordWriter writer(database);
    if (!writer.IsUser(userId))
        return VAdminModule::FailWithFieldError(host, String(u"UserHierarchy.UserId"),
                                                String(u"Invalid entry in field."));
    if (!writer.IsUser(supervisorId))
        return VAdminModule::FailWithFieldError(host, String(u"*UserHierarchy.SupervisorId"),
                                                String(u"Invalid entry in field."));
    if (is(u"edit"))
        writer.DeleteSupervisor(userId, VAdminModule::PostedText(host, u"PreviousValues.StartDate"),
                                formats);
    if (writer.HasOverlappingSupervisor(userId, start, end, formats))
        return ShowOnCurrentPage(host, String(overlapping));
    writer.AddSupervisor(userId, supervisorId, start, end, formats);
    transaction.Commit();
    return String();
}

String UpdateSupervisorHistory(IAdminModuleHost& host) {
    VSQLReference userId;
    try {
        userId.FromText(VAdminModule::PostedText(host, u"userid").GetText());
    } catch (const VSoftException&) {
    }
    if (userId.IsNull())
        VAdminModule::Refuse(String(u"Record Id has not been specified."));
    ISQLDatabase* database = host.GetDatabase();
    VBLUserRecordWriter users(database);
    int lastRow = 0;
    try {
        VSQLInt last;
        last.FromText(VAdminModule::PostedText(host, u"lastrow").GetText());
        lastRow = last.IsNull() ? 0 : static_cast<int>(last.Value());
    } catch (const VException&) {
        lastRow = 0;
    }

    const auto fail = [&](const String& field, const char16_t* message) {
        host.EchoPostedForm();
        host.SetVariable(String(u"_error"), String(message));
        host.SetVariable(String(u"_errorfield"), String(Bare(field.GetView())));
        return String();
    };
    if (!users.IsUser(userId))
        return fail(String(u"userid"), u"Invalid entry in field.");

    std::vector<VBLSupervisorPeriod> periods;
    for (int n = 1;; ++n) {
        const String startField = Numbered(u"StartDate", n);
        const String endField = Numbered(u"EndDate", n);
        const String* start = host.GetFormValue(startField.GetText());
        if (!start)
            break;
        const String* end = host.GetFormValue(endField.GetText());
        if (n != 1 && start->IsEmpty())
            return fail(startField, overlapping);
        if (n != lastRow && end && end->IsEmpty())
            return fail(startField, overlapping);
        VBLSupervisorPeriod period;
        period.supervisorId = VSQLReference();
        period.start = VSQLDatum::MinDate();
        period.end = VSQLDatum::MaxDate();
        if (!start->IsEmpty() && !ReadDate(host, *start, period.start))
            return fail(startField, u"Invalid entry in field.");
        if (end && !end->IsEmpty() && !ReadDate(host, *end, period.end))
            return fail(endField, u"Invalid entry in field.");
        const String supervisorField = Numbered(u"Supervisor", n);
        try {
            period.supervisorId.FromText(
                VAdminModule::PostedText(host, supervisorField.GetText()).GetText());
        } catch (const VException&) {
            return fail(supervisorField, u"Invalid entry in field.");
        }
        if (period.supervisorId == userId)
            return VAdminModule::FailWithFieldError(host, supervisorField,
                                                    String(u"User cannot be their own supervisor"));
        if (!users.IsUser(period.supervisorId))
            return fail(supervisorField, u"Invalid entry in field.");
        periods.push_back(period);
    }
    for (size_t k = 0; k < periods.size(); ++k) {
        const int row = static_cast<int>(k) + 1;
        if (k > 0 && periods[k - 1].end.Compare(periods[k].start) >= 0)
            return fail(Numbered(u"StartDate", row), overlapping);
        if (periods[k].end.Compare(periods[k].start) < 0)
            return fail(Numbered(u"EndDate", row),
                        u"Supervisors cannot have their End Date before their Start Date.");
    }

    try {
        users.ReplaceSupervisors(userId, periods);
    } catch (const VException& error) {
        host.EchoPostedForm();
        return ShowOnCurrentPage(host, host.FailureText(error));
    }
    host.SetVariable(String(u"CloseWindow"), String(u"1"));
    return String();
}

} // namespace VSupervisorModules
