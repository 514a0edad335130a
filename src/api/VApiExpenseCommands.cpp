// The XML API's expense commands: tax codes and payment methods read, expense types read,
// added, changed and deleted, and expense sheets read. An expense type is flat (a gross-to-net
// formula) or rated (a rate per unit, kept from the earliest date, and the unit's name); the API
// never turns one kind into the other. Versions before 7 list a type's tax codes by Id only.
#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/ApiText.h"
#include "api/ApiUserDefinedFields.h"
#include "api/ApiValueWriters.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/ZQAPIException.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/expenses/VBLExpenseType.h"
#include "business/money/VBLMoney.h"
#include "business/organisation/VBLTimeOff.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VXmlOutput.h"

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

using ApiText::Named;

// Writes one tax code; without detailed information the element holds at most the Id. The record
// stores whether it is disabled, so the Enabled element carries the opposite.
void WriteTaxCode(VXmlOutput& output, VBLTaxCode& taxCode, bool detailed) {
    output.StartElement(u"TaxCode");
    output.OpenChildren();
    if (!taxCode.IsNull())
        output.WriteElement(u"Id", taxCode.GetId());
    if (detailed) {
        output.StartElement(u"Name", taxCode.GetName().GetText());
        output.StartElement(u"Formula", taxCode.GetFormula().GetText().GetText());
        output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(!taxCode.IsDisabled()));
    }
    output.EndElement();
}

// Follows the pattern of WriteTaxCode, with a description in place of the formula.
void WritePaymentMethod(VXmlOutput& output, VBLPaymentMethod& method, bool detailed) {
    output.StartElement(u"PaymentMethod");
    output.OpenChildren();
    if (!method.IsNull())
        output.WriteElement(u"Id", method.GetId());
    if (detailed) {
        output.StartElement(u"Name", method.GetName().GetText());
        output.StartElement(u"Description", method.GetDescription().GetText());
        output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(!method.IsDisabled()));
    }
    output.EndElement();
}

// The form for version 7, which gives each tax code with the formula this expense type uses for
// it. That formula belongs to the pairing and is read from the entry, not from the tax code.
void WriteExpenseTypeTaxCode(VXmlOutput& output, const VBLExpenseTypeTaxCode& entry) {
    output.StartElement(u"ExpenseTypeTaxCode");
    output.OpenChildren();
    output.WriteElement(u"TaxCodeId", entry.GetId());
    output.StartElement(u"Formula", entry.GetFormula().GetText().GetText());
    output.EndElement();
}

// Writes an expense type for queries and for the answers to adding and changing. The version
// matters only for the tax codes at the end; the elements before them are the same for each
// version.
void WriteExpenseType(VXmlOutput& output, VBLExpenseType& type, bool detailed, int version) {
    output.StartElement(u"ExpenseType");
    output.OpenChildren();
    if (!type.IsNull())
        output.WriteElement(u"Id", type.GetId());
    if (detailed) {
        output.StartElement(u"Name", type.GetName().GetText());
        output.StartElement(u"Description", type.GetDescription().GetText());
        output.StartElement(u"Code", type.GetCode().GetText());
        output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(!type.IsDisabled()));
        // The kind decides which elements exist: a rated type has Rate and QuantityName, any other
        // has GrossToNetFormula. A reader can tell them apart by RateType, which comes first.
        if (type.HasTaskRate()) {
            output.StartElement(u"RateType", u"Rated");
            // An empty history has no rate to write: ERROR_OUTOFRANGE.
            VBLMoney rate = type.GetExpenseHistoricalRateSet().GetAt(0).GetRate();
            WriteMoney(output, rate, u"Rate");
            output.StartElement(u"QuantityName", type.GetExpenseUnitLabel().GetText());
        } else {
            output.StartElement(u"RateType", u"Flat");
            output.StartElement(u"GrossToNetFormula", type.GetNetFormula().GetText().GetText());
        }
        VBLExpenseTypeTaxCodeSet taxCodes = type.GetTaxCodeSet();
        for (unsigned int i = 0; i < taxCodes.GetCount(); ++i) {
            const VBLExpenseTypeTaxCode entry = taxCodes.GetObjectAt(i);
            // For a type with tax codes 5 and 8, version 6 gets two plain TaxCodeId elements,
            // while version 7 gets two ExpenseTypeTaxCode elements, each with an Id and a formula.
            if (version < 7)
                output.WriteElement(u"TaxCodeId", entry.GetId());
            else
                WriteExpenseTypeTaxCode(output, entry);
        }
    }
    output.EndElement();
}

