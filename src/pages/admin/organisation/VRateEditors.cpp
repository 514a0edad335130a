// The rate entries of a rate owner, the timesheet period definitions and the expense type
// editor. All three read their fields by their plain names and write in one transaction.
#include "pages/admin/organisation/VRateEditors.h"

#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "base/VTsException.h"
#include "business/base/EntryBounds.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLObjectException.h"
#include "business/expenses/VBLExpenseFormula.h"
#include "business/expenses/VBLExpenseType.h"
#include "business/expenses/VBLTaxCode.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLMoney.h"
#include "business/money/VBLRateEntry.h"
#include "business/money/VBLTaskRateEntryWriter.h"
#include "business/organisation/VBLPeriodDefinitionWriter.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLException.h"
#include "data/VSQLTransaction.h"
#include "pages/host/VAdminModule.h"
#include "pages/host/VFormValidation.h"
#include "server/http/VFormData.h"

#include <memory>
#include <optional>
#include <string>

using Vantrel::String;
using namespace VAdminModule;

namespace VRateEditors {

namespace {

// Falls back to one function-local default provider when the request has no user context, so
// callers can pass the result on without a null test. With a session the reference points into the
// user context and lives no longer than it does.
const VFormatProvider& Formats(IAdminModuleHost& host) {
    static const VFormatProvider defaults;
    VUserContext* session = host.GetUserContext();
    return session ? static_cast<const VFormatProvider&>(*session) : defaults;
}

// Tests presence only: a field posted with an empty value counts as posted. That suits the buttons
// it is used for, whose value does not matter.
bool Posted(IAdminModuleHost& host, const char16_t* field) {
    return host.GetFormValue(field) != nullptr;
}

bool Same(const String& a, const char16_t* b) {
    return a.CompareIgnoringCase(String(b)) == 0;
}

// The posted name without its leading required markers.
std::u16string_view Unmarked(const String& name) {
    // Strips every leading marker, so "*RateEntry.HourlyRate" and "**RateEntry.HourlyRate" both
    // become "RateEntry.HourlyRate". The result points into the characters of the name, so that
    // string has to outlive it.
    std::u16string_view view = name.GetView();
    while (!view.empty() && view.front() == u'*')
        view.remove_prefix(1);
    return view;
}

// --- Rate entries ---

// The owners of a rate, with the rate types each accepts and whether that type works on
// entries. The first matching row counts.
struct RateCombination {
    const char16_t* fieldName;
    uint32_t rateType;
    // When false, UpdateRate starts no new entry on an add and ignores the posted RateEntry
    // fields; only the rate of the owner is dealt with.
    bool entries;
};
// Each owner field has two rows: one type that works on entries, and type 9, which does not.
// "EmployeeType.TaskRateId" with type 3 uses entries, with type 9 it does not, and with type 4 it
// finds no row and is refused.
constexpr RateCombination rateCombinations[] = {
    {u"Task.TaskRateId", 1, true},
    {u"Task.TaskRateId", 9, false},
    {u"TimesheetUserConfig.TaskRateId", 8, true},
    {u"TimesheetUserConfig.TaskRateId", 9, false},
    {u"TimesheetUnitConfig.TaskRateId", 6, true},
    {u"TimesheetUnitConfig.TaskRateId", 9, false},
    {u"EmployeeType.TaskRateId", 3, true},
    {u"EmployeeType.TaskRateId", 9, false},
    {u"UnitTaskRate.TaskRateId", 5, true},
    {u"UnitTaskRate.TaskRateId", 9, false},
    {u"ExpenseType.TaskRateId", 1, true},
    {u"ExpenseType.TaskRateId", 9, false},
};

// The posted fields that give the keys of an owner.
constexpr std::pair<const char16_t*, VSQLReference VBLRateOwnerKeys::*> keyFields[] = {
    {u"TaskId", &VBLRateOwnerKeys::taskId},
    {u"EmployeeTypeId", &VBLRateOwnerKeys::employeeTypeId},
    {u"UserId", &VBLRateOwnerKeys::userId},
    {u"UnitId", &VBLRateOwnerKeys::unitId},
    {u"ExpenseTypeId", &VBLRateOwnerKeys::expenseTypeId},
};

// Relies on Refuse not returning, as the other checks here do when they use a pointer right after
// testing it for null.
[[noreturn]] void InvalidOwnerKey() {
    Refuse(String(u"Invalid primary key for RateId.FieldName provided."));
}

// Entry columns that a form may set: the keys of an entry belong to the module.
// --- Period definitions ---

// The offsets each period kind accepts (kind 6, manual, has no upper bound).
struct PeriodKind {
    // Both ends are inclusive.
    int low, high;
};
// Indexed by kind - 1, so the order of the rows is the order of the kinds: kind 3 accepts 1 to 13,
// kind 5 accepts 0 to 2. The kind has to be checked for 1 to 6 before it is used as an index.
constexpr PeriodKind periodKinds[] = {{0, 6}, {0, 6}, {1, 13}, {1, 28}, {0, 2}, {1, INT32_MAX}};

// The definitions named by the posted delete list, all in one transaction.
String DeletePeriodDefinitions(IAdminModuleHost& host) {
    const String* posted = host.GetFormValue(u"table");
    // The posted name only selects a table description; a name that FindTable does not know gives
    // null and is refused in the same way as a missing one.
    const VBLPeriodDefinitionTable* table =
        posted ? VBLPeriodDefinitionWriter::FindTable(posted->GetView()) : nullptr;
    if (!table)
        Refuse(String(u"Table to delete from not specified."));
    const String* list = host.GetFormValue(u"deletelist");
    if (!list)
        Refuse(String(u"List of records to delete not specified."));
    if (!VBLPeriodDefinitionWriter::Delete(host.GetDatabase(), *table, *list, Formats(host)))
        Refuse(String(u"Invalid list of records to delete."));
    return String();
}

} // namespace

// Gathers the posted values in a writer and hands them over with one Save at the end, so an
// invalid field, an unknown owner or a wrong type and field combination ends the request before
// Save is reached. The return value is the page to show next; it is empty when the user backed
// out.
String UpdateRate(IAdminModuleHost& host) {
    const String* function = host.GetFormValue(u"function");
    if (!function)
        Refuse(String(u"Function name not supplied for module 'updaterate'."));
    const bool add = Same(*function, u"add");
    if (!add && !Same(*function, u"edit"))
        Refuse(String(u"Invalid function for module 'updaterate'."));
    // Comes before the early returns below, so that the pages they lead to can show the posted
    // values again.
    host.EchoPostedForm();
    // A browser posts an image button as its name with ".x" and ".y" added, so both spellings mean
    // that the user backed out.
    if (Posted(host, u"donothing") || Posted(host, u"donothing.x"))
        return String();
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetCurrentPage());

