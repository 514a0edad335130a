// The generic editors: the posted field names ("[markers]Table.Column") say which table and
// column each value belongs to. What each editor may write is its rows of the table below,
// and only for root or a holder of the row's action.
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "base/VTsException.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/VSQLTransaction.h"
#include "email/MailExceptions.h"
#include "email/VMailAddress.h"
#include "email/VMimeMessage.h"
#include "email/VSMTPClient.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/host/VFormValidation.h"
#include "pages/records/VRecordEditing.h"
#include "server/http/VFormData.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

using Vantrel::String;

namespace VRecordEditing {

namespace {

// What the generic editors may write. A form names a table and column of its module's rows
// only; "deletes" lets the module's delete remove rows of the table (by Id).
struct EditableTable {
    const char16_t* module;
    const char16_t* table;
    // Root, or a user whose roles grant this action.
    const char16_t* action;
    bool deletes;
    // The columns a form may set, separated by ",".
    std::u16string_view columns;
};

constexpr EditableTable editableTables[] = {
    // Users and their sign-in: the administration's user forms. The password is stored in
    // the stored password form by the UserLogin entry itself.
    {u"updaterecord", u"UserLogin", u"AdminMenu", false,
     u"Id,FirstName,LastName,Email,ExternalEmail,OfflineEmail,StartDate,EndDate,ExternalId,"
     u"LoginName,Password,Domain,AccountExpiry,PasswordExpiry,ForcePasswordChange,"
     u"DisablePasswordChange,Disabled,Info1,Info2,Info3,Info4,Info5,LoginInfo1,LoginInfo2,"
     u"LoginInfo3,LoginInfo4,LoginInfo5,HoursPerDay,LanguageId"},
    // Currencies and their exchange rates: the configuration.
    {u"updaterecord", u"CurrencyInfo", u"ConfigMenu", true, u"Id,Symbol,Name,Disabled"},
    {u"updaterecord", u"ExchangeRate", u"ConfigMenu", false,
     u"CurrencyId,EffectiveDate,EndDate,ExchangeValue"},
    // Approval paths and approver types are written by their own modules; these entries only
    // delete them, under the catalogue's rules (a path users follow, a type a path names).
    {u"updaterecord", u"ApprovalPath", u"ConfigMenu", true, u""},
    {u"updaterecord", u"ApproverType", u"ConfigMenu", true, u""},
    // Employee types are written by their own module; this entry only deletes them, under
    // the catalogue's rules (a type that classifies users stays).
    {u"updaterecord", u"EmployeeType", u"AdminMenu", true, u""},
    // Departments, a hierarchy.
    {u"updatehiearchy", u"Unit", u"AdminMenu", true,
     u"Id,ParentId,RootId,UnitAssignmentAllowed,Name,UnitHeadId,Code,Comments,Info1,Info2,"
     u"Info3,Info4,Info5,Info6,Info7,Info8,Info9,Info10,Info11,Info12,Billable,Disabled,"
     u"DisabledSetting"},
};

// The system preferences of the mail server form, and who may change them.
constexpr const char16_t* settingsAction = u"ConfigMenu";

constexpr std::u16string_view markers = u"*$+";
constexpr const char16_t* requiredMissing = u"All required fields have not been entered.";
constexpr const char16_t* alreadyExists = u"Record already exists.";
constexpr const char16_t* permissionDenied = u"Permission denied.";

bool SameText(std::u16string_view a, std::u16string_view b) {
    return String(a).CompareIgnoringCase(String(b)) == 0;
}

bool StartsWithText(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool ListHolds(std::u16string_view list, std::u16string_view name) {
    while (!list.empty()) {
        const size_t comma = list.find(u',');
        if (SameText(list.substr(0, comma), name))
            return true;
        if (comma == std::u16string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

const EditableTable* FindEditable(const char16_t* module, std::u16string_view table) {
    for (const EditableTable& entry : editableTables)
        if (SameText(entry.module, module) && SameText(entry.table, table))
            return &entry;
    return nullptr;
}

[[noreturn]] void Refuse(const char16_t* module, const String& what) {
    throw VTsRequestException(
        555, (u"Module '" + String(module) + u"' may not write '" + what + u"'.").GetText());
}

// The session's user is root or the session's permission set holds the action.
bool MayUse(IFormModuleHost& host, const char16_t* action) {
    VUserContext* session = host.GetUserContext();
    ISQLDatabase* database = host.GetDatabase();
    if (!session || !database || session->GetUserId() == 0)
        return false;
    if (IsRootUser(host))
        return true;
    return session->HasPermission(String(action)) != 0;
}

String Deny(IFormModuleHost& host) {
    host.SetVariable(String(u"_error"), String(permissionDenied));
    return host.GetCurrentPage();
}

// One posted data field: its markers, table (or variable) and column.
struct PostedField {
    String name; // as posted
    String value;
    bool required = false;
    bool digest = false;
    bool newRecord = false;
    bool variable = false; // "_..." names
    String table;
    String column;
    String bare; // without the markers
};

PostedField ReadField(const VFormDataItem& item) {
    PostedField field;
    field.name = item.GetName();
    field.value = item.GetValue();
    std::u16string_view name = field.name.GetView();
    while (!name.empty() && markers.find(name.front()) != std::u16string_view::npos) {
        field.required = field.required || name.front() == u'*';
        field.digest = field.digest || name.front() == u'$';
        field.newRecord = field.newRecord || name.front() == u'+';
        name.remove_prefix(1);
    }
    field.bare = String(name);
    field.variable = !name.empty() && name.front() == u'_';
    const size_t dot = name.find(u'.');
    field.table = String(name.substr(0, dot));
    field.column = String(name.substr(dot + 1));
    return field;
}

// The posted data fields (names that hold a dot), in posting order.
std::vector<PostedField> DataFields(IFormModuleHost& host) {
    std::vector<PostedField> fields;
    const VFormData& form = host.GetForm();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        if (item->GetName().GetView().find(u'.') != std::u16string_view::npos)
            fields.push_back(ReadField(*item));
    }
    return fields;
}

// Every data field names a table and column of the module's rows (else VTsHardException 555),
// and the user may write each table named; variables of the system need the configuration's
// action. False when the user may not.
bool MayWriteFields(IFormModuleHost& host, const char16_t* module,
                    const std::vector<PostedField>& fields) {
    for (const PostedField& field : fields) {
        if (field.variable) {
            if (StartsWithText(field.bare.GetView(), u"_System.") && !MayUse(host, settingsAction))
                return false;
            continue;
        }
        const EditableTable* entry = FindEditable(module, field.table.GetView());
        if (!entry || !ListHolds(entry->columns, field.column.GetView()))
            Refuse(module, field.bare);
        // Only a password column takes the "$" marker.
        if (field.digest && !SameText(field.column.GetView(), u"Password"))
            Refuse(module, field.name);
        if (!MayUse(host, entry->action))
            return false;
    }
    return true;
}

const VFormatProvider& Formats(IFormModuleHost& host) {
    static const VFormatProvider defaults;
    VUserContext* user = host.GetUserContext();
    return user ? static_cast<const VFormatProvider&>(*user) : defaults;
}

// The posted text parsed as a value of the row's column, as a form gives it: an empty value
// of a nullable column is null, of a date range column its open end. The empty page, or the
// current page with the field error when the text does not parse.
String StoreValue(IFormModuleHost& host, Row& row, const PostedField& field, const String& value) {
    if (VUserStatus::ParseFormValue(row.GetField(field.column), &value, Formats(host)))
        return String();
    host.SetVariable(String(u"_error"),
                     String(u"Invalid entry in field or numeric value is too large."));
    host.SetVariable(String(u"_errorfield"), field.bare);
    return host.GetCurrentPage();
}

// A posted text as a value of the table's column; none when it is missing or does not parse.
std::optional<VSQLDatum> ParseKey(IFormModuleHost& host, VSQLRowSet& rows, const String& column,
                                  const String* text) {
    if (!text || text->Trim().IsEmpty())
        return std::nullopt;
    const VSQLTable* table = rows.GetTable();
    VSQLDatum value =
        VSQLDatum::VSQLDatumOfType(table->GetFieldType(table->GetFieldIndex(column.GetText())));
    try {
        value.FromTextWithProvider(text->Trim().GetText(), Formats(host));
    } catch (const VSoftException&) {
        return std::nullopt;
    }
    return value;
}

// A key that the database makes: never taken from a form.
bool IsSequenceKey(VSQLRowSet& rows, const String& column) {
    const VSQLTable* table = rows.GetTable();
    const int position = table->FindFieldIndex(column.GetText());
    return position >= 0 && table->GetFieldType(position) == TYPE_SEQUENCE;
}

// The rows being written, one row set per table (more with "+").
struct RecordSet {
    String table;
    std::unique_ptr<VSQLRowSet> rows;
    bool editing = false;
};

String ErrorPageOrCurrent(IFormModuleHost& host) {
    const String* page = host.GetFormValue(u"errorpage");
    if (page && !page->Trim().IsEmpty())
        return page->Trim();
    return host.GetCurrentPage();
}

String FieldError(IFormModuleHost& host, const char16_t* field, const char16_t* message) {
    host.SetVariable(String(u"_error"), String(message));
    host.SetVariable(String(u"_errorfield"), String(field));
    return ErrorPageOrCurrent(host);
}

// The function of an editor: "add" or "edit"; "delete" answers through the module's delete.
enum class Function { Add, Edit, Delete };

Function ReadFunction(IFormModuleHost& host, const char16_t* literal) {
    const String* function = host.GetFormValue(u"function");
    if (!function)
        throw VTsRequestException(
            555, (u"Function name not supplied for module '" + String(literal) + u"'.").GetText());
    if (SameText(function->GetView(), u"delete"))
        return Function::Delete;
    if (SameText(function->GetView(), u"add"))
        return Function::Add;
    if (SameText(function->GetView(), u"edit"))
        return Function::Edit;
    throw VTsRequestException(
        555, (u"Invalid function for module '" + String(literal) + u"'.").GetText());
}

// The delete of an editor: the posted "table" chooses among the module's tables that allow
// deletes; the user must hold that table's action.
String DeleteFromPostedTable(IFormModuleHost& host, const char16_t* module) {
    const String* table = host.GetFormValue(u"table");
    if (!table)
        throw VTsRequestException(555, u"Table to delete from not specified.");
    const EditableTable* entry = FindEditable(module, table->Trim().GetView());
    if (!entry || !entry->deletes)
        Refuse(module, *table);
    if (!MayUse(host, entry->action))
        return Deny(host);
    return DeleteRecords(host, entry->table);
}

bool IsDoNothing(IFormModuleHost& host) {
    return host.GetFormValue(u"donothing") || host.GetFormValue(u"donothing.x");
}

const String* Posted(IFormModuleHost& host, const char16_t* name) {
    return host.GetFormValue(name);
}

// An edit of root's own user row by anyone but root: an administrator cannot take over the
// root account.
bool TouchesRootWithoutBeingRoot(IFormModuleHost& host, const RecordSet& set) {
    if (!SameText(set.table.GetView(), u"UserLogin") || !set.editing || IsRootUser(host))
        return false;
    VSystemContext* context = host.GetSystemContext();
    if (!context)
        return true;
    const VSQLDatum root = context->GetRootUserId(host.GetThreadIndex());
    const VSQLDatum& id = set.rows->GetRow(0).GetField(u"Id");
    return !root.IsNull() && !id.IsNull() && root.Value() == id.Value();
}

// A number in the user's formats; none when the text is not one.
std::optional<double> ParseNumber(IFormModuleHost& host, const String& text) {
    VSQLDatum value = VSQLDatum::VSQLDatumOfType(TYPE_REAL);
    try {
        value.FromTextWithProvider(text.Trim().GetText(), Formats(host), 1);
    } catch (const VSoftException&) {
        return std::nullopt;
    }
    return value.ValueReal();
}

String NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return Vantrel::Utf8ToWide(text);
}

// Inserts the preference (adding) or writes its value (editing; a missing row is added).
void WriteSetting(ISQLDatabase& database, const char16_t* name, const String& value, bool add) {
    VSQLRowSet rows(&database, u"SystemPreferences");
    const VSQLDatum key = VSQLChar::VSQLCharFromValue(name);
    if (!add) {
        rows.Select(WhereEqual(u"Name", key));
        if (rows.GetRowCount() == 1) {
            rows.GetRow(0).GetField(u"PreferenceValue").SetValue(value);
            rows.Update();
            return;
        }
        rows.RemoveAllRows();
    }
    Row& row = *rows.AddRow();
    row.GetField(u"Name").SetValue(String(name));
    row.GetField(u"PreferenceValue").SetValue(value);
    rows.Insert();
}

} // namespace

bool IsRootUser(IFormModuleHost& host) {
    VUserContext* session = host.GetUserContext();
    VSystemContext* context = host.GetSystemContext();
    if (!session || !context || session->GetUserId() == 0)
        return false;
    const VSQLDatum root = context->GetRootUserId(host.GetThreadIndex());
    return !root.IsNull() && root.Value() == session->GetUserId();
}

String UpdateRecord(IFormModuleHost& host) {
    constexpr const char16_t* module = u"updaterecord";
    Function function = ReadFunction(host, u"updaterecords");
    if (function == Function::Delete)
        return DeleteFromPostedTable(host, module);
    host.EchoPostedForm();
    if (IsDoNothing(host)) {
        host.SetVariable(String(u"_donothing"), String(u"1"));
        return String();
    }
    const std::vector<PostedField> fields = DataFields(host);
    if (!MayWriteFields(host, module, fields))
        return Deny(host);
    if (!host.CheckRequiredFields()) {
        host.SetVariable(String(u"_error"), String(requiredMissing));
        return ErrorPageOrCurrent(host);
    }
    ISQLDatabase* database = host.GetDatabase();
    if (!database)
        return Deny(host);

    // An exchange rate: a number, not negative. A changed effective date makes a new rate
    // row in place of the old one (deleted in the save's transaction).
    std::unique_ptr<VSQLRowSet> replacedRate;
    VSQLQuery replacedCondition;
    if (const String* rate = Posted(host, u"*ExchangeRate.ExchangeValue");
        rate && !rate->Trim().IsEmpty()) {
        const std::optional<double> value = ParseNumber(host, *rate);
        if (!value)
            return FieldError(host, u"ExchangeRate.ExchangeValue",
                              u"Invalid entry in field or numeric value is too large");
        if (*value < 0)
            return FieldError(host, u"ExchangeRate.ExchangeValue", u"Negative exchange rate.");
    }
    const String* oldDate = Posted(host, u"ExchangeRate.EffectiveDate");
    const String* newDate = Posted(host, u"*ExchangeRate.EffectiveDate");
    const bool rateMoves = function == Function::Edit && oldDate && newDate && *oldDate != *newDate;
    if (rateMoves) {
        replacedRate = std::make_unique<VSQLRowSet>(database, u"ExchangeRate");
        const auto currency = ParseKey(host, *replacedRate, String(u"CurrencyId"),
                                       Posted(host, u"ExchangeRate.CurrencyId"));
        const auto date = ParseKey(host, *replacedRate, String(u"EffectiveDate"), oldDate);
        if (!currency || !date)
            throw VTsRequestException(555, u"Primary key for record has not been specified.");
        replacedCondition =
            WhereAnd(WhereEqual(u"CurrencyId", *currency), WhereEqual(u"EffectiveDate", *date));
        function = Function::Add;
    }

    if (const String* next = Posted(host, u"continuepage"))
        return *next;

    std::vector<RecordSet> sets;
    RecordSet* current = nullptr;
    for (const PostedField& field : fields) {
        if (field.variable) {
            VUserContext* user = host.GetUserContext();
            VSystemContext* system = host.GetSystemContext();
            const int thread = host.GetThreadIndex();
            const bool taken = (user && user->SetValue(thread, field.bare, field.value)) ||
                               (system && system->SetValue(thread, field.bare, field.value));
            if (!taken)
                throw VTsRequestException(555, u"Attempting to set an invalid system variable.");
            continue;
        }
        // The old effective date of a moved rate only found the row it replaces.
        if (rateMoves && field.name == u"ExchangeRate.EffectiveDate")
            continue;
        if (!current || !SameText(current->table.GetView(), field.table.GetView()) ||
            field.newRecord) {
            current = nullptr;
            if (!field.newRecord)
                for (auto set = sets.rbegin(); set != sets.rend() && !current; ++set)
                    if (SameText(set->table.GetView(), field.table.GetView()))
                        current = &*set;
            if (!current) {
                RecordSet set;
                set.table = field.table;
                set.rows = std::make_unique<VSQLRowSet>(database, field.table.GetText());
                if (function == Function::Add) {
                    set.rows->AddRow();
                } else {
                    set.editing = true;
                    const VSQLTable* table = set.rows->GetTable();
                    VSQLQuery key;
                    for (int i = 0; i < table->GetFieldCount(); ++i) {
                        if (!table->IsPrimary(i))
                            continue;
                        const String column(table->FieldNameText(i));
                        const auto value =
                            ParseKey(host, *set.rows, column,
                                     Posted(host, (field.table + u"." + column).GetText()));
                        if (!value)
                            throw VTsRequestException(
                                555, u"Primary key for record has not been specified.");
                        const VSQLQuery term = WhereEqual(column, *value);
                        key = key.IsEmpty() ? term : WhereAnd(key, term);
                    }
                    if (key.IsEmpty())
                        throw VTsHardException(555,
                                               u"Primary key for record has not been specified.");
                    set.rows->Select(key);
                    if (set.rows->GetRowCount() != 1)
                        throw VTsRequestException(555, u"Record has been deleted.");
                    if (TouchesRootWithoutBeingRoot(host, set))
                        return Deny(host);
                }
                sets.push_back(std::move(set));
                current = &sets.back();
            }
        }
        const String value = field.value.Trim();
        if ((field.digest && value.IsEmpty()) || IsSequenceKey(*current->rows, field.column))
            continue;
        const String page = StoreValue(host, current->rows->GetRow(0), field, value);
        if (!page.IsEmpty())
            return page;
    }

    try {
        VSQLTransaction transaction(database);
        if (replacedRate)
            replacedRate->DeleteWhere(replacedCondition);
        for (RecordSet& set : sets) {
            if (function == Function::Add)
                set.rows->Insert();
            else
                set.rows->Update();
        }
        transaction.Commit();
    } catch (const VSoftException&) {
        host.SetVariable(String(u"_error"), String(alreadyExists));
        if (const String* field = Posted(host, u"duplicateerrorfield");
            field && !field->Trim().IsEmpty())
            host.SetVariable(String(u"_errorfield"), field->Trim());
        return ErrorPageOrCurrent(host);
    }
    if (Posted(host, u"addmore")) {
        const String* more = Posted(host, u"morepage");
        return more ? *more : String();
    }
    return String();
}

// Sends one short message to the address through the stored mail server, at once and on
// this request, so that the page can tell what the server answered. Empty when it was taken.
String SendTestMessage(ISQLDatabase& database, VSystemContext& context, const String& to) {
    const String server = context.GetSystemPreference(database, u"SMTP.Server").Trim();
    const String portText = context.GetSystemPreference(database, u"SMTP.Port").Trim();
    const int port = portText.IsEmpty() ? 0 : static_cast<int>(portText.ToInt());
    try {
        VSMTPClient client(server, port == 0 ? 25 : port,
                           Vantrel::WideToAnsi(context.GetSystemPreference(database, u"Charset")));
        // A server that does not answer must not hold the page for long.
        client.SetTimeout(20000);
        VMimeMessagePtr message = NewMimeMessage();
        VMailAddress from;
        from.Parse(Vantrel::WideToAnsi(
            u"Orvane <" + context.GetSystemPreference(database, u"POP3.EmailAddress").Trim() +
            u">"));
        message->SetFrom(from);
        VMailAddress recipient;
        recipient.Parse(Vantrel::WideToAnsi(to));
        message->To().Add(recipient);
        message->SetSubject(u"Orvane test message");
        message->GetRootPart().SetContentType("text/plain");
        message->GetRootPart().SetBody(
            Vantrel::NarrowString("This is a test message from Orvane: the mail settings of the "
                                  "system configuration can send mail.\r\n"));
        client.Send(message);
    } catch (const Vantrel::Email::SMTPException& failure) {
        return failure.GetMessage();
    } catch (const VException& failure) {
        return failure.GetMessage();
    }
    return String();
}

String UpdateSmtpRecord(IFormModuleHost& host) {
    const Function function = ReadFunction(host, u"updaterecords");
    if (function == Function::Delete)
        return DeleteFromPostedTable(host, u"updatesmtprecord");
    if (!MayUse(host, settingsAction))
        return Deny(host);
    host.EchoPostedForm();
    if (IsDoNothing(host))
        return String();
    if (!host.CheckRequiredFields()) {
        host.SetVariable(String(u"_error"), String(requiredMissing));
        return host.GetCurrentPage();
    }
    if (const String* next = Posted(host, u"continuepage"))
        return *next;

    constexpr const char16_t* portField = u"System.Preference.SMTP.Port";
    constexpr const char16_t* hoursField = u"System.Preference.SMTP.RetryHours";
    const String* posted = Posted(host, u"*System.Preference.SMTP.Port");
    const String portText = posted ? posted->Trim() : String();
    long long port = 0;
    if (!portText.IsEmpty()) {
        const std::optional<double> value = ParseNumber(host, portText);
        if (!value)
            return FieldError(host, portField, u"Invalid type of entry in the field.");
        port = static_cast<long long>(*value);
    }
    if (port < 0)
        return FieldError(host, portField, u"Negative Retry  Port Number.");
    posted = Posted(host, hoursField);
    const String hoursText = posted ? posted->Trim() : String();
    double hours = 0;
    if (!hoursText.IsEmpty()) {
        const std::optional<double> value = ParseNumber(host, hoursText);
        if (!value)
            return FieldError(host, hoursField, u"Invalid type of entry in the field.");
        hours = *value;
    }
    if (hours < 0)
        return FieldError(host, hoursField, u"Negative Retry Hours.");
    posted = Posted(host, u"*System.Preference.SMTP.Server");
    const String server = posted ? posted->Trim() : String();
    // Every message goes out from the sender address: the form that posts it may not store an
    // empty or malformed one.
    constexpr const char16_t* senderField = u"System.Preference.POP3.EmailAddress";
    const String* sender = Posted(host, senderField);
    if (sender) {
        const String address = sender->Trim();
        if (address.IsEmpty())
            return FieldError(host, senderField, u"A sender address is needed to send mail.");
        const String refusal = VFormValidation::CheckEmailAddress(&address);
        if (!refusal.IsEmpty())
            return FieldError(host, senderField, refusal.GetText());
    }
    // "Send a test message" names the address it goes to; it is checked before anything is
    // stored.
    constexpr const char16_t* testField = u"SmtpTest.Address";
    const bool test = Posted(host, u"smtptest") != nullptr;
    String testAddress;
    if (test) {
        const String* typed = Posted(host, testField);
        testAddress = typed ? typed->Trim() : String();
        if (testAddress.IsEmpty())
            return FieldError(host, testField, u"Type the address to send the test message to.");
        const String refusal = VFormValidation::CheckEmailAddress(&testAddress);
        if (!refusal.IsEmpty())
            return FieldError(host, testField, refusal.GetText());
    }

    ISQLDatabase* database = host.GetDatabase();
    VSystemContext* context = host.GetSystemContext();
    if (!database || !context)
        return Deny(host);
    std::vector<std::pair<const char16_t*, String>> settings = {
        {u"SMTP.Port", String(static_cast<int>(port), 10)},
        {u"SMTP.RetryHours", NumberText(hours)},
        {u"SMTP.Server", server}};
    if (sender)
        settings.push_back({u"POP3.EmailAddress", sender->Trim()});
    try {
        VSQLTransaction transaction(database);
        for (const auto& [name, value] : settings)
            // The sender address may be there already, stored with the incoming mailbox.
            WriteSetting(*database, name, value,
                         function == Function::Add &&
                             std::u16string_view(name) != u"POP3.EmailAddress");
        transaction.Commit();
    } catch (const VSoftException&) {
        host.SetVariable(String(u"_error"), String(alreadyExists));
        return host.GetCurrentPage();
    }
    // The cached preferences take the committed values.
    for (const auto& [name, value] : settings)
        context->SetSystemPreference(*database, name, value.GetText());
    if (test) {
        const String failure = SendTestMessage(*database, *context, testAddress);
        if (failure.IsEmpty())
            host.SetVariable(String(u"smtptestsent"), testAddress);
        else
            host.SetVariable(String(u"smtptestfailed"), failure);
    }
    if (Posted(host, u"addmore")) {
        const String* more = Posted(host, u"morepage");
        return more ? *more : String();
    }
    return String();
}

String UpdateHierarchy(IFormModuleHost& host) {
    constexpr const char16_t* module = u"updatehiearchy";
    const Function function = ReadFunction(host, module);
    if (function == Function::Delete)
        return DeleteFromPostedTable(host, module);
    host.EchoPostedForm();
    if (IsDoNothing(host))
        return String();
    const std::vector<PostedField> fields = DataFields(host);
    for (const PostedField& field : fields)
        if (field.variable)
            Refuse(module, field.bare);
    if (!MayWriteFields(host, module, fields))
        return Deny(host);
    if (!host.CheckRequiredFields()) {
        host.SetVariable(String(u"_error"), String(requiredMissing));
        return host.GetCurrentPage();
    }
    ISQLDatabase* database = host.GetDatabase();
    if (!database)
        return Deny(host);
    const bool adding = function == Function::Add;

    std::vector<RecordSet> sets;
    for (const PostedField& field : fields) {
        RecordSet* current = nullptr;
        for (RecordSet& set : sets)
            if (SameText(set.table.GetView(), field.table.GetView()))
                current = &set;
        if (!current) {
            RecordSet set;
            set.table = field.table;
            set.rows = std::make_unique<VSQLRowSet>(database, field.table.GetText());
            if (adding) {
                set.rows->AddRow();
            } else {
                set.editing = true;
                const String* posted = Posted(host, (field.table + u".Id").GetText());
                if (!posted)
                    throw VTsRequestException(555, u"Record Id has not been specified.");
                const auto id = ParseKey(host, *set.rows, String(u"Id"), posted);
                if (id)
                    set.rows->Select(WhereEqual(u"Id", *id));
                if (!id || set.rows->GetRowCount() != 1)
                    throw VTsRequestException(555, u"Record has been deleted.");
            }
            sets.push_back(std::move(set));
            current = &sets.back();
        }
        // Where a row sits in the tree is the parent's business, not the form's.
        const bool parent = SameText(field.column.GetView(), u"ParentId");
        if (SameText(field.column.GetView(), u"RootId") || (parent && !adding) ||
            IsSequenceKey(*current->rows, field.column))
            continue;
        Row& row = current->rows->GetRow(0);
        const String page = StoreValue(host, row, field, field.value.Trim());
        if (!page.IsEmpty())
            return page;
        if (parent && !row.GetField(u"ParentId").IsNull()) {
            VSQLRowSet parents(database, field.table.GetText());
            parents.Select(WhereEqual(u"Id", row.GetField(u"ParentId")));
            if (parents.GetRowCount() != 1)
                throw VTsRequestException(555, u"Parent record has been deleted.");
            row.GetField(u"RootId").Assign(parents.GetRow(0).GetField(u"RootId"));
        }
    }

    VSQLTransaction transaction(database);
    for (RecordSet& set : sets) {
        if (!adding) {
            set.rows->Update();
            continue;
        }
        set.rows->Insert(1);
        Row& row = set.rows->GetRow(0);
        if (set.rows->GetTable()->FindFieldIndex(u"ParentId") >= 0 &&
            row.GetField(u"ParentId").IsNull()) {
            row.GetField(u"RootId").Assign(row.GetField(u"Id"));
            set.rows->Update();
        }
    }
    transaction.Commit();
    return String();
}

} // namespace VRecordEditing
