// The lookup-table editors: payment methods and activities are plain record editors; tax
// codes check their formula and stay enabled while expense types use them; time-off codes
// read their accrual and reset schedules only for a real frequency.
#include "pages/admin/configuration/VLookupEditors.h"
#include "app/VUserContext.h"
#include "base/VStringPairSet.h"
#include "base/VTsException.h"
#include "business/base/VBLFormula.h"
#include "business/base/VBLObjectException.h"
#include "business/expenses/VBLTaxCodeWriter.h"
#include "business/timeoff/VBLTimeOffCodeWriter.h"
#include "data/VSQLException.h"
#include "pages/host/VAdminModule.h"
#include "pages/records/VLookupRecordEditor.h"

using Vantrel::String;
using namespace VAdminModule;
using VRecordEditing::Column;
using VRecordEditing::RecordEditor;
using VRecordEditing::RunRecordEditor;

namespace VLookupEditors {

namespace {

constexpr Column paymentMethodColumns[] = {{u"*PaymentMethod.Name", u"Name"},
                                           {u"PaymentMethod.Description", u"Description"},
                                           {u"PaymentMethod.Disabled", u"Disabled"}};
constexpr Column activityColumns[] = {{u"*Activity.Name", u"Name"},
                                      {u"Activity.Code", u"Code"},
                                      {u"Activity.Description", u"Description"},
                                      {u"Activity.Enabled", u"Enabled"}};

// A frequency that runs on a schedule: "1" to "5" exactly.
bool IsScheduled(const String& frequency) {
    const std::u16string_view view = frequency.GetView();
    return view.size() == 1 && view[0] >= u'1' && view[0] <= u'5';
}

// A choice whose "0" means none, as a NULL does: a stored NULL stays NULL when "0" is posted, so
// that a record saved as shown keeps its row.
void SetChoice(VSQLDatum& column, const String& text, bool adding) {
    if (!adding && column.IsNull() && text.Trim() == String(u"0"))
        return;
    SetFromPosted(column, text);
}

// The posted Id of the record being edited; 555 "Record Id has not been specified." when it is
// not posted.
VSQLReference PostedId(IAdminModuleHost& host, const char16_t* field) {
    const String* posted = host.GetFormValue(field);
    if (!posted)
        Refuse(String(u"Record Id has not been specified."));
    VSQLReference id;
    id.FromText(posted->GetText());
    return id;
}

} // namespace

String UpdatePaymentMethod(IAdminModuleHost& host) {
    static const RecordEditor editor{u"updatepaymentmethod", u"PaymentMethod", u"PaymentMethod.Id",
                                     u"*PaymentMethod.Name", paymentMethodColumns};
    return RunRecordEditor(host, editor);
}

String UpdateActivity(IAdminModuleHost& host) {
    static const RecordEditor editor{u"updateactivity", u"Activities", u"Activity.Id",
                                     u"*Activity.Name", activityColumns};
    return RunRecordEditor(host, editor);
}

String UpdateTaxCode(IAdminModuleHost& host) {
    const Function function = ReadFunction(host, u"updatetaxcode");
    if (function == Function::Delete)
        return host.DeleteRecords(u"TaxCode");
    host.EchoPostedForm();
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetErrorPage());
    const String name = PostedText(host, u"*TaxCode.Name");
    const String formula = PostedText(host, u"*TaxCode.Formula");
    const String disabled = PostedText(host, u"TaxCode.Disabled");
    try {
        VStringPairSet variables;
        VBLFormula check(formula);
        check.SetVariable(String(u"$net"), String(u"1"));
        check.Evaluate();
    } catch (const VBLObjectSoftException& e) {
        return FailWithFieldError(host, String(u"*TaxCode.Formula"), e.GetMessage());
    }
    try {
        VBLTaxCodeWriter code(host.GetDatabase());
        VSQLBit off;
        off = 0u;
        if (!disabled.IsEmpty())
            off.FromText(disabled.GetText());
        if (function == Function::Add)
            code.StartNew();
        else if (!code.Find(PostedId(host, u"TaxCode.Id")))
            Refuse(String(u"Record Id has not been specified."));
        code.SetName(name);
        code.SetFormula(formula);
        code.SetDisabled(!off.IsNull() && off.Value() != 0);
        code.Save();
    } catch (const VBLTaxCodeInUseException& e) {
        return FailWithFieldError(host, String(u"TaxCode.Disabled"), e.GetMessage());
    } catch (const VSQLTextTooLongException&) {
        // The page road names the field that the text came from.
        throw;
    } catch (const VSoftException&) {
        return FailWithFieldError(host, String(u"*TaxCode.Name"),
                                  String(u"Record already exists."));
    }
    return SuccessPage(host);
}