    // The amount must read in the user's number format and may not be negative; the same
    // reading serves both tests, so that a user's format never passes one and fails the other.
    const String amount = PostedText(host, u"*RateEntry.HourlyRate");
    // A blank amount skips these tests. The value read here only serves the checks and is then
    // dropped; the column itself is filled from the posted field in the loop further down.
    if (!amount.Trim().IsEmpty()) {
        VSQLMoney rate;
        try {
            rate.FromTextWithProvider(amount.GetText(), Formats(host), 1);
        } catch (const VSoftException&) {
            return FailWithFieldError(host, String(u"RateEntry.HourlyRate"),
                                      String(u"Invalid entry in field."));
        }
        VSQLMoney zero;
        zero = 0.0;
        // Text can be read without error and still give null, so each comparison tests for that
        // first. A rate exactly at kMaxAmount is accepted.
        if (!rate.IsNull() && rate.Compare(zero) < 0)
            return FailWithFieldError(host, String(u"RateEntry.HourlyRate"),
                                      String(u"The rate can not be less than 0."));
        if (!rate.IsNull() && rate.ValueNumeric().Value() > EntryBounds::kMaxAmount)
            return FailWithFieldError(host, String(u"RateEntry.HourlyRate"),
                                      String(u"Invalid entry in field."));
    }