// The rate from the earliest date, in place of the one there.
void SetBaseRate(VXmlCallbackDocument& command, const VApiContextRef& context,
                 VBLExpenseType& type) {
    // The amount is read from the element at the cursor, so the caller must have moved to "Rate"
    // first.
    const VBLMoney rate = ReadAmount(context, command, false);
    const VSQLDatum earliest = VSQLDateMin::VSQLDateMinFromValue(sql_date::MinimumDate());
    VBLRateHistory history = type.GetExpenseHistoricalRateSet();
    // The entry at the earliest date is removed before the new one is added, so that date has a
    // single rate. Entries at later dates are left alone.
    history.RemoveHistoricalObject(earliest);
    history.AddHistoricalObject(VBLRateEntry(rate, earliest));
    // The history was changed as a local object; handing it back is what gives the type its new
    // rate.
    type.SetExpenseHistoricalRateSet(history);
}

// Name, Code, Description and Enabled, each when present (Name required when adding).
void ApplyExpenseTypeTexts(VXmlCallbackDocument& command, VBLExpenseType& type, bool adding) {
    // Each search goes forward from the cursor, so it starts with a reset. That lets the request
    // give the elements in any order.
    command.ResetCurrent();
    // When adding, the search is skipped and the name is read in any case, so its absence is
    // reported. When changing, a command without Name keeps the old one.
    if (adding || command.FindNextElement(u"Name"))
        type.SetName(ReadChildText(command, u"Name", false));
    command.ResetCurrent();
    if (command.FindNextElement(u"Code"))
        type.SetCode(command.GetText());
    command.ResetCurrent();
    // An element that is present but empty still sets the text, so a description can be cleared;
    // leaving the element out keeps it.
    if (command.FindNextElement(u"Description"))
        type.SetDescription(command.GetText());
    command.ResetCurrent();
    if (command.FindNextElement(u"Enabled")) {
        VSQLBit enabled(SQL_NULLABLE);
        ReadElementValue(command, enabled, false, true);
        // Enabled 0 sets disabled to true and Enabled 1 sets it to false.
        type.SetDisabled(enabled.ValueBit() == 0);
    }
}

// Each ExpenseTypeTaxCodeAdd in place of the same tax code, then each ExpenseTypeTaxCodeDel.
void ApplyTaxCodes(VXmlCallbackDocument& command, const VApiContextRef& context,
                   VBLExpenseType& type, bool adding) {
    // Works on the type's present set and hands it back at the end. An error thrown on the way,
    // such as a tax code reference that cannot be resolved, therefore leaves the type's own set
    // untouched.
    VBLExpenseTypeTaxCodeSet taxCodes = type.GetTaxCodeSet();
    command.ResetCurrent();
    while (command.FindNextElement(u"ExpenseTypeTaxCodeAdd")) {
        // The children are entered to read the reference and the formula, then left again so that
        // the loop's next search continues among the siblings of this element.
        command.EnterElement();
        const VSQLDatum id =
            ReadRequiredReference(context, command, u"TaxCodeRef", &ReadTaxCodeRef);
        const String formula = ReadChildText(command, u"Formula", false);
        command.LeaveElement();
        const VBLExpenseTypeTaxCode entry(VBLTaxCode(context.database, id),
                                          VBLExpenseFormula(VBLExpenseFormula::TAX, formula));
        // Removing first makes a repeated tax code a replacement: if the type already has tax code
        // 5, adding 5 with another formula leaves one entry with the new formula.
        taxCodes.RemoveObject(entry);
        taxCodes.AddObject(entry);
    }
    command.ResetCurrent();
    // Deletions run after all additions whatever their order in the request, so a tax code named
    // in both ends up removed. When adding a type, the deletion elements are not looked at.
    while (!adding && command.FindNextElement(u"ExpenseTypeTaxCodeDel")) {
        command.EnterElement();
        const VSQLDatum id =
            ReadRequiredReference(context, command, u"TaxCodeRef", &ReadTaxCodeRef);
        command.LeaveElement();
        // The entry to remove is built from the tax code alone, without a formula, so the set has
        // to match entries by their tax code.
        taxCodes.RemoveObject(VBLExpenseTypeTaxCode(VBLTaxCode(context.database, id)));
    }
    type.SetTaxCodeSet(taxCodes);
}

