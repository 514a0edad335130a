// The rate entries of a rate owner, the timesheet period definitions and the expense type
// editor. All three read their fields by their plain names and write in one transaction.
#include "pages/admin/organisation/VRateEditors.h"

#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "base/VTsException.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLObjectException.h"
#include "business/expenses/VBLExpenseFormula.h"
#include "business/expenses/VBLExpenseType.h"
#include "business/expenses/VBLTaxCode.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLMoney.h"
#include "business/money/VBLRateEntry.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTransaction.h"
#include "data/VSQLWhereParser.h"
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

const VFormatProvider& Formats(IAdminModuleHost& host) {
    static const VFormatProvider defaults;
    VUserContext* session = host.GetUserContext();
    return session ? static_cast<const VFormatProvider&>(*session) : defaults;
}

bool Posted(IAdminModuleHost& host, const char16_t* field) {
    return host.GetFormValue(field) != nullptr;
}

bool Same(const String& a, const char16_t* b) {
    return a.CompareIgnoringCase(String(b)) == 0;
}

// The posted name without its leading required markers.
std::u16string_view Unmarked(const String& name) {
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
    bool entries;
};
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

// The key of an owner table: its columns and the posted fields that give them. A unit task
// rate is keyed by its unit and task, so that the owner is never some other row of the table.
struct OwnerKey {
    const char16_t* table;
    std::pair<const char16_t*, const char16_t*> columns[2];
};
constexpr OwnerKey ownerKeys[] = {
    {u"Task", {{u"Id", u"TaskId"}, {}}},
    {u"TimesheetUserConfig", {{u"UserId", u"UserId"}, {}}},
    {u"TimesheetUnitConfig", {{u"UnitId", u"UnitId"}, {}}},
    {u"EmployeeType", {{u"Id", u"EmployeeTypeId"}, {}}},
    {u"ExpenseType", {{u"Id", u"ExpenseTypeId"}, {}}},
    {u"UnitTaskRate", {{u"UnitId", u"UnitId"}, {u"TaskId", u"TaskId"}}},
};

constexpr const char16_t* keyFields[] = {u"TaskId", u"EmployeeTypeId", u"UserId", u"UnitId",
                                         u"ExpenseTypeId"};

// The table is in the catalogue and has the rate column: an owner the database can hold.
bool DescribesRate(ISQLDatabase* database, const char16_t* table) {
    try {
        VSQLRowSet rows(database, table);
        rows.AddRow()->GetField(u"TaskRateId");
        return true;
    } catch (const VException&) {
        return false;
    }
}

[[noreturn]] void InvalidOwnerKey() {
    Refuse(String(u"Invalid primary key for RateId.FieldName provided."));
}

// Entry columns that a form may set: the keys of an entry belong to the module.
bool IsEntryKey(std::u16string_view column) {
    return String(column).CompareIgnoringCase(String(u"Id")) == 0 ||
           String(column).CompareIgnoringCase(String(u"TaskRateId")) == 0;
}

// --- Period definitions ---

struct PeriodTable {
    const char16_t* table;
    const char16_t* ownerColumn; // the key column besides EffectiveDate, or null
};
constexpr PeriodTable periodTables[] = {
    {u"SystemRPType", nullptr},
    {u"UnitRPType", u"UnitId"},
    {u"EmployeeTypeRPType", u"EmployeeTypeId"},
};

const PeriodTable* FindPeriodTable(std::u16string_view name) {
    for (const PeriodTable& table : periodTables)
        if (String(name).CompareIgnoringCase(String(table.table)) == 0)
            return &table;
    return nullptr;
}

// The offsets each period kind accepts (kind 6, manual, has no upper bound).
struct PeriodKind {
    int low, high;
};
constexpr PeriodKind periodKinds[] = {{0, 6}, {0, 6}, {1, 13}, {1, 28}, {0, 2}, {1, INT32_MAX}};

bool IsKeyColumn(const PeriodTable& table, const String& name) {
    return name.CompareIgnoringCase(String(u"EffectiveDate")) == 0 ||
           (table.ownerColumn && name.CompareIgnoringCase(String(table.ownerColumn)) == 0);
}