    const String* fieldName = host.GetFormValue(u"RateId.FieldName");
    if (!fieldName)
        Refuse(String(u"No RateId.FieldName supplied."));
    const std::u16string_view nameView = fieldName->GetView();
    // The name is split at its first dot: "EmployeeType.TaskRateId" gives the table part
    // "EmployeeType", which later selects the owner, and the column "TaskRateId", the only one
    // accepted. Without a dot the table part is empty and the name is refused.
    const size_t dot = nameView.find(u'.');
    const String tablePart(nameView.substr(0, dot == std::u16string_view::npos ? 0 : dot));
    if (dot == std::u16string_view::npos ||
        String(nameView.substr(dot + 1)).CompareIgnoringCase(String(u"TaskRateId")) != 0)
        Refuse(String(u"Invalid RateId.FieldName."));
    const String* rateTypeText = host.GetFormValue(u"Rate.RateTypeId");
    if (!rateTypeText)
        Refuse(String(u"No Rate.RateTypeId supplied."));
    VSQLReference rateType;
    rateType.FromText(rateTypeText->GetText());
    // Stays null when the type is null or no row fits, and both cases end in the same refusal. The
    // null test stands before Value() is read.
    const RateCombination* combination = nullptr;
    for (const RateCombination& row : rateCombinations)
        if (!rateType.IsNull() && fieldName->CompareIgnoringCase(String(row.fieldName)) == 0 &&
            rateType.Value() == row.rateType) {
            combination = &row;
            break;
        }
    if (!combination)
        Refuse(String(u"Invalid Rate.RateTypeId / RateId.FieldName combination."));
    const bool entries = combination->entries;

    VBLTaskRateEntryWriter writer(host.GetDatabase());
    // True once the writer has an entry to put columns into, either one found for an edit or one
    // started for an add. An add with type 9 leaves it false, and the RateEntry fields are then
    // not stored.
    bool held = false;
    if (!add) {
        // A missing Id, an Id that reads as null and an Id without a record are all answered as a
        // deleted record.
        bool found = false;
        if (const String* id = host.GetFormValue(u"RateId.Id")) {
            VSQLReference entryId;
            entryId.FromText(id->GetText());
            if (!entryId.IsNull())
                found = writer.Find(entryId);
        }
        if (!found)
            Refuse(String(u"Record has been deleted."));
        held = true;
    } else if (entries) {
        writer.StartNew();
        held = true;
    }

