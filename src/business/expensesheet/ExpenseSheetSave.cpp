#include "business/expensesheet/ExpenseSheetSave.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLFormula.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/expenses/VBLTaxCode.h"
#include "business/expensesheet/ExpenseSheetNotices.h"
#include "business/expensesheet/VBLExpenseApprovers.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLMoney.h"
#include "business/people/VBLExpenseProjectOrder.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLTransaction.h"

#include <cmath>

using Vantrel::String;

namespace ExpenseSheetSave {

namespace {

using SheetSaveInput::Fail;
using SheetSaveInput::InputError;
using SheetSaveInput::Use;

// A value that must be posted.
template <class T>
const T& Require(const Posted<T>& posted, Result& result) {
    const std::optional<T>& value = Use(posted, result);
    if (!value)
        Fail(Code::UNDEFINED_PARAMETER, posted.field);
    return *value;
}

// A line may only name records that exist: the object's load refuses a missing row with 600,
// which is the posted field's error here, so that no line keeps a dangling reference.
template <class Object, class Loader>
void MustExist(Object object, Loader load, const String& field) {
    try {
        load(object);
    } catch (const VBLObjectSoftException& refusal) {
        if (refusal.GetCode() == VBLErrorCode::RECORD_MISSING)
            Fail(Code::INVALID_ENTRY, field);
        throw;
    }
}

// An amount of a line is never negative: a credit is not an expense.
void MustNotBeNegative(const VSQLDatum& value, const String& field) {
    if (!value.IsNull() && value.ValueNumeric().Value() < 0)
        Fail(Code::INVALID_ENTRY, field);
}

// The money of a line: the currency first, then the amount, each only when posted.
VBLMoney Money(const LineInput& line, const Posted<VSQLDatum>& amountInput, ISQLDatabase& database,
               Result& result) {
    VBLMoney money(&database);
    if (const auto& currencyId = Use(line.currencyId, result)) {
        MustExist(
            VBLCurrency(&database, *currencyId), [](VBLCurrency& c) { c.IsDisabled(); },
            line.currencyId.field);
        money.SetCurrency(VBLCurrency(&database, *currencyId));
    }
    if (const auto& amount = Use(amountInput, result)) {
        MustNotBeNegative(*amount, amountInput.field);
        money.SetAmount(*amount);
    }
    return money;
}

// A posted net amount must add up with the line's tax amounts to the gross amount the line
// now holds (for a rated type, the rate times the units computed here), to the cent. The
// page computes the figures for the person; this is the check that they still agree.
void CheckTotals(const LineInput& line, VBLExpenseRow& row) {
    if (!line.netAmount.value || line.netAmount.value->IsNull())
        return;
    double sum = line.netAmount.value->ValueNumeric().Value();
    for (unsigned int k = 0; k < 5; ++k) {
        const VSQLDatum tax = row.GetTaxAmount(k);
        if (!tax.IsNull())
            sum += tax.ValueNumeric().Value();
    }
    const double gross = row.GetAmount().GetAmount().ValueNumeric().Value();
    if (std::fabs(sum - gross) >= 0.005)
        Fail(Code::INVALID_ENTRY, line.netAmount.field);
}

// The price of a unit of a per-unit type on the line's day when none is typed: the type's
// rate in force that day (its latest when the line has no day yet).
VBLMoney TypeRate(VBLExpenseRow& row, const LineInput& line, ISQLDatabase& database) {
    VBLRateHistory rates = row.GetExpenseType().GetExpenseHistoricalRateSet();
    if (rates.GetCount() == 0)
        return VBLMoney(&database);
    const VSQLDatum day = row.GetEntryDate();
    unsigned int at = rates.GetCount() - 1;
    if (!day.IsNull()) {
        if (!rates.IsDefinedAt(day))
            Fail(Code::INVALID_ENTRY, line.date.field);
        at = rates.GetHistoricalObject(day);
    }
    return rates.GetAt(at).GetRate();
}

double Cents(double value) {
    return std::round(value * 100.0) / 100.0;
}

double Evaluate(const VBLExpenseFormula& formula, double input, const String& field) {
    VBLFormula f(formula.GetText());
    f.SetVariable(formula.GetInputVariable(), Vantrel::FormatString(u"%.17g", input));
    try {
        return f.Evaluate();
    } catch (const VBLObjectSoftException&) {
        Fail(Code::INVALID_ENTRY, field);
    }
}

// The formula that gives a tax code's amount on the line's type: the type's own for the code,
// else the code's default one; empty when neither has one.
VBLExpenseFormula TaxFormula(VBLExpenseType& type, const VSQLDatum& taxCodeId,
                             ISQLDatabase& database) {
    VBLExpenseTypeTaxCodeSet codes = type.GetTaxCodeSet();
    for (unsigned int i = 0; i < codes.GetCount(); ++i) {
        VBLExpenseTypeTaxCode code = codes.GetObjectAt(i);
        if (code.GetId().Compare(taxCodeId) == 0 && !code.GetFormula().IsEmpty())
            return code.GetFormula();
    }
    return VBLTaxCode(&database, taxCodeId).GetFormula();
}

// A tax code given without its amount is worked out from the net amount by its formula; the
// net amount, when not given, from the gross amount by the type's net formula, or else as
// what is left of the gross amount once every tax is taken, which makes them add up. Amounts
// typed by the person are kept as typed; worked-out ones are to the cent.
void ComputeTaxes(const LineInput& line, VBLExpenseRow& row, ISQLDatabase& database) {
    std::vector<std::pair<unsigned int, VBLExpenseFormula>> open;
    double typed = 0;
    VBLExpenseType type = row.GetExpenseType();
    for (unsigned int k = 0; k < 5; ++k) {
        const VSQLDatum code = row.GetTaxCodeId(k);
        const VSQLDatum amount = row.GetTaxAmount(k);
        if (!amount.IsNull())
            typed += amount.ValueNumeric().Value();
        else if (!code.IsNull()) {
            VBLExpenseFormula formula = TaxFormula(type, code, database);
            if (!formula.IsEmpty())
                open.emplace_back(k, formula);
        }
    }
    // A net amount left empty is worked out; one not posted at all is left as it is unless a
    // tax needs working out.
    const bool netGiven = line.netAmount.value && !line.netAmount.value->IsNull();
    const bool netLeftEmpty = line.netAmount.value && line.netAmount.value->IsNull();
    if (open.empty() && !netLeftEmpty)
        return;
    const VBLExpenseFormula netFormula = type.GetNetFormula();
    const double gross = row.GetAmount().GetAmount().ValueNumeric().Value();
    auto taxesOn = [&](double net) {
        double sum = 0;
        for (const auto& [k, formula] : open)
            sum += Evaluate(formula, net, line.taxes[k].amount.field);
        return sum;
    };
    double net = 0;
    bool rest = false;
    if (netGiven) {
        net = line.netAmount.value->ValueNumeric().Value();
    } else if (!netFormula.IsEmpty()) {
        net = Cents(Evaluate(netFormula, gross, line.netAmount.field));
    } else {
        // net + taxes(net) = gross less the typed taxes, found by the secant method: exact at
        // once for taxes that are a share of the net amount.
        const double target = gross - typed;
        auto miss = [&](double n) { return n + taxesOn(n) - target; };
        double a = target, b = target / 2, fa = miss(a), fb = miss(b);
        for (int i = 0; i < 50 && std::fabs(fb) > 1e-9 && fb != fa; ++i) {
            const double c = b - fb * (b - a) / (fb - fa);
            a = b, fa = fb, b = c, fb = miss(b);
        }
        if (!std::isfinite(b) || std::fabs(fb) > 0.005)
            Fail(Code::INVALID_ENTRY, line.netAmount.field);
        net = Cents(b);
        rest = true;
    }
    double computed = 0;
    for (const auto& [k, formula] : open) {
        const double tax = Cents(Evaluate(formula, net, line.taxes[k].amount.field));
        MustNotBeNegative(VSQLMoney::VSQLMoneyFromValue(tax), line.taxes[k].amount.field);
        row.SetTaxAmount(k, VSQLMoney::VSQLMoneyFromValue(tax));
        computed += tax;
    }
    if (rest)
        net = Cents(gross - typed - computed);
    if (!netGiven) {
        MustNotBeNegative(VSQLMoney::VSQLMoneyFromValue(net), line.netAmount.field);
        row.SetNetAmount(VSQLMoney::VSQLMoneyFromValue(net));
    }
}

void ApplyLine(const LineInput& line, ISQLDatabase& database, const VFormatProvider& formats,
               VBLExpenseSheet& sheet, Result& result) {
    const std::optional<VSQLDatum>& id = Use(line.id, result);
    VBLExpenseRowSet& lines = sheet.GetEntries();
    VBLExpenseRow* row = nullptr;
    if (id && !id->IsNull()) {
        row = &sheet.GetEntry(*id);
        result.lastField = line.removeField;
        if (line.remove) {
            lines.RemoveObject(*row);
            return;
        }
    }
    auto existingType = [&](const VSQLDatum& typeId) {
        VBLExpenseType type(&database, typeId);
        MustExist(
            type, [](VBLExpenseType& t) { t.HasTaskRate(); }, line.expenseTypeId.field);
        return type;
    };
    if (!row) {
        row = &lines.AddNewRow(existingType(Require(line.expenseTypeId, result)));
    } else if (const auto& typeId = Use(line.expenseTypeId, result)) {
        row->SetExpenseType(existingType(*typeId));
    }

    if (const auto& projectId = Use(line.projectId, result))
        row->SetProjectId(*projectId);
    if (const auto& clientId = Use(line.clientId, result))
        row->SetClient(clientId->IsNull() ? VBLClient(&database) : VBLClient(&database, *clientId));
    if (const auto& date = Use(line.date, result))
        row->SetEntryDate(*date);

    if (!row->GetExpenseType().HasTaskRate()) {
        VBLMoney amount = Money(line, line.amount, database, result);
        row->SetAmount(amount);
        // Units and a price typed on a plain type are kept as given; the amount stays the one
        // entered.
        if (const auto& units = Use(line.numberOfUnits, result)) {
            MustNotBeNegative(*units, line.numberOfUnits.field);
            row->InitNumberOfUnits(*units);
        }
        if (const auto& price = Use(line.expenseRate, result)) {
            MustNotBeNegative(*price, line.expenseRate.field);
            VBLMoney rate = amount;
            rate.SetAmount(price->IsNull() ? VSQLDatum(VSQLMoney::VSQLMoneyFromValue(0)) : *price);
            row->InitExpenseRate(rate);
        }
    } else {
        const std::optional<VSQLDatum>& price = Use(line.expenseRate, result);
        if (price && !price->IsNull())
            row->SetExpenseRate(Money(line, line.expenseRate, database, result));
        else
            row->SetExpenseRate(TypeRate(*row, line, database));
        if (const auto& units = Use(line.numberOfUnits, result)) {
            MustNotBeNegative(*units, line.numberOfUnits.field);
            if (!units->IsNull())
                row->SetNumberOfUnits(*units);
        }
    }

    if (const auto& net = Use(line.netAmount, result)) {
        MustNotBeNegative(*net, line.netAmount.field);
        row->SetNetAmount(*net);
    }
    if (const auto& bill = Use(line.billToClient, result))
        row->SetBillToClient(*bill);
    if (const auto& reimburse = Use(line.requestReimbursement, result))
        row->SetRequestReimbursement(*reimburse);
    if (const auto& description = Use(line.description, result))
        row->SetDescription(*description);
    if (const auto& exchange = Use(line.exchangeValue, result))
        row->SetExchangeValue(*exchange);
    for (unsigned int k = 0; k < 5; ++k) {
        result.lastField = line.info.fields[k];
        if (!line.info.values[k])
            continue;
        std::unique_ptr<VBLUserDefinedFieldValue> value = row->GetUserDefinedFieldValue(k).Clone();
        if (!ParseUserDefinedFieldValue(&formats, *value, *line.info.values[k]))
            Fail(Code::INVALID_ENTRY, line.info.fields[k]);
        row->SetUserDefinedFieldValue(k, *value);
    }
    if (const auto& paymentMethodId = Use(line.paymentMethodId, result))
        row->SetPaymentMethodId(*paymentMethodId);
    const VSQLDatum none[] = {VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE),
                              VSQLDatum::VSQLDatumOfType(TYPE_MONEY | SQL_NULLABLE)};
    for (unsigned int k = 0; k < 5; ++k) {
        const std::optional<VSQLDatum>& code = Use(line.taxes[k].taxCodeId, result);
        if (code && !code->IsNull())
            MustExist(
                VBLTaxCode(&database, *code), [](VBLTaxCode& t) { t.GetName(); },
                line.taxes[k].taxCodeId.field);
        row->SetTaxCodeId(k, code ? *code : none[0]);
        const std::optional<VSQLDatum>& tax = Use(line.taxes[k].amount, result);
        if (tax)
            MustNotBeNegative(*tax, line.taxes[k].amount.field);
        row->SetTaxAmount(k, tax ? *tax : none[1]);
    }
    ComputeTaxes(line, *row, database);
    result.lastField = line.netAmount.field;
    CheckTotals(line, *row);
}

// The owner a new sheet names: the acting user, or anyone for an administrator.
VBLUser Owner(const Input& input, ISQLDatabase& database, Result& result) {
    const VSQLDatum& ownerId = Require(input.ownerId, result);
    if (ownerId.Compare(input.actingUserId) != 0 &&
        input.accessMode != VBLExpenseSheet::ADMINISTRATOR)
        Fail(Code::INVALID_ENTRY, input.ownerId.field);
    return VBLUser(&database, ownerId);
}

void ApplyApproval(const Input& input, SheetAction action, VBLExpenseSheet& expense) {
    switch (action) {
    case SheetAction::Delete:
        expense.Delete();
        return;
    case SheetAction::Submit:
        SubmitAlongPath<VBLExpenseApprovalPath>(expense, expense.GetRowDatabase(),
                                                expense.GetUser().GetExpenseApprovalPathId(),
                                                input.time, input.approvalComments);
        return;
    case SheetAction::Paid:
    case SheetAction::Unpaid:
        // Paying out is the administrator's business, whatever mode the caller asks for.
        if (!input.actingIsAdministrator)
            ThrowBLSoft(VBLErrorCode::PERMISSION_DENIED, u"VBLExpenseSheet", u"SetPaid",
                        u"Permission denied.");
        expense.SetPaid(action == SheetAction::Paid);
        return;
    default:
        ApplySheetStep(expense, action, input.time, input.approvalComments);
    }
}

void ApplyProjectOrder(const Input& input, ISQLDatabase& database, const VSQLDatum& sheetId,
                       Result& result) {
    if (input.projectOrder.empty())
        return;
    VBLExpenseProjectOrder order(&database, sheetId);
    int position = 0;
    for (const ProjectOrderInput& entry : input.projectOrder) {
        result.lastField = entry.clearField;
        if (entry.clear) {
            order.Clear();
        } else {
            const VSQLDatum projectId = Require(entry.projectId, result);
            const std::optional<VSQLDatum>& clientId = Use(entry.clientId, result);
            order.AddProject(projectId,
                             clientId ? *clientId
                                      : VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE),
                             position);
        }
        ++position;
    }
}