// One condition of a delete list: key columns compared with values, joined by AND.
bool ReadKeyTerm(const PeriodTable& table, const VSQLQuery& condition, unsigned int& index) {
    if (index >= condition.GetCount())
        return false;
    const VSQLQueryToken& head = condition.GetToken(index++);
    if (head.GetKind() == QUERY_AND)
        return ReadKeyTerm(table, condition, index) && ReadKeyTerm(table, condition, index);
    if (head.GetKind() != QUERY_EQUAL || index + 2 > condition.GetCount())
        return false;
    const VSQLQueryToken& left = condition.GetToken(index++);
    const VSQLQueryToken& right = condition.GetToken(index++);
    auto isKey = [&](const VSQLQueryToken& token) {
        return token.GetKind() == QUERY_FIELD && IsKeyColumn(table, token.GetName());
    };
    auto isValue = [](const VSQLQueryToken& token) {
        return token.GetKind() == QUERY_VALUE && !token.GetValue().IsNull();
    };
    return (isKey(left) && isValue(right)) || (isValue(left) && isKey(right));
}

// The definitions named by the posted delete list, all in one transaction. The table is one
// of the three definition tables; each condition may only compare its key columns with
// values, since these tables have no Id.
String DeletePeriodDefinitions(IAdminModuleHost& host) {
    const String* posted = host.GetFormValue(u"table");
    const PeriodTable* table = posted ? FindPeriodTable(posted->GetView()) : nullptr;
    if (!table)
        Refuse(String(u"Table to delete from not specified."));
    const String* list = host.GetFormValue(u"deletelist");
    if (!list)
        Refuse(String(u"List of records to delete not specified."));
    ISQLDatabase* database = host.GetDatabase();
    VSQLRowSet rows(database, table->table);
    VSQLWhereParser parser(VSQLWhereScope::ForRowSet(rows), Formats(host), VSQLWhereTrust::Request);
    std::vector<VSQLQuery> conditions;
    const std::u16string_view text = list->GetView();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'|', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        if (end > start) {
            const String piece(text.substr(start, end - start));
            const char16_t* cursor = piece.GetText();
            VSQLQuery condition = parser.ProcessParams(cursor);
            unsigned int index = 0;
            while (*cursor == u' ')
                ++cursor;
            if (*cursor || !ReadKeyTerm(*table, condition, index) || index != condition.GetCount())
                Refuse(String(u"Invalid list of records to delete."));
            conditions.push_back(condition);
        }
        start = end + 1;
    }
    VSQLTransaction transaction(database);
    for (const VSQLQuery& condition : conditions)
        rows.DeleteWhere(condition);
    transaction.Commit();
    return String();
}

} // namespace