    // One pass over the form serves two purposes: RateEntry fields go into the writer, and the
    // plain key names such as "TaskId" fill the keys that FindOwner needs. The owner can therefore
    // be looked up only after the loop.
    VBLRateOwnerKeys keys;
    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem& item = *form.GetItem(i);
        const std::u16string_view name = Unmarked(item.GetName());
        const size_t first = name.find(u'.');
        if (first != std::u16string_view::npos && entries && held &&
            String(name.substr(0, first)).CompareIgnoringCase(String(u"RateEntry")) == 0) {
            // Takes what follows the last marker or dot, so "RateEntry.HourlyRate" and
            // "RateEntry.*HourlyRate" both give "HourlyRate". A dot is known to be present here,
            // so the search finds something.
            const std::u16string_view column = name.substr(name.find_last_of(u"*$+.") + 1);
            // Columns that the writer does not accept from a form are passed over without an
            // error.
            if (!VBLTaskRateEntryWriter::Writes(column))
                continue;
            // A non-empty result is the page that reports a value which could not be stored; it
            // ends the request at the first such field.
            const String page =
                host.StoreFieldValue(writer.Column(column), String(name), &item.GetValue());
            if (!page.IsEmpty())
                return page;
            continue;
        }
        // An empty value leaves the key as it was, so a blank duplicate of a field does not wipe
        // out a key that was already read.
        for (const auto& [key, member] : keyFields)
            if (String(name).CompareIgnoringCase(String(key)) == 0 && !item.GetValue().IsEmpty())
                (keys.*member).FromText(item.GetValue().GetText());
    }
    if (!writer.FindOwner(tablePart, keys))
        InvalidOwnerKey();

    VBLTaskRateEntryWriter::Plan plan;
    // The type cannot be null here, because a row of the table matched it.
    plan.ownerRate = rateType.Value() != 9;
    plan.entries = entries;
    if (add && entries) {
        // A new entry is effective today unless a date is posted in the user's format.
        VSQLDatum effective = writer.Column(u"EffectiveDate");
        // Today is set first, so a blank date keeps it. A posted date that ReadDate does not
        // accept leaves plan.effectiveDate unset, and the form is then answered according to the
        // outcome of Save.
        effective.SetValue(VBLClock::Today());
        const String posted = PostedText(host, u"*RateEntry.EffectiveDate");
        if (posted.Trim().IsEmpty() || VFormValidation::ReadDate(posted, Formats(host), effective))
            plan.effectiveDate = effective;
    }
    switch (writer.Save(plan)) {
    case VBLTaskRateEntryWriter::Outcome::Stored:
        return SuccessPage(host);
    case VBLTaskRateEntryWriter::Outcome::UnreadableEffectiveDate:
        return FailWithFieldError(host, String(u"RateEntry.EffectiveDate"),
                                  String(u"Invalid entry in field."));
    case VBLTaskRateEntryWriter::Outcome::SameDateExists:
        // A clash of dates goes back to the page named by the posted "ratepage" and marks the date
        // field, unlike the other field errors, which go through FailWithFieldError.
        host.SetVariable(String(u"_error"), String(u"This rate already exists"));
        host.SetVariable(String(u"_errorfield"), String(u"RateEntry.EffectiveDate"));
        return PostedText(host, u"ratepage");
    }
    return SuccessPage(host);
}