String UpdateTimeOffCode(IAdminModuleHost& host) {
    const Function function = ReadFunction(host, u"updatetimeoffcode");
    if (function == Function::Delete)
        return host.DeleteRecords(u"Timeoff");
    host.EchoPostedForm();
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetCurrentPage());
    VFormatProvider defaults;
    VUserContext* session = host.GetUserContext();
    const VFormatProvider& formats =
        session ? static_cast<const VFormatProvider&>(*session) : defaults;
    try {
        VBLTimeOffCodeWriter code(host.GetDatabase());
        if (function == Function::Add)
            code.StartNew();
        else if (!code.Find(PostedId(host, u"Timeoff.Id")))
            Refuse(String(u"Record Id has not been specified."));
        const std::pair<const char16_t*, const char16_t*> plain[] = {
            {u"*Timeoff.Name", u"Name"},
            {u"Timeoff.Code", u"Code"},
            {u"Timeoff.Description", u"Description"},
            {u"Timeoff.Disabled", u"Disabled"}};
        for (const auto& [field, column] : plain)
            SetFromPosted(code.Column(column), PostedText(host, field));
        SetChoice(code.Column(u"DisplayAs"), PostedText(host, u"Timeoff.DisplayAs"),
                  function == Function::Add);
        // The accrual, then the reset schedule: a date and hours when the frequency is real.
        struct Schedule {
            const char16_t* kind;
            const char16_t* dateMessage;
        };
        for (const Schedule& schedule : {Schedule{u"Accrue", u"Invalid Accrue Date."},
                                         Schedule{u"Reset", u"Invalid Reset Date."}}) {
            const String kind(schedule.kind);
            const String frequency =
                PostedText(host, (u"Timeoff." + kind + u"FrequencyType").GetText());
            SetChoice(code.Column((kind + u"FrequencyType").GetView()), frequency,
                      function == Function::Add);
            if (!IsScheduled(frequency))
                continue;
            const String dateField = u"Timeoff." + kind + u"Date";
            // The form shows a date in the user's date format; a date and time is read too.
            const String dateText = PostedText(host, dateField.GetText());
            try {
                VSQLDatum& column = code.Column((kind + u"Date").GetView());
                try {
                    VSQLDate date;
                    date.FromTextWithProvider(dateText.GetText(), formats, 1);
                    column.Assign(
                        VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(date.ValueDate())));
                } catch (const VSoftException&) {
                    VSQLDateTime date;
                    date.FromTextWithProvider(dateText.GetText(), formats, 1);
                    column.Assign(date);
                }
            } catch (const VSoftException&) {
                return FailWithFieldError(host, dateField, String(schedule.dateMessage));
            }
            const String hoursField = u"Timeoff." + kind + u"Hours";
            String hours = PostedText(host, hoursField.GetText());
            if (hours.IsEmpty())
                hours = u"0";
            try {
                VSQLNumeric number;
                number.FromText(hours.GetText(), nullptr, 1);
                code.Column((kind + u"Hours").GetView()).Assign(number);
            } catch (const VSoftException&) {
                return FailWithFieldError(
                    host, hoursField,
                    String(u"Invalid entry in field or numeric value is too large."));
            }
        }
        code.Save();
    } catch (const VSQLTextTooLongException&) {
        // The page road names the field that the text came from.
        throw;
    } catch (const VSoftException&) {
        return FailWithFieldError(host, String(u"*Timeoff.Name"),
                                  String(u"Record already exists."));
    }
    return SuccessPage(host);
}

} // namespace VLookupEditors