// Bounds the slots asked for in ExpenseSheetQuery. It has to agree with the UDF columns that
// EntryFields selects, because an enabled slot without its column could not be written.
constexpr unsigned int expenseEntryFieldCount = 5;

// Id, Name, Enabled (and Code where the record has one), as the reference views offer them.
VSearchFieldMap RecordFields(bool withCode) {
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    if (withCode)
        fields.Add(u"Code", TYPE_CHAR, nullptr, u"Code");
    // Shared by the queries for tax codes, payment methods and expense types, so a field added
    // here has to exist in the views of all three.
    fields.Add(u"Enabled", TYPE_BIT, nullptr, u"Enabled");
    return fields;
}

// The columns WriteExpenseSheetSummary and the detailed part of ExpenseSheetQuery read, together
// with Date and Id, which SelectOnce sorts by.
VSQLFieldList SheetFields() {
    return VSQLFieldList::OfNames({u"Id", u"UserId", u"FirstName", u"LastName", u"LoginName",
                                   u"Date", u"Description", u"ReimbursementCurrencyId",
                                   u"ApprovalStatus", u"LastModified"});
}

// Here "Id" and "Date" are the sheet's, while the entry's own are "ExpenseEntryId" and
// "ExpenseEntryDate". The sheet's pair is needed for sorting and for matching entries to their
// sheet.
VSQLFieldList EntryFields() {
    VSQLFieldList fields = VSQLFieldList::OfNames(
        {u"Id", u"Date", u"ExpenseEntryId", u"ExpenseEntryDate", u"Description", u"ExpenseTypeId",
         u"ExpenseEntry_ProjectId", u"ExpenseEntry_ClientId", u"CurrencyId", u"RateType", u"Rate",
         u"Quantity", u"NetAmount", u"Amount", u"PaymentMethodId", u"ExchangeValue",
         u"RequestReimbursement", u"Billable"});
    // Adds TaxCodeId1, TaxAmount1 and UDF1 up to the same three with 5, the names
    // WriteExpenseSheetEntry puts together again.
    for (int n = 1; n <= 5; ++n) {
        fields.AddField(String(u"TaxCodeId") + String(n, 10));
        fields.AddField(String(u"TaxAmount") + String(n, 10));
        fields.AddField(String(u"UDF") + String(n, 10));
    }
    return fields;
}

// The rows of the view that meet the condition, by date and Id (and the key when given), each
// once: the views repeat a sheet's rows once per entry.
std::vector<const Row*> SelectOnce(VSQLRowSet& rows, const VSQLQuery& condition,
                                   const char16_t* key) {
    // Sorting puts repeated rows next to one another, which the comparison below relies on. The
    // key comes last, so a sheet's entries stay together.
    const VSQLSortOrder sort =
        key ? VSQLSortOrder::VSQLSortOrderFromFields(
                  {VSQLSortField(u"Date"), VSQLSortField(u"Id"), VSQLSortField(key)})
            : VSQLSortOrder::VSQLSortOrderFromFields(
                  {VSQLSortField(u"Date"), VSQLSortField(u"Id")});
    rows.Select(condition, &sort);
    // The pointers refer to rows held by the row set, so the caller must keep that set alive and
    // must not select into it again while using them.
    std::vector<const Row*> once;
    const char16_t* unique = key ? key : u"Id";
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        // Only the last row kept is compared: sheet Ids 4, 4, 7 give the first and third rows. Had
        // they come as 4, 7, 4, the second 4 would be kept too.
        if (once.empty() || once.back()->GetField(unique).Value() != row.GetField(unique).Value())
            once.push_back(&row);
    }
    return once;
}

// The part of a sheet written with or without details. The user's Id appears twice, once directly
// and once inside ExpenseUser with the names.
void WriteExpenseSheetSummary(VXmlOutput& output, const Row& sheet) {
    output.WriteElement(u"Id", sheet.GetField(u"Id"));
    output.WriteElement(u"UserId", sheet.GetField(u"UserId"));
    output.StartElement(u"ExpenseUser");
    output.OpenChildren();
    output.WriteElement(u"Id", sheet.GetField(u"UserId"));
    for (const char16_t* name : {u"FirstName", u"LastName", u"LoginName"})
        output.WriteElement(name, sheet.GetField(name));
    output.EndElement();
    output.WriteElement(u"Date", sheet.GetField(u"Date"));
    output.WriteElement(u"Description", sheet.GetField(u"Description"));
}

