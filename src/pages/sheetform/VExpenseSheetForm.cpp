#include "pages/sheetform/VExpenseSheetForm.h"

#include "app/VPendingNotificationSend.h"
#include "base/TextEncoding.h"
#include "business/base/VBLClock.h"
#include "business/expensesheet/ExpenseSheetSave.h"
#include "data/ISQLDatabase.h"
#include "notify/VExpenseNoticeQueue.h"
#include "pages/sheetform/VSheetForm.h"
#include "server/http/VFormFieldGroup.h"

using Vantrel::String;

namespace VExpenseSheetForm {

namespace {

using namespace VSheetForm;

VSQLDatum Nullable(int type) {
    return VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
}

VSQLDatum Now() {
    return VSQLDateTime::VSQLDateTimeFromValue(VBLClock::Now());
}

String Numbered(const char16_t* name, unsigned int i) {
    return String(name) + String(i, 10);
}

using ExpenseSheetSave::Posted;

// A field read for the save: a value that does not parse is the save's error once it comes
// to use it.
Posted<VSQLDatum> ReadPosted(FieldReader& group, std::u16string_view name, int type) {
    Posted<VSQLDatum> posted;
    VSQLDatum datum = VSQLDatum::VSQLDatumOfType(type);
    try {
        if (group.Read(name, datum))
            posted.value = datum;
    } catch (const FieldFailure&) {
        posted.unreadable = true;
    }
    posted.field = group.LastField();
    return posted;
}

Posted<bool> ReadPostedBit(FieldReader& group, const char16_t* name) {
    const Posted<VSQLDatum> bit = ReadPosted(group, name, TYPE_BIT);
    Posted<bool> posted;
    if (bit.value)
        posted.value = bit.value->ValueInt() != 0;
    posted.unreadable = bit.unreadable;
    posted.field = bit.field;
    return posted;
}

Posted<String> ReadPostedText(FieldReader& group, const char16_t* name) {
    Posted<String> posted;
    if (group.Has(name))
        posted.value = group.Text(name);
    posted.field = group.LastField();
    return posted;
}

ExpenseSheetSave::LineInput ReadLine(FieldReader& line) {
    ExpenseSheetSave::LineInput in;
    in.id = ReadPosted(line, u"Id", TYPE_REFERENCE | SQL_NULLABLE);
    if (in.id.unreadable || (in.id.value && !in.id.value->IsNull())) {
        in.remove = line.Is(u"Function", u"delete");
        in.removeField = line.LastField();
        if (in.remove)
            return in;
    }
    in.expenseTypeId = ReadPosted(line, u"ExpenseTypeId", TYPE_REFERENCE);
    in.projectId = ReadPosted(line, u"ProjectId", TYPE_REFERENCE | SQL_NULLABLE);
    in.clientId = ReadPosted(line, u"ClientId", TYPE_REFERENCE | SQL_NULLABLE);
    in.date = ReadPosted(line, u"Date", TYPE_DATE);
    in.currencyId = ReadPosted(line, u"CurrencyId", TYPE_REFERENCE);
    in.amount = ReadPosted(line, u"Amount", TYPE_MONEY);
    in.expenseRate = ReadPosted(line, u"ExpenseRate", TYPE_MONEY | SQL_NULLABLE);
    in.numberOfUnits = ReadPosted(line, u"NumberOfUnits", TYPE_NUMERIC | SQL_NULLABLE);
    // An empty net amount is worked out by the save.
    in.netAmount = ReadPosted(line, u"NetAmount", TYPE_MONEY | SQL_NULLABLE);
    in.billToClient = ReadPostedBit(line, u"BillToClient");
    in.requestReimbursement = ReadPostedBit(line, u"RequestReimbursement");
    in.description = ReadPostedText(line, u"Description");
    in.exchangeValue = ReadPosted(line, u"ExchangeValue", TYPE_NUMERIC);
    for (unsigned int k = 0; k < 5; ++k) {
        const String name = Numbered(u"Info", k + 1);
        in.info.fields[k] = line.FullName(name.GetView());
        const VFormField& field = line.Field(name.GetView());
        if (field.IsPresent())
            in.info.values[k] = field.GetValue();
    }
    in.paymentMethodId = ReadPosted(line, u"PaymentMethodId", TYPE_REFERENCE | SQL_NULLABLE);
    // A tax slot whose fields are not posted is cleared.
    for (unsigned int k = 0; k < 5; ++k) {
        in.taxes[k].taxCodeId = ReadPosted(line, Numbered(u"TaxCodeId", k + 1).GetView(),
                                           TYPE_REFERENCE | SQL_NULLABLE);
        in.taxes[k].amount =
            ReadPosted(line, Numbered(u"TaxAmount", k + 1).GetView(), TYPE_MONEY | SQL_NULLABLE);
    }
    return in;
}

Posted<SheetAction> ReadApproval(FieldReader& sheet) {
    using enum SheetAction;
    Posted<SheetAction> posted;
    posted.field = sheet.FullName(u"Approval.Function");
    posted.value = SheetActionNamed(sheet.Text(u"Approval.Function").Trim(),
                                    {Delete, Submit, Unsubmit, Approve, Reject, Reopen,
                                     AdminApprove, AdminReject, Paid, Unpaid});
    posted.unreadable = !posted.value;
    return posted;
}

// The posted sheet as the save's input, in the order the save applies it. Only the fields
// the session's checks need end the reading; any other field that does not parse is the
// save's error when it comes to it.
void ReadSheet(FieldReader& sheet, ExpenseSheetSave::Input& in) {
    const bool isNew = in.id.IsNull();
    if (isNew) {
        in.generatedKey = ReadPosted(sheet, u"GeneratedKey", TYPE_INT | SQL_NULLABLE);
        in.ownerId = ReadPosted(sheet, u"UserId", TYPE_REFERENCE);
    }
    in.save = sheet.Has(u"Save");
    in.saveField = sheet.LastField();
    if (in.save) {
        in.lastModified = ReadPosted(sheet, u"LastModified", TYPE_DATETIME | SQL_NULLABLE);
        in.emptyAll = sheet.Is(u"Function", u"empty");
        in.emptyAllField = sheet.LastField();
        in.reimbursementCurrencyId = ReadPosted(sheet, u"ReimbursementCurrencyId", TYPE_REFERENCE);
        in.description = ReadPostedText(sheet, u"Description");
        in.expenseDate = ReadPosted(sheet, u"ExpenseDate", TYPE_DATE);
        for (FieldReader& line : sheet.Subs(u"Line")) {
            in.lines.push_back(ReadLine(line));
        }
        in.linesEndField = sheet.LastField();
    }
    if (sheet.Has(u"Approval.Function")) {
        in.approval = ReadApproval(sheet);
        in.approvalComments =
            Vantrel::DecodeTextW(sheet.Text(u"Approval.Comments"), Vantrel::TextKind::Script);
        in.approvalField = sheet.LastField();
    }
    for (FieldReader& entry : sheet.Subs(u"ProjectSequence")) {
        ExpenseSheetSave::ProjectOrderInput order;
        order.clear = entry.Is(u"Function", u"empty");
        order.clearField = entry.LastField();
        if (!order.clear) {
            order.projectId = ReadPosted(entry, u"ProjectId", TYPE_REFERENCE | SQL_NULLABLE);
            order.clientId = ReadPosted(entry, u"ClientId", TYPE_REFERENCE | SQL_NULLABLE);
        }
        in.projectOrder.push_back(order);
    }
}

} // namespace

int ErrorCodeOfRefusal(int businessCode) {
    if (businessCode == 635)
        return 21;
    return VSheetForm::SharedRefusalCode(businessCode, Code::UNSPECIFIED);
}

std::shared_ptr<Vantrel::IErrorResult>
SaveExpenseSheetFromForm(String& lastField, ISQLDatabase& database, const VFormatProvider& formats,
                         const VFormFieldGroup& group, const VSQLDatum& actingUserId,
                         bool actingIsAdministrator, const String& prefix) {
    FieldReader sheet(group, prefix, lastField);
    try {
        ExpenseSheetSave::Input input;
        input.time = Now();
        input.id = Nullable(TYPE_REFERENCE);
        sheet.Read(u"Id", input.id);
        input.accessMode = ReadAccessMode(sheet, actingUserId, actingIsAdministrator);
        input.accessField = sheet.FullName(u"ModifyingUser.ModificationLevel");
        input.startField = sheet.LastField();
        input.actingUserId = actingUserId;
        input.actingIsAdministrator = actingIsAdministrator;
        ReadSheet(sheet, input);

        VPendingNotificationList pending;
        VExpenseNoticeQueue notices(&database, pending);
        ExpenseSheetSave::Result result;
        try {
            ExpenseSheetSave::Save(database, formats, notices, input, result);
        } catch (...) {
            sheet.SetLastField(result.lastField);
            throw;
        }
        if (result.error)
            return result.error; // rolled back, nothing sent
        SendPendingNotifications(database, pending);
    } catch (const FieldFailure& failure) {
        return std::make_shared<Vantrel::SimpleFieldError>(failure.code, failure.field);
    }
    return std::make_shared<Vantrel::NoError>();
}

} // namespace VExpenseSheetForm
