// The client commands of the XML API (query, add, modify) and the plain name lists of clients
// and projects. Versions 1 and 2 call a client's comments its description and know no rate
// description. Adding and changing clients needs the right to administer the organisation, as
// the client pages do.
#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/ApiText.h"
#include "api/ApiUserDefinedFields.h"
#include "api/ApiValueWriters.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/ZQAPIException.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/organisation/VBLClient.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VXmlOutput.h"

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

// Upper bound for the client's field slots: "index" 1 to 12 is accepted on input, which is slot 0
// to 11.
constexpr unsigned int clientFieldCount = 12;
constexpr const char16_t* administration = u"AdminMenu";

using ApiText::Named;

// Applies the one child element at the cursor to the client. A tag that matches no branch is
// passed over without an error, which is also how the ClientRef of a change gets through the loop
// in SaveClient.
void ApplyClientElement(VXmlCallbackDocument& command, const VApiContextRef& context,
                        VBLClient& client, bool adding) {
    const String tag = command.GetName();
    if (Named(tag, u"Name")) {
        // When adding, ClientAdd has already read the required name and SaveClient's start step
        // has set it, so the element is skipped here.
        if (!adding)
            client.SetName(command.GetText());
    } else if (Named(tag, u"Code")) {
        client.SetCode(command.GetText());
    } else if (Named(tag, u"Comments")) {
        client.SetComments(command.GetText());
    } else if (Named(tag, u"Enabled")) {
        VSQLBit enabled(SQL_NULLABLE);
        ReadElementValue(command, enabled, true, true);
        // A null value leaves the setting as it was. Otherwise the meaning is turned round:
        // Enabled 0 sets the disabled setting to true, Enabled 1 to false.
        if (!enabled.IsNull())
            client.SetDisabledSetting(enabled.ValueBit() == 0);
    } else if (Named(tag, u"DefaultBillingRateDescription")) {
        client.SetDefaultBillingRateDescription(command.GetText());
    } else if (Named(tag, u"DefaultBillingRate")) {
        client.SetDefaultBillingRate(ReadAmount(context, command, true));
    } else if (Named(tag, u"UserDefinedField")) {
        ApplyFieldValue(command, client, clientFieldCount);
    }
}

// Client units: not open to user assignments, below the tree's root.
VSQLQuery ClientUnits() {
    // The root is the unit without a parent, so comparing ParentId with a null reference is what
    // leaves it out.
    return WhereAnd(WhereEqual(u"UnitAssignmentAllowed", VSQLBit::VSQLBitFromValue(false)),
                    WhereNotEqual(u"ParentId", VSQLReference(SQL_NULLABLE)));
}

} // namespace

// Writes a client from its object, for the answer after a save and for the blank client of
// ClientQuery. ClientQuery writes the same elements in the same order straight from a view row, so
// a change to the element list or to a version rule belongs in both places.
void VApiHandler::WriteClient(VBLClient& client) {
    VXmlOutput& output = *m_output;
    output.StartElement(u"Client");
    output.OpenChildren();
    if (!client.IsNull())
        output.WriteElement(u"Id", client.GetId());
    output.StartElement(u"Name", client.GetName().GetText());
    output.StartElement(u"Code", client.GetCode().GetText());
    output.StartElement(m_version >= 3 ? u"Comments" : u"Description",
                        client.GetComments().GetText());
    output.StartElement(u"Enabled", client.GetDisabledSetting() ? u"0" : u"1");
    if (m_version >= 3)
        output.StartElement(u"DefaultBillingRateDescription",
                            client.GetDefaultBillingRateDescription().GetText());
    // Held in a variable because WriteMoney needs a money it may modify.
    VBLMoney rate = client.GetDefaultBillingRate();
    WriteMoney(output, rate, u"DefaultBillingRate");
    // The enabled slots are read anew for this client. ClientQuery reads them once and reuses them
    // for its rows.
    for (unsigned int slot : EnabledFieldSlots(m_request.database, UDF_CLIENT, clientFieldCount))
        WriteFieldValue(output, slot, client.GetUserDefinedFieldValue(slot));
    output.EndElement();
}

// Runs the search over the client view and writes each row directly, without building a client
// object for it. The row writer depends on the view's column names, including the two columns that
// hold the default rate's currency and amount.
void VApiHandler::ClientQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const bool detailed = IsDetailedInformation(command);
    // One list serves both the search fields and the answer, so the fields that can be searched
    // are the ones written.
    const auto slots = EnabledFieldSlots(database, UDF_CLIENT, clientFieldCount);
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    fields.Add(u"Code", TYPE_CHAR, nullptr, u"Code");
    fields.Add(u"Enabled", TYPE_BIT, nullptr, u"Enabled");
    OfferFieldSearch(fields, slots);
    const VSQLSortOrder byName = VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Name")});
    RunObjectQuery(
        command, fields, u"XMLAPI_Client", &byName,
        [&] {
            // This client is built without an Id and is not loaded. WriteClient writes the Id
            // element only for a client that is not null.
            VBLClient client(database);
            WriteClient(client);
        },
        [&](const Row& row) {
            VXmlOutput& output = *m_output;
            output.StartElement(u"Client");
            output.OpenChildren();
            output.WriteElement(u"Id", row.GetField(u"Id"));
            output.WriteElement(u"Name", row.GetField(u"Name"));
            // Without detailed information a client consists of its Id and Name only.
            if (detailed) {
                output.WriteElement(u"Code", row.GetField(u"Code"));
                output.WriteElement(m_version >= 3 ? u"Comments" : u"Description",
                                    row.GetField(u"Comments"));
                // The view's column already says enabled, so it is not inverted as the disabled
                // setting is in WriteClient.
                output.StartElement(u"Enabled", row.GetField(u"Enabled").ValueBit() ? u"1" : u"0");
                if (m_version >= 3)
                    output.WriteElement(u"DefaultBillingRateDescription",
                                        row.GetField(u"DefaultBillingRateDescription"));
                output.StartElement(u"DefaultBillingRate");
                output.OpenChildren();
                output.WriteElement(u"CurrencyId", row.GetField(u"DefaultBillingRate_CurrencyId"));
                output.WriteElement(u"Amount", row.GetField(u"DefaultBillingRate_Amount"));
                output.EndElement();
                for (unsigned int slot : slots) {
                    // Slots count from 0 and columns from 1: slot 0 reads "Udf1" and slot 11 reads
                    // "Udf12".
                    const VSQLDatum& stored = row.GetField(
                        (String(u"Udf") + String(static_cast<int>(slot) + 1, 10)).GetText());
                    // The stored text becomes a value through the field's definition, which knows
                    // its kind. A null column is passed on as empty text.
                    const auto value =
                        VBLUserDefinedField::GetNewUserDefinedField(database, UDF_CLIENT, slot)
                            ->CreateValue(stored.IsNull() ? String() : stored.ValueString());
                    WriteFieldValue(output, slot, *value);
                }
            }
            output.EndElement();
        });
}