// Writes one entry from a row of the entry view. The fields argument holds the enabled slots,
// which the caller reads once for all entries.
void WriteExpenseSheetEntry(ISQLDatabase* database, VXmlOutput& output, const Row& entry,
                            const std::vector<unsigned int>& fields) {
    output.StartElement(u"ExpenseSheetEntry");
    output.OpenChildren();
    output.WriteElement(u"Id", entry.GetField(u"ExpenseEntryId"));
    output.WriteElement(u"Date", entry.GetField(u"ExpenseEntryDate"));
    output.WriteElement(u"Description", entry.GetField(u"Description"));
    output.WriteElement(u"ExpenseTypeId", entry.GetField(u"ExpenseTypeId"));
    output.WriteElement(u"ProjectId", entry.GetField(u"ExpenseEntry_ProjectId"));
    output.WriteElement(u"ClientId", entry.GetField(u"ExpenseEntry_ClientId"));
    output.WriteElement(u"CurrencyId", entry.GetField(u"CurrencyId"));
    const VSQLDatum& rateType = entry.GetField(u"RateType");
    output.WriteElement(u"RateType", rateType);
    // "Flat" is compared exactly as the view stores it, and any other rate type takes the rated
    // form. Both branches leave their element open for the shared EndElement that follows.
    if (rateType.ValueString() == u"Flat") {
        output.StartElement(u"FlatExpense");
        output.OpenChildren();
        output.WriteElement(u"Amount", entry.GetField(u"Amount"));
        output.WriteElement(u"NetAmount", entry.GetField(u"NetAmount"));
    } else {
        output.StartElement(u"RatedExpense");
        output.OpenChildren();
        output.WriteElement(u"Rate", entry.GetField(u"Rate"));
        output.WriteElement(u"Quantity", entry.GetField(u"Quantity"));
        output.WriteElement(u"NetAmount", entry.GetField(u"NetAmount"));
        output.WriteElement(u"Amount", entry.GetField(u"Amount"));
    }
    output.EndElement();
    for (int n = 1; n <= 5; ++n) {
        const VSQLDatum& taxCode = entry.GetField((String(u"TaxCodeId") + String(n, 10)).GetText());
        // The tax positions may have gaps: with TaxCodeId1 null and TaxCodeId2 set, one
        // AssignedTaxCode is written, and its amount comes from TaxAmount2.
        if (taxCode.IsNull())
            continue;
        output.StartElement(u"AssignedTaxCode");
        output.OpenChildren();
        output.WriteElement(u"TaxCodeId", taxCode);
        output.WriteElement(u"Amount",
                            entry.GetField((String(u"TaxAmount") + String(n, 10)).GetText()));
        output.EndElement();
    }
    output.WriteElement(u"PaymentMethodId", entry.GetField(u"PaymentMethodId"));
    const VSQLDatum& exchange = entry.GetField(u"ExchangeValue");
    // A null rate still gives the element, with empty text; the null is caught first so that only
    // an actual value is formatted.
    output.StartElement(u"ExchangeRate",
                        exchange.IsNull() ? u"" : exchange.Format(u"%i%p%6d").GetText());
    output.WriteElement(u"RequestReimbursement", entry.GetField(u"RequestReimbursement"));
    output.WriteElement(u"Billable", entry.GetField(u"Billable"));
    for (unsigned int slot : fields) {
        // Slot 0 reads "UDF1" and slot 4 reads "UDF5", the last one EntryFields selects.
        const VSQLDatum& stored =
            entry.GetField((String(u"UDF") + String(static_cast<int>(slot) + 1, 10)).GetText());
        const auto value =
            VBLUserDefinedField::GetNewUserDefinedField(database, UDF_EXPENSE_ENTRY, slot)
                ->CreateValue(stored.IsNull() ? String() : stored.ValueString());
        WriteFieldValue(output, slot, *value);
    }
    output.EndElement();
}

} // namespace

void VApiHandler::TaxCodeQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const bool detailed = IsDetailedInformation(command);
    // Passes neither a sort order nor a writer for a blank record, unlike the query for expense
    // types, which supplies the latter.
    RunObjectQuery(command, RecordFields(false), u"XMLAPI_TaxCode", nullptr, nullptr,
                   [&](const Row& row) {
                       // The view serves to find the records; what is written comes from an object
                       // built with the row's Id.
                       VBLTaxCode taxCode(database, row.GetField(u"Id"));
                       WriteTaxCode(*m_output, taxCode, detailed);
                   });
}

