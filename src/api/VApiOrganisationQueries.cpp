// The read-only queries of the XML API on how the company is organised: user group sets, user
// groups, currencies and their exchange value histories, employee types and departments. They share
// the shape of most queries (RunObjectQuery) and test no permission beyond the login.
#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/ApiUserDefinedFields.h"
#include "api/ApiValueWriters.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/money/VBLCurrency.h"
#include "business/organisation/VBLDepartment.h"
#include "business/organisation/VBLEmployeeType.h"
#include "business/people/VBLUserGroup.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VXmlOutput.h"

using Vantrel::String;

void VApiHandler::RunObjectQuery(VXmlCallbackDocument& command, const VSearchFieldMap& fields,
                                 const char16_t* view, const VSQLSortOrder* order,
                                 const std::function<void()>& writeDefault,
                                 const std::function<void(const Row&)>& writeRow,
                                 const VSQLQuery& scope) {
    command.EnterElement();
    if (writeDefault && command.FindNextElement(u"DefaultInformation")) {
        WriteCommandResult(VApiStatus());
        m_output->OpenChildren();
        writeDefault();
        return;
    }
    VSQLQuery condition;
    if (!ReadSearchParam(command, fields, condition))
        return;
    condition = WithinScope(condition, scope);
    VSQLRowSet rows(m_request.database, view);
    rows.Select(condition, order);
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    for (int i = 0; i < rows.GetRowCount(); ++i)
        writeRow(rows.GetRow(i));
}

bool VApiHandler::ReadSearchParam(VXmlCallbackDocument& command, const VSearchFieldMap& fields,
                                  VSQLQuery& condition,
                                  const std::function<void(VXmlCallbackDocument&)>& prepare) {
    command.ResetCurrent();
    if (!command.FindNextElement(u"SearchParam")) {
        WriteCommandResult(VApiStatus());
        return false;
    }
    if (prepare)
        prepare(command);
    BuildSearchCondition(condition, GetContextRef(), command, fields, String(u"and"));
    return true;
}

void VApiHandler::AnswerSaved(const VSQLDatum& id, const std::function<void()>& write) {
    RecordAssignedId(id);
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    write();
}

namespace {

void WriteUserGroupSet(VXmlOutput& output, VBLUserGroupSet& set) {
    output.StartElement(u"UserGroupSet");
    output.OpenChildren();
    if (!set.IsNull())
        output.WriteElement(u"Id", set.GetId());
    output.StartElement(u"Name", set.GetName().GetText());
    output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(!set.IsDisabled()));
    output.EndElement();
}

void WriteUserGroup(VXmlOutput& output, VBLUserGroup& group) {
    output.StartElement(u"UserGroup");
    output.OpenChildren();
    if (!group.IsNull())
        output.WriteElement(u"Id", group.GetId());
    output.StartElement(u"Name", group.GetName().GetText());
    output.StartElement(u"Code", group.GetCode().GetText());
    output.StartElement(u"Description", group.GetDescription().GetText());
    output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(!group.IsDisabled()));
    output.WriteElement(u"UserGroupSetId", group.GetUserGroupSet().GetId());
    output.EndElement();
}

void WriteCurrency(VXmlOutput& output, VBLCurrency& currency, const VSQLDatum& baseId) {
    output.StartElement(u"Currency");
    output.OpenChildren();
    if (!currency.IsNull())
        output.WriteElement(u"Id", currency.GetId());
    output.StartElement(u"Symbol", currency.GetSymbol().GetText());
    output.StartElement(u"Name", currency.GetName().GetText());
    output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(!currency.IsDisabled()));
    const bool isBase =
        !currency.IsNull() && !baseId.IsNull() && currency.GetId().Value() == baseId.Value();
    output.WriteElement(u"IsBaseCurrency", VSQLBit::VSQLBitFromValue(isBase));
    output.EndElement();
}

void WriteEmployeeType(VXmlOutput& output, VBLEmployeeType& type, bool detailed,
                       const std::vector<unsigned int>& fields) {
    output.StartElement(u"EmployeeType");
    output.OpenChildren();
    if (!type.IsNull())
        output.WriteElement(u"Id", type.GetId());
    if (detailed) {
        output.StartElement(u"Name", type.GetName().GetText());
        output.StartElement(u"Description", type.GetDescription().GetText());
        for (unsigned int slot : fields)
            WriteFieldValue(output, slot, type.GetUserDefinedFieldValue(slot));
    }
    output.EndElement();
}

// The parent's Id comes from the department tree's row (none for the root or a new one).
void WriteDepartment(VXmlOutput& output, VBLDepartment& department, const VSQLDatum& parentId,
                     const std::vector<unsigned int>& fields) {
    output.StartElement(u"Department");
    output.OpenChildren();
    if (!department.IsNull())
        output.WriteElement(u"Id", department.GetId());
    if (!parentId.IsNull())
        output.WriteElement(u"ParentDepartmentId", parentId);
    output.StartElement(u"Name", department.GetName().GetText());
    output.StartElement(u"Code", department.GetCode().GetText());
    output.StartElement(u"Description", department.GetComments().GetText());
    output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(!department.GetDisabledSetting()));
    output.WriteElement(u"EffectiveEnabled", VSQLBit::VSQLBitFromValue(!department.GetDisabled()));
    for (unsigned int slot : fields)
        WriteFieldValue(output, slot, department.GetUserDefinedFieldValue(slot));
    output.EndElement();
}

} // namespace