// Enters the command first, because the name is read from its children. The permission is tested
// before any client data is read, and a name that is missing ends the command before anything is
// saved.
void VApiHandler::ClientAdd(VXmlCallbackDocument& command) {
    command.EnterElement();
    HasPermission(String(administration), true);
    VBLClient client(m_request.database);
    const String name = ReadChildText(command, u"Name", false);
    SaveClient(
        command, client, [&] { client.SetName(name); }, true);
}

void VApiHandler::ClientMod(VXmlCallbackDocument& command) {
    command.EnterElement();
    HasPermission(String(administration), true);
    // The reference is resolved before the client is built, so a ClientRef that cannot be resolved
    // changes nothing.
    const VSQLDatum id =
        ReadRequiredReference(GetContextRef(), command, u"ClientRef", &ReadClientRef);
    VBLClient client(m_request.database, id);
    // Loading is handed over as the start step, so it runs inside RunTranslated like the changes
    // and the save.
    SaveClient(
        command, client, [&] { client.Load(); }, false);
}

// The common course of adding and changing. The start step must come first: it names the new
// client or loads the stored one, and loading after the elements had been applied would put the
// old values back.
void VApiHandler::SaveClient(VXmlCallbackDocument& command, VBLClient& client,
                             const std::function<void()>& start, bool adding) {
    RunTranslated([&] {
        start();
        // Reading the name or the ClientRef has moved the cursor; without the reset the loop could
        // miss children that stand before it.
        command.ResetCurrent();
        while (command.FindNextElement(nullptr))
            ApplyClientElement(command, GetContextRef(), client, adding);
        // Writes the unit with its configuration and rates.
        client.Validate();
    });
    // The Id is asked for only after Validate has written the unit, and the answer shows the
    // client as it then stands.
    AnswerSaved(client.GetId(), [&] { WriteClient(client); });
}

// Sort order 2 selects without any ordering; otherwise the rows are sorted by name, with the sort
// field's second argument 1 for order 1 and 0 for the rest.
void VApiHandler::ClientNamesQuery(VXmlCallbackDocument& command) {
    const int order = ReadSortOrder(command);
    VSQLRowSet rows(m_request.database, u"Unit");
    const VSQLSortOrder byName =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Name", order == 1 ? 1 : 0)});
    rows.Select(ClientUnits(), order == 2 ? nullptr : &byName);
    // The success result is written after the select, so a failing select does not leave a success
    // in the output.
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    for (int i = 0; i < rows.GetRowCount(); ++i)
        WriteIdNameElement(*m_output, u"Client", rows.GetRow(i).GetField(u"Id"),
                           rows.GetRow(i).GetField(u"Name").ValueString());
}

void VApiHandler::ProjectNamesQuery(VXmlCallbackDocument& command) {
    const int order = ReadSortOrder(command);
    // Stays null when the command has no ClientId, and this null later chooses the table, the
    // condition and the Id column together.
    VSQLReference client(SQL_NULLABLE);
    // An attribute that is present but unreadable or null is an error. Passing it on as null would
    // list the projects of all clients.
    if (command.HasAttribute(u"ClientId")) {
        // A number only: an assigned name is not taken here.
        if (!ParseApiValue(command.GetAttribute(u"ClientId"), client, nullptr) || client.IsNull())
            ThrowAttributeError(command.GetName(), String(u"ClientId"));
    }
    const VSQLSortOrder byName =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"Name", order == 1 ? 1 : 0)});
    // The root tasks carry the projects' names; the project view has one row per client.
    VSQLRowSet rows(m_request.database, client.IsNull() ? u"Task" : u"XMLAPI_Project");
    // A root task is its own root: a task with Id 12 and RootId 12 is taken, one with Id 15 and
    // RootId 12 is not.
    const VSQLQuery condition =
        client.IsNull() ? WhereFieldsEqual(u"Id", u"RootId") : WhereEqual(u"ClientId", client);
    rows.Select(condition, order == 2 ? nullptr : &byName);
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    // The project's Id is in "ProjectId" of the task table but in "Id" of the view, so the column
    // must follow the table chosen above.
    for (int i = 0; i < rows.GetRowCount(); ++i)
        WriteIdNameElement(*m_output, u"Project",
                           rows.GetRow(i).GetField(client.IsNull() ? u"ProjectId" : u"Id"),
                           rows.GetRow(i).GetField(u"Name").ValueString());
}
