#include "pages/sheets/VExpenseSheetPage.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/TextEncoding.h"
#include "base/VTsException.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLObjectException.h"
#include "business/expensesheet/VBLExpenseApprovers.h"
#include "business/language/VLanguage.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLMoney.h"
#include "business/people/VBLExpenseProjectOrder.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLTransaction.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/records/VRecordEditing.h"
#include "pages/sheets/VNotifyingExpenseSheet.h"
#include "pages/sheets/VSheetForm.h"
#include "server/http/VFormData.h"
#include "server/http/VFormFieldGroup.h"

#include <vector>

using Vantrel::String;

namespace VExpenseSheetPage {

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

// A money field into the money: the currency first, then the amount, each only when posted.
VBLMoney ReadMoney(FieldReader& line, ISQLDatabase& database, const char16_t* amountName) {
    VBLMoney money(&database);
    VSQLDatum currencyId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
    if (line.Read(u"CurrencyId", currencyId))
        money.SetCurrency(VBLCurrency(&database, currencyId));
    VSQLDatum amount = VSQLDatum::VSQLDatumOfType(TYPE_MONEY);
    if (line.Read(amountName, amount))
        money.SetAmount(amount);
    return money;
}

void ApplyLine(FieldReader& line, ISQLDatabase& database, const VFormatProvider& formats,
               VBLExpenseSheet& sheet) {
    VSQLDatum id = Nullable(TYPE_REFERENCE);
    line.Read(u"Id", id);
    VBLExpenseRowSet& lines = sheet.GetEntries();
    VBLExpenseRow* row = nullptr;
    if (!id.IsNull()) {
        row = &sheet.GetEntry(id);
        if (line.Is(u"Function", u"delete")) {
            lines.RemoveObject(*row);
            return;
        }
    }
    VSQLDatum typeId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
    if (!row) {
        line.Require(u"ExpenseTypeId", typeId);
        row = &lines.AddNewRow(VBLExpenseType(&database, typeId));
    } else if (line.Read(u"ExpenseTypeId", typeId)) {
        row->SetExpenseType(VBLExpenseType(&database, typeId));
    }

    VSQLDatum projectId = Nullable(TYPE_REFERENCE);
    if (line.Read(u"ProjectId", projectId))
        row->SetProjectId(projectId);
    VSQLDatum clientId = Nullable(TYPE_REFERENCE);
    if (line.Read(u"ClientId", clientId))
        row->SetClient(clientId.IsNull() ? VBLClient(&database) : VBLClient(&database, clientId));
    VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
    if (line.Read(u"Date", date))
        row->SetEntryDate(date);

    if (!row->GetExpenseType().HasTaskRate()) {
        row->SetAmount(ReadMoney(line, database, u"Amount"));
    } else {
        row->SetExpenseRate(ReadMoney(line, database, u"ExpenseRate"));
        VSQLDatum units = Nullable(TYPE_NUMERIC);
        if (line.Read(u"NumberOfUnits", units))
            row->SetNumberOfUnits(units);
    }

    VSQLDatum net = VSQLDatum::VSQLDatumOfType(TYPE_MONEY);
    if (line.Read(u"NetAmount", net))
        row->SetNetAmount(net);
    VSQLDatum bit = VSQLDatum::VSQLDatumOfType(TYPE_BIT);
    if (line.Read(u"BillToClient", bit))
        row->SetBillToClient(bit.ValueInt() != 0);
    if (line.Read(u"RequestReimbursement", bit))
        row->SetRequestReimbursement(bit.ValueInt() != 0);
    if (line.Has(u"Description"))
        row->SetDescription(line.Text(u"Description"));
    VSQLDatum exchange = VSQLDatum::VSQLDatumOfType(TYPE_NUMERIC);
    if (line.Read(u"ExchangeValue", exchange))
        row->SetExchangeValue(exchange);
    line.ReadInfoFields(
        formats,
        [&](unsigned int k) -> VBLUserDefinedFieldValue& {
            return row->GetUserDefinedFieldValue(k);
        },
        [&](unsigned int k, const VBLUserDefinedFieldValue& v) {
            row->SetUserDefinedFieldValue(k, v);
        });
    VSQLDatum paymentMethodId = Nullable(TYPE_REFERENCE);
    if (line.Read(u"PaymentMethodId", paymentMethodId))
        row->SetPaymentMethodId(paymentMethodId);
    // A tax slot whose fields are not posted is cleared.
    for (unsigned int k = 0; k < 5; ++k) {
        VSQLDatum code = Nullable(TYPE_REFERENCE);
        line.Read(Numbered(u"TaxCodeId", k + 1), code);
        row->SetTaxCodeId(k, code);
        VSQLDatum tax = Nullable(TYPE_MONEY);
        line.Read(Numbered(u"TaxAmount", k + 1), tax);
        row->SetTaxAmount(k, tax);
    }
}

// The owner a new sheet's form names: the acting user, or anyone for an administrator.
VBLUser ReadOwner(FieldReader& sheet, ISQLDatabase& database, const VSQLDatum& actingUserId,
                  int accessMode) {
    VSQLDatum userId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
    sheet.Require(u"UserId", userId);
    if (userId.Compare(actingUserId) != 0 && accessMode != VBLExpenseSheet::ADMINISTRATOR)
        Fail(Code::INVALID_ENTRY, sheet.FullName(u"UserId"));
    return VBLUser(&database, userId);
}

void ApplyApproval(FieldReader& sheet, VBLExpenseSheet& expense, const VSQLDatum& time,
                   bool actingIsAdministrator) {
    const String function = sheet.Text(u"Approval.Function").Trim();
    const String comments =
        Vantrel::DecodeTextW(sheet.Text(u"Approval.Comments"), Vantrel::TextKind::Script);
    if (Same(function, u"Delete")) {
        expense.Delete();
    } else if (Same(function, u"Submit")) {
        VBLUser owner = expense.GetUser();
        const VSQLDatum pathId = owner.GetExpenseApprovalPathId();
        ISQLDatabase* database = expense.GetRowDatabase();
        std::unique_ptr<VBLExpenseApprovalPath> path =
            pathId.IsNull() ? std::make_unique<VBLExpenseApprovalPath>(database)
                            : std::make_unique<VBLExpenseApprovalPath>(database, pathId);
        expense.Submit(time, comments, *path);
    } else if (Same(function, u"Unsubmit")) {
        expense.Unsubmit(time);
    } else if (Same(function, u"Approve")) {
        expense.Approve(time, comments);
    } else if (Same(function, u"Reject")) {
        expense.Reject(time, comments);
    } else if (Same(function, u"Reopen")) {
        expense.Reopen(time);
    } else if (Same(function, u"AdminApprove")) {
        expense.AdminApprove(time);
    } else if (Same(function, u"AdminReject")) {
        expense.AdminReject(time);
    } else if (Same(function, u"Paid") || Same(function, u"Unpaid")) {
        // Paying out is the administrator's business, whatever mode the form asks for.
        if (!actingIsAdministrator)
            ThrowBLSoft(625, u"VBLExpenseSheet", u"SetPaid", u"Permission denied.");
        expense.SetPaid(Same(function, u"Paid"));
    } else {
        Fail(Code::INVALID_ENTRY, sheet.FullName(u"Approval.Function"));
    }
}

void ApplyProjectOrder(FieldReader& sheet, ISQLDatabase& database, const VSQLDatum& sheetId) {
    const std::vector<String> keys = sheet.Keys(u"ProjectSequence");
    if (keys.empty())
        return;
    VBLExpenseProjectOrder order(&database, sheetId);
    int position = 0;
    for (const String& key : keys) {
        FieldReader entry = sheet.Sub(u"ProjectSequence" + key + u".");
        if (entry.Is(u"Function", u"empty")) {
            order.Clear();
        } else {
            VSQLDatum projectId = Nullable(TYPE_REFERENCE);
            entry.Require(u"ProjectId", projectId);
            VSQLDatum clientId = Nullable(TYPE_REFERENCE);
            entry.Read(u"ClientId", clientId);
            order.AddProject(projectId, clientId, position);
        }
        ++position;
    }
}

// The work of one save inside its transaction; field failures and refusals end it.
void ApplyPostedSheet(FieldReader& sheet, ISQLDatabase& database, const VFormatProvider& formats,
                      std::unique_ptr<VNotifyingExpenseSheet>& expense,
                      const VBLModifyingUser& modifyingUser, int accessMode,
                      const VSQLDatum& actingUserId, bool actingIsAdministrator,
                      VPendingNotificationList& pending, const VSQLDatum& time) {
    const bool isNew = expense->GetId().IsNull();
    if (isNew) {
        VSQLDatum key = Nullable(TYPE_INT);
        if (sheet.Read(u"GeneratedKey", key) && !key.IsNull())
            expense = std::make_unique<VNotifyingExpenseSheet>(
                &database, ReadOwner(sheet, database, actingUserId, accessMode), key, modifyingUser,
                accessMode, pending);
    } else if (accessMode == VBLExpenseSheet::OWNER &&
               expense->GetUser().GetId().Compare(actingUserId) != 0) {
        Fail(Code::INVALID_ENTRY, sheet.FullName(u"ModifyingUser.ModificationLevel"));
    }

    if (sheet.Has(u"Save")) {
        VSQLDatum lastModified = Nullable(TYPE_DATETIME);
        if (sheet.Read(u"LastModified", lastModified) &&
            lastModified.Compare(expense->GetSavedOn()) != 0)
            Fail(Code::DATA_EXPIRED, sheet.FullName(u"LastModified"));
        if (isNew)
            expense->SetUser(ReadOwner(sheet, database, actingUserId, accessMode));
        if (sheet.Is(u"Function", u"empty"))
            expense->GetEntries().RemoveAll();
        VSQLDatum currencyId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
        if (sheet.Read(u"ReimbursementCurrencyId", currencyId))
            expense->SetReimbursementCurrencyId(currencyId);
        if (sheet.Has(u"Description"))
            expense->SetDescription(sheet.Text(u"Description"));
        VSQLDatum date = VSQLDatum::VSQLDatumOfType(TYPE_DATE);
        if (sheet.Read(u"ExpenseDate", date))
            expense->SetExpenseDate(date);
        for (const String& key : sheet.Keys(u"Line")) {
            FieldReader line = sheet.Sub(u"Line" + key + u".");
            ApplyLine(line, database, formats, *expense);
        }
        expense->Save(time);
    }

    if (sheet.Has(u"Approval.Function"))
        ApplyApproval(sheet, *expense, time, actingIsAdministrator);

    ApplyProjectOrder(sheet, database, expense->GetId());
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
                         bool actingIsAdministrator) {
    const VSQLDatum time = Now();
    FieldReader sheet(group, lastField);
    try {
        VSQLDatum id = Nullable(TYPE_REFERENCE);
        sheet.Read(u"Id", id);
        const int accessMode = ReadAccessMode(sheet, actingUserId, actingIsAdministrator);
        const VBLUser acting(&database, actingUserId);
        const VBLModifyingUser modifyingUser(acting, acting);
        VPendingNotificationList pending;
        {
            VSQLTransaction transaction(&database);
            auto expense = std::make_unique<VNotifyingExpenseSheet>(&database, id, modifyingUser,
                                                                    accessMode, pending);
            ApplyPostedSheet(sheet, database, formats, expense, modifyingUser, accessMode,
                             actingUserId, actingIsAdministrator, pending, time);
            transaction.Commit();
        }
        SendPendingNotifications(database, pending);
    } catch (const FieldFailure& failure) {
        return std::make_shared<Vantrel::SimpleFieldError>(failure.code, failure.field);
    }
    return std::make_shared<Vantrel::NoError>();
}

String UpdateExpense(IFormModuleHost& host) {
    const String prefix = host.GetModulePrefix();
    const String* function = host.GetFormValue((prefix + u"function").GetText());
    if (!function)
        return String();
    ISQLDatabase* database = host.GetDatabase();
    VUserContext* session = host.GetUserContext();
    if (!database || !session || session->GetUserId() == 0)
        return String();
    const VFormatProvider& formats = *session;
    const VFormFieldGroup form(&formats, host.GetForm(), prefix);

    const VSQLDatum actingUserId = ActingUserId(*session);
    const bool administrator = IsAdministrator(host);

    std::shared_ptr<Vantrel::IErrorResult> requestError;
    if (Same(*function, u"update")) {
        VStringArray keys;
        form.ListKeys(keys, String(u"Expense"), String(u"."), String(digits));
        for (unsigned int i = 0; i < keys.GetCount(); ++i) {
            const String groupPrefix = u"Expense" + *keys.Get(i) + u".";
            String lastField;
            std::shared_ptr<Vantrel::IErrorResult> error;
            try {
                error = SaveExpenseSheetFromForm(lastField, *database, formats,
                                                 form.GetSubGroup(groupPrefix), actingUserId,
                                                 administrator);
            } catch (const VBLObjectSoftException& refusal) {
                error = std::make_shared<Vantrel::SimpleFieldError>(
                    ErrorCodeOfRefusal(refusal.GetCode()), lastField);
            }
            if (!error || !error->IsError())
                continue;
            WriteErrorVariables(host, prefix + groupPrefix, *error);
            if (!requestError)
                requestError = error;
        }
    }
    if (requestError)
        return host.ShowErrorResult(*requestError);
    return String();
}

String SelectedExpenseSheets(IFormModuleHost& host) {
    if (host.GetFormValue(u"deleteselected") || host.GetFormValue(u"deleteselected.x")) {
        return VRecordEditing::SelectRecords(host, String(u"records"));
    }
    if (host.GetFormValue(u"resubmitselected")) {
        host.SetVariable(String(u"resubmitlist"), VRecordEditing::CollectSelection(host.GetForm()));
        return String();
    }
    throw VTsHardException(555, u"VUserStatus::SelectedExpenseSheets: Unknown selection function.");
}

} // namespace VExpenseSheetPage