void VApiHandler::PaymentMethodQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const bool detailed = IsDetailedInformation(command);
    RunObjectQuery(command, RecordFields(false), u"XMLAPI_PaymentMethod", nullptr, nullptr,
                   [&](const Row& row) {
                       VBLPaymentMethod method(database, row.GetField(u"Id"));
                       WritePaymentMethod(*m_output, method, detailed);
                   });
}

void VApiHandler::ExpenseTypeQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const bool detailed = IsDetailedInformation(command);
    VSearchFieldMap fields = RecordFields(true);
    // Lets a search tell rated types from flat ones, a field the other two record queries do not
    // have.
    fields.Add(u"RateType", TYPE_CHAR, nullptr, u"RateType");
    RunObjectQuery(
        command, fields, u"XMLAPI_ExpenseType", nullptr,
        [&] {
            // The blank type is written with full details whatever the command asks for. It has no
            // Id of its own to pass on.
            VBLExpenseType type(database);
            WriteExpenseType(*m_output, type, true, m_version);
        },
        [&](const Row& row) {
            VBLExpenseType type(database, row.GetField(u"Id"));
            WriteExpenseType(*m_output, type, detailed, m_version);
        });
}

// The permission is tested before the command is entered. The kind is read next, since it decides
// which object is built and which elements are looked for.
void VApiHandler::ExpenseTypeAdd(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    HasPermission(String(u"AddExpenseCodes"), true);
    command.EnterElement();
    // Any text other than "Rated" leads to a flat type, while the element itself must be present.
    const bool rated = Named(ReadChildText(command, u"RateType", false), u"Rated");
    VBLExpenseType type = rated ? VBLRatedExpenseType(database) : VBLExpenseType(database);
    RunTranslated([&] {
        if (rated) {
            // A rated type cannot be added without a rate, and SetBaseRate expects the cursor on
            // that element.
            RequireChildElement(command, u"Rate");
            SetBaseRate(command, GetContextRef(), type);
            type.SetExpenseUnitLabel(ReadChildText(command, u"QuantityName", false));
        } else {
            command.ResetCurrent();
            // The formula is optional for a flat type; without it the new object keeps the formula
            // it was built with.
            if (command.FindNextElement(u"GrossToNetFormula"))
                type.SetNetFormula(VBLExpenseFormula(VBLExpenseFormula::NET, command.GetText()));
        }
        ApplyExpenseTypeTexts(command, type, true);
        ApplyTaxCodes(command, GetContextRef(), type, true);
        // Saving comes last, so an error in any of the elements before it ends the command with
        // nothing written for the type.
        type.Save();
    });
    // The Id is taken after Save, once the new type has been written.
    AnswerSaved(type.GetId(), [&] { WriteExpenseType(*m_output, type, true, m_version); });
}

void VApiHandler::ExpenseTypeMod(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    HasPermission(String(u"EditExpenseCodes"), true);
    command.EnterElement();
    const VSQLDatum id =
        ReadRequiredReference(GetContextRef(), command, u"ExpenseTypeRef", &ReadExpenseTypeRef);
    VBLExpenseType type(database, id);
    RunTranslated([&] {
        // The kind comes from the stored type, not from the command, and decides which elements
        // below are considered.
        const bool rated = type.HasTaskRate();
        command.ResetCurrent();
        // RateType may be left out. When given it must agree with the stored kind: "Rated" sent
        // for a flat type is refused as a bad value, and so is "Flat" for a rated one.
        if (command.FindNextElement(u"RateType") && Named(command.GetText(), u"Rated") != rated)
            ThrowTagError(API_BAD_VALUE, String(u"RateType"));
        command.ResetCurrent();
        if (rated) {
            if (command.FindNextElement(u"Rate"))
                SetBaseRate(command, GetContextRef(), type);
            // The search for Rate has moved the cursor, so a QuantityName standing before it would
            // otherwise be missed.
            command.ResetCurrent();
            if (command.FindNextElement(u"QuantityName"))
                type.SetExpenseUnitLabel(ReadChildText(command, u"QuantityName", false));
        } else if (command.FindNextElement(u"GrossToNetFormula")) {
            // Reached only for a flat type. A GrossToNetFormula sent for a rated type is not
            // looked at, just as Rate and QuantityName are not for a flat one.
            type.SetNetFormula(VBLExpenseFormula(VBLExpenseFormula::NET, command.GetText()));
        }
        ApplyExpenseTypeTexts(command, type, false);
        ApplyTaxCodes(command, GetContextRef(), type, false);
        type.Save();
    });
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    WriteExpenseType(*m_output, type, true, m_version);
}