String UpdateRate(IAdminModuleHost& host) {
    const String* function = host.GetFormValue(u"function");
    if (!function)
        Refuse(String(u"Function name not supplied for module 'updaterate'."));
    const bool add = Same(*function, u"add");
    if (!add && !Same(*function, u"edit"))
        Refuse(String(u"Invalid function for module 'updaterate'."));
    host.EchoPostedForm();
    if (Posted(host, u"donothing") || Posted(host, u"donothing.x"))
        return String();
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetCurrentPage());

    // The amount must read in the user's number format and may not be negative; the same
    // reading serves both tests, so that a user's format never passes one and fails the other.
    const String amount = PostedText(host, u"*RateEntry.HourlyRate");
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
        if (!rate.IsNull() && rate.Compare(zero) < 0)
            return FailWithFieldError(host, String(u"RateEntry.HourlyRate"),
                                      String(u"The rate can not be less than 0."));
    }

    const String* fieldName = host.GetFormValue(u"RateId.FieldName");
    if (!fieldName)
        Refuse(String(u"No RateId.FieldName supplied."));
    const std::u16string_view nameView = fieldName->GetView();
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

    ISQLDatabase* database = host.GetDatabase();
    VSQLRowSet entryRows(database, u"TaskRateEntry");
    Row* entry = nullptr;
    if (!add) {
        const String* id = host.GetFormValue(u"RateId.Id");
        if (id) {
            VSQLReference entryId;
            entryId.FromText(id->GetText());
            if (!entryId.IsNull())
                entryRows.Select(WhereEqual(u"Id", entryId), nullptr, 0, -1);
        }
        if (entryRows.GetRowCount() != 1)
            Refuse(String(u"Record has been deleted."));
        entry = &entryRows.GetRow(0);
    } else if (entries) {
        entry = entryRows.AddRow();
    }

    std::vector<std::pair<const char16_t*, VSQLReference>> keys;
    for (const char16_t* key : keyFields)
        keys.emplace_back(key, VSQLReference(SQL_NULLABLE));
    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem& item = *form.GetItem(i);
        const std::u16string_view name = Unmarked(item.GetName());
        const size_t first = name.find(u'.');
        if (first != std::u16string_view::npos && entries && entry &&
            String(name.substr(0, first)).CompareIgnoringCase(String(u"RateEntry")) == 0) {
            if (IsEntryKey(name.substr(name.find_last_of(u"*$+.") + 1)))
                continue;
            const String page = host.StoreFieldValue(*entry, String(name), &item.GetValue());
            if (!page.IsEmpty())
                return page;
            continue;
        }
        for (auto& [key, value] : keys)
            if (String(name).CompareIgnoringCase(String(key)) == 0 && !item.GetValue().IsEmpty())
                value.FromText(item.GetValue().GetText());
    }

    // The owner row, by its own key only.
    const OwnerKey* ownerKey = nullptr;
    for (const OwnerKey& candidate : ownerKeys)
        if (tablePart.CompareIgnoringCase(String(candidate.table)) == 0)
            ownerKey = &candidate;
    if (!ownerKey || !DescribesRate(database, ownerKey->table))
        InvalidOwnerKey();
    std::optional<VSQLQuery> condition;
    for (const auto& [column, field] : ownerKey->columns) {
        if (!column)
            continue;
        const VSQLReference* value = nullptr;
        for (const auto& [key, posted] : keys)
            if (String(key).CompareIgnoringCase(String(field)) == 0)
                value = &posted;
        if (!value || value->IsNull())
            InvalidOwnerKey();
        const VSQLQuery term = WhereEqual(column, *value);
        condition = condition ? WhereAnd(*condition, term) : term;
    }
    VSQLRowSet owners(database, ownerKey->table);
    owners.Select(*condition, nullptr, 0, 1);
    if (owners.GetRowCount() == 0)
        InvalidOwnerKey();

    VSQLTransaction transaction(database);
    VSQLRowSet rates(database, u"TaskRate");
    if (rateType.Value() != 9) {
        VSQLDatum& ownerRate = owners.GetRow(0).GetField(u"TaskRateId");
        if (!ownerRate.IsNull())
            rates.Select(WhereEqual(u"Id", ownerRate), nullptr, 0, 1);
        if (rates.GetRowCount() == 0) {
            // A new rate belongs to its owner from the start.
            rates.AddRow();
            rates.Insert(1);
            ownerRate = rates.GetRow(0).GetField(u"Id");
            owners.Update();
        }
    }
    if (entries) {
        const VSQLDatum rateId = rates.GetRow(0).GetField(u"Id");
        VSQLRowSet latest(database, u"TaskRateEntry");
        const VSQLSortOrder newestFirst =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"EffectiveDate", 1)});
        latest.Select(WhereEqual(u"TaskRateId", rateId), &newestFirst, 0, 1);
        bool unchanged = latest.GetRowCount() == 1;
        for (const char16_t* column : {u"CurrencyId", u"HourlyRate", u"Description"})
            if (unchanged && !(latest.GetRow(0).GetField(column) == entry->GetField(column)))
                unchanged = false;
        if (!add) {
            entryRows.Update();
        } else if (!unchanged) {
            VSQLDatum& effective = entry->GetField(u"EffectiveDate");
            effective.SetValue(VBLClock::Today());
            const String posted = PostedText(host, u"*RateEntry.EffectiveDate");
            if (!posted.Trim().IsEmpty() &&
                !VFormValidation::ReadDate(posted, Formats(host), effective))
                return FailWithFieldError(host, String(u"RateEntry.EffectiveDate"),
                                          String(u"Invalid entry in field."));
            VSQLRowSet same(database, u"TaskRateEntry");
            same.Select(WhereAnd(WhereEqual(u"TaskRateId", rateId),
                                 WhereEqual(u"EffectiveDate", effective)),
                        nullptr, 0, 1);
            if (same.GetRowCount() > 0) {
                host.SetVariable(String(u"_error"), String(u"This rate already exists"));
                host.SetVariable(String(u"_errorfield"), String(u"RateEntry.EffectiveDate"));
                return PostedText(host, u"ratepage");
            }
            entry->GetField(u"TaskRateId") = rateId;
            entryRows.Insert();
        }
    }
    transaction.Commit();
    return SuccessPage(host);
}

