// The read-only queries of the XML API on how the company is organised: user group sets, user
// groups, currencies and their exchange value histories. They share the shape of most queries
// (RunObjectQuery) and test no permission beyond the login.
#include "api/ApiElementReaders.h"
#include "api/ApiReferenceReaders.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "business/money/VBLCurrency.h"
#include "business/people/VBLUserGroup.h"
#include "data/VSQLRowSet.h"
#include "data/VXmlOutput.h"

using Vantrel::String;

void VApiHandler::RunObjectQuery(VXmlCallbackDocument& command, const VSearchFieldMap& fields,
                                 const char16_t* view, const VSQLSortOrder* order,
                                 const std::function<void()>& writeDefault,
                                 const std::function<void(const Row&)>& writeRow) {
    command.EnterElement();
    if (writeDefault && command.FindNextElement(u"DefaultInformation")) {
        WriteCommandResult(VApiStatus());
        m_output->OpenChildren();
        writeDefault();
        return;
    }
    command.ResetCurrent();
    if (!command.FindNextElement(u"SearchParam")) {
        WriteCommandResult(VApiStatus());
        return;
    }
    VSQLQuery condition;
    BuildSearchCondition(condition, GetContextRef(), command, fields, String(u"and"));
    VSQLRowSet rows(m_request.database, view);
    rows.Select(condition, order);
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    for (int i = 0; i < rows.GetRowCount(); ++i)
        writeRow(rows.GetRow(i));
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

} // namespace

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