// The table, the columns and the offset arrive as separate fields in any order. The loop therefore
// collects them first, and the offset is worked out and checked only when the kind and the
// effective date are known.
String UpdateReportPeriod(IAdminModuleHost& host) {
    if (ReadFunction(host, u"updatereportperiod") == Function::Delete)
        return DeletePeriodDefinitions(host);
    // ReadFunction has run by now; this dereference counts on the function field being posted.
    const bool add = Same(*host.GetFormValue(u"function"), u"add");
    host.EchoPostedForm();
    if (Posted(host, u"donothing") || Posted(host, u"donothing.x"))
        return String();
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetCurrentPage());
    // A form that names a continue page is only one step of a longer entry: its fields are echoed,
    // nothing is saved, and the next page is shown.
    if (const String* next = host.GetFormValue(u"continuepage"))
        return *next;

    VBLPeriodDefinitionWriter writer(host.GetDatabase());
    bool manual = false;
    const VBLPeriodDefinitionTable* table = nullptr;
    // Kept as text because its meaning depends on the kind, a date for kind 6 and a number for the
    // others, and the kind may come later in the form. Being optional, it also tells an absent
    // field from an empty one.
    std::optional<String> offsetText;
    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem& item = *form.GetItem(i);
        const std::u16string_view name = Unmarked(item.GetName());
        const size_t dot = name.find(u'.');
        if (dot == std::u16string_view::npos)
            continue;
        const String tableName(name.substr(0, dot));
        const String column(name.substr(dot + 1));
        // Looks at the raw text before any table has been settled, so the flag is set even when
        // this field comes first.
        if (Same(column, u"ReportPeriodTypeId") && item.GetValue().GetView() == u"6")
            manual = true;
        if (!table) {
            // The first field whose table part is known settles the table for the whole request.
            // Fields before it are skipped, and so are later fields of other tables.
            table = VBLPeriodDefinitionWriter::FindTable(tableName.GetView());
            if (!table)
                continue;
            writer.StartNew(*table);
        }
        if (tableName.CompareIgnoringCase(String(table->table)) != 0)
            continue;
        if (Same(column, u"ReportPeriodOffset")) {
            offsetText = item.GetValue();
            continue;
        }
        if (writer.Writes(column.GetView())) {
            const String page = host.StoreFieldValue(writer.Column(column.GetView()), String(name),
                                                     &item.GetValue());
            if (!page.IsEmpty())
                return page;
        }
    }
    const String tableName = table ? String(table->table) : String();
    // A manual kind's offset is the last day of its first period, in the user's date format.
    VSQLDate endDate;
    // May only be called when offsetText holds a value. It leaves the date in endDate, which the
    // offset calculation below uses.
    auto readEndDate = [&]() -> bool {
        if (VFormValidation::ReadDate(*offsetText, Formats(host), endDate))
            return !endDate.IsNull();
        host.SetVariable(String(u"_error"), String(u"Invalid type of entry in the field"));
        host.SetVariable(String(u"_errorfield"), tableName + u".reportPeriodOffset");
        return false;
    };
    if (manual && offsetText && !readEndDate())
        return host.GetCurrentPage();
    if (offsetText && table) {
        const VSQLDatum& kindDatum = writer.Column(u"ReportPeriodTypeId");
        if (kindDatum.IsNull())
            Refuse(String(u"Invalid ReportPeriodTypeId."));
        const uint32_t kind = kindDatum.Value();
        VSQLDatum& offset = writer.Column(u"ReportPeriodOffset");
        if (kind == 6) {
            // The flag says that the date was already read above. If the posted text was not
            // exactly "6" but the column still reads as 6, the date is read here, so the
            // calculation below does not work with an unread date.
            if (!manual && !readEndDate())
                return host.GetCurrentPage();
            const VSQLDatum& effective = writer.Column(u"EffectiveDate");
            if (effective.IsNull())
                offset.Null();
            else
                offset = endDate.DaysBetween(effective) + 1;
        } else {
            try {
                offset.FromText(offsetText->GetText(), nullptr, 1);
            } catch (const VSoftException&) {
                return FailWithFieldError(host, tableName + u".ReportPeriodOffset",
                                          String(u"Invalid entry in field."));
            }
        }
        if (offset.IsNull()) {
            host.SetVariable(String(u"_error"), String(u"Invalid Timesheet Period Offset."));
            return host.GetCurrentPage();
        }
        // Has to come before the table access: kind is unsigned, so kind 0 would turn kind - 1
        // into a huge index.
        if (kind < 1 || kind > 6)
            Refuse(String(u"Invalid ReportPeriodTypeId."));
        // The signed value lets a negative offset fall below the lower limit instead of being
        // compared as a very large number.
        const int value = static_cast<int32_t>(offset.Value());
        const PeriodKind& range = periodKinds[kind - 1];
        if (value < range.low || value > range.high) {
            host.SetVariable(String(u"_error"),
                             String(kind == 6 ? u"End Date cannot be earlier than Start Date."
                                              : u"Invalid Timesheet Period Offset."));
            host.SetVariable(String(u"_errorfield"), tableName + u".ReportPeriodOffset");
            return host.GetCurrentPage();
        }
    }
    // The table is tested first because the writer has no columns to ask for until one was chosen.
    // A table without an owner column needs only the effective date as its key.
    if (!table || writer.Column(u"EffectiveDate").IsNull() ||
        (table->ownerColumn && writer.Column(table->ownerColumn).IsNull()))
        Refuse(String(u"Primary key for record has not been specified."));
    if (!writer.Save(add)) {
        host.SetVariable(String(u"_error"), String(u"Record already exists."));
        return host.GetCurrentPage();
    }
    return SuccessPage(host);
}