void VApiHandler::EmployeeTypeQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const bool detailed = IsDetailedInformation(command);
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    const auto enabled = EnabledFieldSlots(database, UDF_EMPLOYEE_TYPE, 5);
    OfferFieldSearch(fields, enabled);
    RunObjectQuery(
        command, fields, u"XMLAPI_EmployeeType", nullptr,
        [&] {
            VBLEmployeeType type(database);
            WriteEmployeeType(*m_output, type, true, enabled);
        },
        [&](const Row& row) {
            VBLEmployeeType type(database, row.GetField(u"Id"));
            WriteEmployeeType(*m_output, type, detailed, enabled);
        });
}

void VApiHandler::DepartmentQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const bool detailed = IsDetailedInformation(command);
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"ParentDepartmentId", TYPE_REFERENCE, &ReadIdRef, u"ParentDepartmentRef");
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    fields.Add(u"Code", TYPE_CHAR, nullptr, u"Code");
    fields.Add(u"Enabled", TYPE_BIT, nullptr, u"Enabled");
    fields.Add(u"EffectiveEnabled", TYPE_BIT, nullptr, u"EffectiveEnabled");
    const auto enabled = EnabledFieldSlots(database, UDF_DEPARTMENT, 12);
    OfferFieldSearch(fields, enabled);
    const VSQLSortOrder byName = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Name")});
    RunObjectQuery(
        command, fields, u"XMLAPI_Department", &byName,
        [&] {
            VBLDepartment department(database);
            WriteDepartment(*m_output, department, VSQLReference(SQL_NULLABLE), enabled);
        },
        [&](const Row& row) {
            if (!detailed) {
                m_output->StartElement(u"Department");
                m_output->OpenChildren();
                m_output->WriteElement(u"Id", row.GetField(u"Id"));
                m_output->WriteElement(u"Name", row.GetField(u"Name"));
                m_output->EndElement();
                return;
            }
            VBLDepartment department(database, row.GetField(u"Id"));
            WriteDepartment(*m_output, department, row.GetField(u"ParentDepartmentId"), enabled);
        });
}

void VApiHandler::UserGroupSetQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    fields.Add(u"Enabled", TYPE_BIT, nullptr, u"Enabled");
    RunObjectQuery(
        command, fields, u"XMLAPI_UserGroupSet", nullptr,
        [&] {
            VBLUserGroupSet set(database);
            WriteUserGroupSet(*m_output, set);
        },
        [&](const Row& row) {
            VBLUserGroupSet set(database, row.GetField(u"Id"));
            set.LoadUserGroupSet();
            WriteUserGroupSet(*m_output, set);
        });
}

void VApiHandler::UserGroupQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    fields.Add(u"Code", TYPE_CHAR, nullptr, u"Code");
    fields.Add(u"Enabled", TYPE_BIT, nullptr, u"Enabled");
    fields.Add(u"UserGroupSetId", TYPE_REFERENCE, &ReadUserGroupSetRef, u"UserGroupSetRef");
    RunObjectQuery(
        command, fields, u"XMLAPI_UserGroup", nullptr,
        [&] {
            VBLUserGroup group(database, VSQLReference(SQL_NULLABLE));
            WriteUserGroup(*m_output, group);
        },
        [&](const Row& row) {
            VBLUserGroup group(database, row.GetField(u"Id"));
            group.LoadUserGroup();
            WriteUserGroup(*m_output, group);
        });
}

void VApiHandler::CurrencyQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const VSQLDatum baseId = VBLCurrency::GetBaseCurrencyId(database);
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"Symbol", TYPE_CHAR, nullptr, u"Symbol");
    fields.Add(u"Enabled", TYPE_BIT, nullptr, u"Enabled");
    fields.Add(u"IsBaseCurrency", TYPE_BIT, nullptr, u"IsBaseCurrency");
    RunObjectQuery(
        command, fields, u"XMLAPI_Currency", nullptr,
        [&] {
            VBLCurrency currency(database);
            WriteCurrency(*m_output, currency, baseId);
        },
        [&](const Row& row) {
            VBLCurrency currency(database, row.GetField(u"Id"));
            currency.LoadCurrencyInfo();
            WriteCurrency(*m_output, currency, baseId);
        });
}

void VApiHandler::HistoricalCurrencyExchangeRateQuery(VXmlCallbackDocument& command) {
    VSearchFieldMap fields;
    fields.Add(u"CurrencyId", TYPE_REFERENCE, &ReadCurrencyRef, u"CurrencyRef");
    fields.Add(u"HistExchgRate_ExchgRate", TYPE_NUMERIC, nullptr,
               u"HistoricalExchangeRate.ExchangeRate");
    fields.Add(u"HistExchgRate_EffDate", TYPE_DATE_MIN, nullptr,
               u"HistoricalExchangeRate.EffectiveDate");
    fields.Add(u"HistExchgRate_EffUntilDate", TYPE_DATE_MAX, nullptr,
               u"HistoricalExchangeRate.EffectiveUntilDate");
    // No defaults are offered: a DefaultInformation child is passed over.
    RunObjectQuery(
        command, fields, u"XMLAPI_HistCurExchgRate", nullptr, nullptr, [&](const Row& row) {
            VXmlOutput& output = *m_output;
            output.StartElement(u"HistoricalCurrencyExchangeRate");
            output.OpenChildren();
            output.WriteElement(u"CurrencyId", row.GetField(u"CurrencyId"));
            output.StartElement(u"HistoricalExchangeRate");
            output.OpenChildren();
            output.WriteElement(u"ExchangeRate", row.GetField(u"HistExchgRate_ExchgRate"));
            output.WriteElement(u"EffectiveDate", row.GetField(u"HistExchgRate_EffDate"));
            output.WriteElement(u"EffectiveUntilDate", row.GetField(u"HistExchgRate_EffUntilDate"));
            output.EndElement();
            output.EndElement();
        });
}