// The work of one save inside its transaction; input errors and refusals end it.
void Apply(const Input& input, ISQLDatabase& database, const VFormatProvider& formats,
           const VBLModifyingUser& modifyingUser, IExpenseSheetNoticeSink& notices,
           Result& result) {
    // A stored sheet's row is taken before the sheet is read: what the save checks (the time
    // it was last saved) is what is stored while no other save or step of the sheet can change
    // it.
    if (!input.id.IsNull())
        TakeSheetRow(database, u"Expense", input.id);
    auto expense = std::make_unique<VNoticeExpenseSheet>(&database, input.id, modifyingUser,
                                                         input.accessMode, notices);
    const bool isNew = input.id.IsNull();
    if (isNew) {
        const std::optional<VSQLDatum>& key = Use(input.generatedKey, result);
        if (key && !key->IsNull())
            expense = std::make_unique<VNoticeExpenseSheet>(
                &database, Owner(input, database, result), *key, modifyingUser, input.accessMode,
                notices);
    } else if (input.accessMode == VBLExpenseSheet::OWNER &&
               expense->GetUser().GetId().Compare(input.actingUserId) != 0) {
        Fail(Code::INVALID_ENTRY, input.accessField);
    }

    result.lastField = input.saveField;
    if (input.save) {
        if (const auto& lastModified = Use(input.lastModified, result))
            if (lastModified->Compare(expense->GetSavedOn()) != 0)
                Fail(Code::DATA_EXPIRED, input.lastModified.field);
        if (isNew)
            expense->SetUser(Owner(input, database, result));
        result.lastField = input.emptyAllField;
        if (input.emptyAll)
            expense->GetEntries().RemoveAll();
        if (const auto& currencyId = Use(input.reimbursementCurrencyId, result))
            expense->SetReimbursementCurrencyId(*currencyId);
        if (const auto& description = Use(input.description, result))
            expense->SetDescription(*description);
        if (const auto& date = Use(input.expenseDate, result))
            expense->SetExpenseDate(*date);
        for (const LineInput& line : input.lines)
            ApplyLine(line, database, formats, *expense, result);
        result.lastField = input.linesEndField;
        expense->Save(input.time);
    }

    if (input.approval.value || input.approval.unreadable) {
        if (input.approval.unreadable)
            Fail(Code::INVALID_ENTRY, input.approval.field);
        result.lastField = input.approvalField;
        ApplyApproval(input, *input.approval.value, *expense);
    }

    ApplyProjectOrder(input, database, expense->GetId(), result);
}

} // namespace

void Save(ISQLDatabase& database, const VFormatProvider& formats, IExpenseSheetNoticeSink& notices,
          const Input& input, Result& result) {
    result.error.reset();
    result.lastField = input.startField;
    try {
        const VBLUser acting(&database, input.actingUserId);
        const VBLModifyingUser modifyingUser(acting, acting);
        VSQLTransaction transaction(&database);
        Apply(input, database, formats, modifyingUser, notices, result);
        transaction.Commit();
    } catch (const InputError& failure) {
        result.error = std::make_shared<Vantrel::SimpleFieldError>(failure.code, failure.field);
    }
}

} // namespace ExpenseSheetSave