// Builds the expense type in memory, from the rate, the plain fields and the tax codes, and saves
// it once at the end. The returns for invalid input in between leave before Commit.
String UpdateExpenseType(IAdminModuleHost& host) {
    const Function function = ReadFunction(host, u"updateexpensetype");
    if (function == Function::Delete)
        return host.DeleteRecords(u"ExpenseType");
    host.EchoPostedForm();
    // These two are posted with a leading marker; here they are set again under the plain names.
    host.SetVariable(String(u"ExpenseTypeRate"), PostedText(host, u"*ExpenseTypeRate"));
    host.SetVariable(String(u"RateEntryCurrencyId"), PostedText(host, u"*RateEntryCurrencyId"));
    if (Posted(host, u"donothing") || Posted(host, u"donothing.x")) {
        host.SetVariable(String(u"_donothing"), String(u"1"));
        return String();
    }
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetCurrentPage());
    // Decides between the two classes for an edit as well as for an add, so the form has to post
    // it each time.
    const bool rated = PostedText(host, u"CreateRate").GetView() == u"1";
    ISQLDatabase* database = host.GetDatabase();
    VSQLTransaction transaction(database);

    std::unique_ptr<VBLExpenseType> type;
    if (function == Function::Add) {
        if (rated)
            type = std::make_unique<VBLRatedExpenseType>(database);
        else
            type = std::make_unique<VBLExpenseType>(database);
        if (rated)
            type->SetExpenseUnitLabel(PostedText(host, u"*ExpenseType.ExpenseUnitLabel"));
    } else {
        const String* id = host.GetFormValue(u"ExpenseType.Id");
        if (!id)
            Refuse(String(u"Record Id has not been specified."));
        VSQLReference typeId;
        typeId.FromText(id->GetText());
        if (rated)
            type = std::make_unique<VBLRatedExpenseType>(database, typeId);
        else
            type = std::make_unique<VBLExpenseType>(database, typeId);
    }
    if (rated) {
        // One rate from the minimum date replaces the history.
        VSQLReference currencyId;
        currencyId.FromTextWithProvider(PostedText(host, u"*RateEntryCurrencyId").GetText(),
                                        Formats(host));
        VSQLMoney amount;
        try {
            amount.FromTextWithProvider(PostedText(host, u"*ExpenseTypeRate").GetText(),
                                        Formats(host), 1);
            // Throws into the handler below, so an amount that cannot be read and one out of range
            // get the same message. A null amount skips the range test.
            if (!amount.IsNull() &&
                !EntryBounds::InRange(amount.ValueNumeric().Value(), EntryBounds::kMaxAmount))
                throw VTsSoftException(0, u"Invalid entry in field.");
        } catch (const VSoftException&) {
            host.SetVariable(String(u"_error"),
                             String(u"Invalid entry in field or numeric value is too large."));
            host.SetVariable(String(u"_errorfield"), String(u"ExpenseTypeRate"));
            return host.GetCurrentPage();
        }
        VBLRateHistory history(database);
        history.AddHistoricalObject(
            VBLRateEntry(VBLMoney(VBLCurrency(database, currencyId), amount), VSQLDateMin()));
        type->SetExpenseHistoricalRateSet(history);
    }

    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem& item = *form.GetItem(i);
        const std::u16string_view name = item.GetName().GetView();
        // The search starts at the second character, so a marker in front does no harm:
        // "*ExpenseType.Name" gives "Name". The table part is not compared. Tax code fields give
        // columns such as "TaxCodeList.Id0", match nothing here and are read by the loop below.
        const size_t dot = name.size() > 1 ? name.find(u'.', 1) : std::u16string_view::npos;
        if (dot == std::u16string_view::npos)
            continue;
        const String column(name.substr(dot + 1));
        const String& value = item.GetValue();
        if (Same(column, u"ExpenseUnitLabel")) {
            if (rated)
                type->SetExpenseUnitLabel(value);
        } else if (Same(column, u"Name")) {
            type->SetName(value);
        } else if (Same(column, u"Description")) {
            type->SetDescription(value);
        } else if (Same(column, u"Code")) {
            type->SetCode(value);
        } else if (Same(column, u"Disabled")) {
            VSQLBit disabled;
            disabled.FromText(value.GetText());
            type->SetDisabled(!disabled.IsNull() && disabled.Value() != 0);
        } else if (Same(column, u"NetFormula")) {
            // A blank formula leaves the type's present net formula as it is.
            if (value.IsEmpty())
                continue;
            try {
                type->SetNetFormula(VBLExpenseFormula(VBLExpenseFormula::NET, value));
            } catch (const VBLObjectSoftException& e) {
                return FailWithFieldError(host, String(u"ExpenseType.NetFormula"), e.GetMessage());
            }
        } else {
            // The posted names count from 1 and the index from 0, so "Info1" sets field 0.
            for (unsigned int info = 0; info < VBLExpenseType::infoCount; ++info)
                if (Same(column, (u"Info" + Vantrel::DecimalText(info + 1)).GetText()))
                    type->SetInfoField(info, value);
        }
    }

    VBLExpenseTypeTaxCodeSet taxCodes(database);
    // Rows are numbered without gaps, and the first blank Id ends the walk: with Id0, Id1 and Id3
    // posted, row 3 is not reached. Rows that are not marked as used are skipped but do not end
    // it.
    for (unsigned int n = 0;; ++n) {
        const String number = Vantrel::DecimalText(n);
        const String idText = PostedText(host, (u"ExpenseType.TaxCodeList.Id" + number).GetText());
        if (idText.IsEmpty())
            break;
        const String used = PostedText(host, (u"ExpenseType.TaxCodeList.Used" + number).GetText());
        if (used.IsEmpty())
            continue;
        VSQLBit usedBit;
        usedBit.FromText(used.GetText());
        if (usedBit.IsNull() || usedBit.Value() == 0)
            continue;
        const String formulaField = u"ExpenseType.TaxCodeList.Formula" + number;
        const String* formula = host.GetFormValue(formulaField.GetText());
        if (!formula) {
            host.EchoPostedForm();
            host.SetVariable(String(u"_error"), String(u"Invalid data."));
            return String();
        }
        // Used codes beyond the fifth are ignored.
        if (taxCodes.GetCount() >= VBLExpenseType::maxTaxCodes)
            continue;
        VSQLReference taxCodeId;
        taxCodeId.FromText(idText.GetText());
        try {
            taxCodes.AddObject(
                VBLExpenseTypeTaxCode(VBLTaxCode(database, taxCodeId),
                                      VBLExpenseFormula(VBLExpenseFormula::TAX, *formula)));
        } catch (const VBLObjectSoftException& e) {
            return FailWithFieldError(host, formulaField, e.GetMessage());
        }
    }
    // The set was built from nothing, so it replaces the former one as a whole and a code no
    // longer marked as used drops out.
    type->SetTaxCodeSet(taxCodes);
    try {
        // The order of the handlers matters: the general one would otherwise take a text that is
        // too long and report it as a duplicate record.
        type->Save();
    } catch (const VSQLTextTooLongException&) {
        // The page road names the field that the text came from.
        throw;
    } catch (const VException&) {
        host.EchoPostedForm();
        return FailWithFieldError(host, String(u"ExpenseType.Name"),
                                  String(u"Record already exists."));
    }
    transaction.Commit();
    return SuccessPage(host);
}

} // namespace VRateEditors