void VApiHandler::ExpenseTypeDel(VXmlCallbackDocument& command) {
    HasPermission(String(u"DeleteExpenseCodes"), true);
    command.EnterElement();
    const VSQLDatum id =
        ReadRequiredReference(GetContextRef(), command, u"ExpenseTypeRef", &ReadExpenseTypeRef);
    VBLExpenseType type(m_request.database, id);
    // The success result follows the deletion, so it is written only when Delete has returned
    // without throwing.
    RunTranslated([&] { type.Delete(); });
    WriteCommandResult(VApiStatus());
}

// Answers in two passes: one select finds the sheets, a second finds their entries when details
// are wanted, and one loop then joins the two lists in memory. This spares a select for each
// sheet.
void VApiHandler::ExpenseSheetQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    // References are searched through an element of their own with a reader that resolves it, so a
    // user can be named in the ways ReadUserRef accepts.
    fields.Add(u"UserId", TYPE_REFERENCE, &ReadUserRef, u"UserRef");
    fields.Add(u"SupervisorId", TYPE_REFERENCE, &ReadUserRef, u"SupervisorRef");
    fields.Add(u"Date", TYPE_DATE, nullptr, u"Date");
    fields.Add(u"ApprovalStatus", TYPE_CHAR, nullptr, u"ApprovalStatus");
    fields.Add(u"LastModified", TYPE_DATETIME, nullptr, u"LastModified");
    fields.Add(u"ProjectId", TYPE_REFERENCE, &ReadProjectRef, u"ProjectRef");
    fields.Add(u"ClientId", TYPE_REFERENCE, &ReadClientRef, u"ClientRef");
    fields.Add(u"DepartmentId", TYPE_REFERENCE, &ReadIdRef, u"DepartmentRef");
    fields.Add(u"EmployeeTypeId", TYPE_REFERENCE, &ReadEmployeeTypeRef, u"EmployeeTypeRef");
    const bool detailed = IsDetailedInformation(command);
    command.EnterElement();
    VSQLQuery condition;
    // When no condition comes out of the search parameters, the command ends here without
    // selecting or writing anything itself.
    if (!ReadSearchParam(command, fields, condition))
        return;
    // Narrows the search to the users whose sheets the session may read. It must happen before the
    // first select, as both selects take their rows from this one condition.
    condition = WithinScope(condition, ReadableUsers(u"UserId", true));
    // The same condition runs on both views, so a field offered for searching needs its column in
    // each of them.
    VSQLRowSet sheetRows(database, u"XMLAPI_Expense", SheetFields());
    const std::vector<const Row*> sheets = SelectOnce(sheetRows, condition, nullptr);
    VSQLRowSet entryRows(database, u"XMLAPI_Expense_Row", EntryFields());
    std::vector<const Row*> entries;
    // Without details the list stays empty and the entry view is not read.
    if (detailed)
        entries = SelectOnce(entryRows, condition, u"ExpenseEntryId");
    const std::vector<unsigned int> enabled =
        EnabledFieldSlots(database, UDF_EXPENSE_ENTRY, expenseEntryFieldCount);
    // Written after the selects, so an error in either of them comes before any success in the
    // output.
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    // Both selections share their order, so each sheet's entries follow one another.
    std::size_t next = 0;
    for (const Row* sheet : sheets) {
        m_output->StartElement(u"ExpenseSheet");
        m_output->OpenChildren();
        WriteExpenseSheetSummary(*m_output, *sheet);
        if (detailed) {
            m_output->WriteElement(u"ReimbursementCurrencyId",
                                   sheet->GetField(u"ReimbursementCurrencyId"));
            m_output->WriteElement(u"ApprovalStatus", sheet->GetField(u"ApprovalStatus"));
            m_output->WriteElement(u"LastModified", sheet->GetField(u"LastModified"));
            const uint32_t id = sheet->GetField(u"Id").Value();
            // The position only moves forward. With sheets 4 and 7 and entries belonging to 4, 4,
            // 7, the first sheet takes two entries and stops at the third, which the next sheet
            // takes. An entry whose sheet is not in the list would hold up all those after it, so
            // both selects must keep the same condition and leading sort fields.
            for (; next < entries.size() && entries[next]->GetField(u"Id").Value() == id; ++next)
                WriteExpenseSheetEntry(database, *m_output, *entries[next], enabled);
        }
        m_output->EndElement();
    }
}