String UpdateReportPeriod(IAdminModuleHost& host) {
    if (ReadFunction(host, u"updatereportperiod") == Function::Delete)
        return DeletePeriodDefinitions(host);
    const bool add = Same(*host.GetFormValue(u"function"), u"add");
    host.EchoPostedForm();
    if (Posted(host, u"donothing") || Posted(host, u"donothing.x"))
        return String();
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetCurrentPage());
    if (const String* next = host.GetFormValue(u"continuepage"))
        return *next;

    ISQLDatabase* database = host.GetDatabase();
    bool manual = false;
    const PeriodTable* table = nullptr;
    VSQLRowSet rows;
    Row* row = nullptr;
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
        if (Same(column, u"ReportPeriodTypeId") && item.GetValue().GetView() == u"6")
            manual = true;
        if (!table) {
            table = FindPeriodTable(tableName.GetView());
            if (!table)
                continue;
            rows.SetTableByName(database, table->table);
            row = rows.AddRow();
        }
        if (tableName.CompareIgnoringCase(String(table->table)) != 0)
            continue;
        if (Same(column, u"ReportPeriodOffset")) {
            offsetText = item.GetValue();
            continue;
        }
        if (Same(column, u"EffectiveDate") || Same(column, u"ReportPeriodTypeId") ||
            Same(column, u"PeriodCorrectionType") ||
            (table->ownerColumn && Same(column, table->ownerColumn))) {
            const String page = host.StoreFieldValue(*row, String(name), &item.GetValue());
            if (!page.IsEmpty())
                return page;
        }
    }
    const String tableName = table ? String(table->table) : String();
    // A manual kind's offset is the last day of its first period, in the user's date format.
    VSQLDate endDate;
    auto readEndDate = [&]() -> bool {
        if (VFormValidation::ReadDate(*offsetText, Formats(host), endDate))
            return !endDate.IsNull();
        host.SetVariable(String(u"_error"), String(u"Invalid type of entry in the field"));
        host.SetVariable(String(u"_errorfield"), tableName + u".reportPeriodOffset");
        return false;
    };
    if (manual && offsetText && !readEndDate())
        return host.GetCurrentPage();
    if (offsetText && row) {
        const VSQLDatum& kindDatum = row->GetField(u"ReportPeriodTypeId");
        if (kindDatum.IsNull())
            Refuse(String(u"Invalid ReportPeriodTypeId."));
        const uint32_t kind = kindDatum.Value();
        VSQLDatum& offset = row->GetField(u"ReportPeriodOffset");
        if (kind == 6) {
            if (!manual && !readEndDate())
                return host.GetCurrentPage();
            const VSQLDatum& effective = row->GetField(u"EffectiveDate");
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
        if (kind < 1 || kind > 6)
            Refuse(String(u"Invalid ReportPeriodTypeId."));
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
    if (!row || row->GetField(u"EffectiveDate").IsNull() ||
        (table->ownerColumn && row->GetField(table->ownerColumn).IsNull()))
        Refuse(String(u"Primary key for record has not been specified."));
    try {
        VSQLTransaction transaction(database);
        if (add)
            rows.Insert();
        else
            rows.Update();
        transaction.Commit();
    } catch (const VSoftException&) {
        host.SetVariable(String(u"_error"), String(u"Record already exists."));
        return host.GetCurrentPage();
    }
    return SuccessPage(host);
}

String UpdateExpenseType(IAdminModuleHost& host) {
    const Function function = ReadFunction(host, u"updateexpensetype");
    if (function == Function::Delete)
        return host.DeleteRecords(u"ExpenseType");
    host.EchoPostedForm();
    host.SetVariable(String(u"ExpenseTypeRate"), PostedText(host, u"*ExpenseTypeRate"));
    host.SetVariable(String(u"RateEntryCurrencyId"), PostedText(host, u"*RateEntryCurrencyId"));
    if (Posted(host, u"donothing") || Posted(host, u"donothing.x")) {
        host.SetVariable(String(u"_donothing"), String(u"1"));
        return String();
    }
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetCurrentPage());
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
            if (value.IsEmpty())
                continue;
            try {
                type->SetNetFormula(VBLExpenseFormula(VBLExpenseFormula::NET, value));
            } catch (const VBLObjectSoftException& e) {
                return FailWithFieldError(host, String(u"ExpenseType.NetFormula"), e.GetMessage());
            }
        } else {
            for (unsigned int info = 0; info < VBLExpenseType::infoCount; ++info)
                if (Same(column, (u"Info" + Vantrel::DecimalText(info + 1)).GetText()))
                    type->SetInfoField(info, value);
        }
    }

    VBLExpenseTypeTaxCodeSet taxCodes(database);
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
    type->SetTaxCodeSet(taxCodes);
    try {
        type->Save();
    } catch (const VException&) {
        host.EchoPostedForm();
        return FailWithFieldError(host, String(u"ExpenseType.Name"),
                                  String(u"Record already exists."));
    }
    transaction.Commit();
    return SuccessPage(host);
}

} // namespace VRateEditors
