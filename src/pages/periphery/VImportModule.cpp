#include "pages/periphery/VImportModule.h"

#include "api/VFlatFileImport.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/TextUtil.h"
#include "base/VTsException.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLException.h"
#include "data/sources/VDSException.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "server/http/VFormData.h"

using Vantrel::String;

namespace VImportModule {

namespace {

// Lookup tables of the administration whose rows stand alone: nothing else is written with
// them, so an imported row is whole.
constexpr const char16_t* importTables[] = {u"Activities",    u"CurrencyInfo", u"EmployeeType",
                                            u"PaymentMethod", u"ProjectRole",  u"TaxCode"};

constexpr const char16_t* importAction = u"AdminMenu";

// The last posted item of that name; null when there is none.
const VFormDataItem* FindItem(const VFormData& form, const String& name) {
    const VFormDataItem* found = nullptr;
    for (unsigned int i = 0; i < form.GetCount(); ++i)
        if (form.GetItem(i)->NameEquals(name))
            found = form.GetItem(i);
    return found;
}

String FileError(const String& name) {
    return u"Import Error: The file '" + name +
           u"' does not exist, cannot be opened, or is corrupt.";
}

// The catalogue index of the posted table when files may be imported into it, else -1.
int ImportTable(ISQLDatabase& database, const String& name) {
    for (const char16_t* table : importTables)
        if (name.CompareIgnoringCase(String(table)) == 0)
            return database.GetCatalog()->FindTableIfAny(table);
    return -1;
}

// A text of the user's language pack; the key itself when there is no pack.
String LanguageText(IFormModuleHost& host, const char16_t* key) {
    String text(key);
    VSystemContext* context = host.GetSystemContext();
    VUserContext* session = host.GetUserContext();
    if (context && session && context->GetLanguageRegistry())
        context->GetLanguageRegistry()->GetLanguageText(text, session->GetLanguageId(),
                                                        String(key));
    return text;
}

String RefusalReason(IFormModuleHost& host, const VException& e) {
    if (const auto* tooLong = dynamic_cast<const VSQLTextTooLongException*>(&e))
        return Vantrel::FormatString(LanguageText(host, u"Page.Import.TooLong").GetText(),
                                     tooLong->GetField(), tooLong->GetSize());
    if (dynamic_cast<const Vantrel::Database::VDSException*>(&e) &&
        e.GetCode() == Vantrel::Database::DS_INTEGRITY)
        return LanguageText(host, u"Page.Import.Integrity");
    return host.FailureText(e);
}

// What became of each record, one line each, for "_importreport": the user sees which
// records were stored and why the others were not. A long file lists its first records and
// counts the rest.
void ShowOutcomes(IFormModuleHost& host, const VFlatFileImport& import) {
    constexpr size_t listed = 500;
    const auto& outcomes = import.GetOutcomes();
    size_t taken = 0;
    for (const auto& outcome : outcomes)
        taken += outcome.refusal.IsEmpty() ? 1 : 0;
    String report =
        Vantrel::FormatString(LanguageText(host, u"Page.Import.Summary").GetText(),
                              static_cast<int>(taken), static_cast<int>(outcomes.size() - taken));
    const String stored = LanguageText(host, u"Page.Import.Stored");
    const String refused = LanguageText(host, u"Page.Import.Refused");
    for (size_t i = 0; i < outcomes.size() && i < listed; ++i) {
        const auto& outcome = outcomes[i];
        report += u"\n";
        report += outcome.refusal.IsEmpty()
                      ? Vantrel::FormatString(stored.GetText(), outcome.record, outcome.shown)
                      : Vantrel::FormatString(refused.GetText(), outcome.record, outcome.shown,
                                              outcome.refusal);
    }
    if (outcomes.size() > listed)
        report += u"\n" + Vantrel::FormatString(LanguageText(host, u"Page.Import.More").GetText(),
                                                static_cast<int>(outcomes.size() - listed));
    host.SetVariable(String(u"_importreport"), report);
}

// Imports the uploaded file the form names; the message of a failure, else empty.
String ImportFlatFile(IFormModuleHost& host) {
    const String tableName = VAdminModule::PostedText(host, u"inputtable").Trim();
    ISQLDatabase* database = host.GetDatabase();
    const int table = database ? ImportTable(*database, tableName) : -1;
    if (table < 0)
        return u"Import Error: Files cannot be imported into the table '" + tableName + u"'.";
    // The file is the upload of the field that "filereference" names; a field posted as text
    // (a path on the server) is never opened.
    const String reference = VAdminModule::PostedText(host, u"filereference");
    const VFormDataItem* file = reference.IsEmpty() ? nullptr : FindItem(host.GetForm(), reference);
    if (!file || !file->IsFile())
        return FileError(file ? file->GetValue() : reference);
    const VFormDataItem* clientName = FindItem(host.GetForm(), reference + u"clientfilename");
    const String shown =
        clientName && !clientName->GetValue().IsEmpty() ? clientName->GetValue() : reference;
    VFlatFileImport import(database);
    // The database's own words go to the log; the user gets the reason in the page's words,
    // or a reference to the log where there is none.
    import.SetReasonWriter([&host](const VException& e) { return RefusalReason(host, e);
});
String failure;
try {
    import.Import(file->GetValue(), table, shown);
} catch (const VException& e) {
    failure = e.GetMessage();
}
import.CloseLog();
ShowOutcomes(host, import);
return failure;
} // namespace

} // namespace VImportModule

std::span<const char16_t* const> GetImportTables() {
    return importTables;
}

String BulkData(IFormModuleHost& host) {
    const String* function = host.GetFormValue(u"function");
    if (!function || function->IsEmpty())
        throw VTsRequestException(555, u"Function name not supplied for module 'importdata'.");
    host.EchoPostedForm();
    if (host.GetFormValue(u"donothing") || host.GetFormValue(u"donothing.x"))
        return String();
    if (!host.CheckRequiredFields())
        return VAdminModule::RequiredFieldsMissing(host, host.GetCurrentPage());
    const String continuePage = VAdminModule::PostedText(host, u"continuepage");
    if (!continuePage.IsEmpty())
        return continuePage;
    if (function->CompareIgnoringCase(String(u"importflatfile")) == 0) {
        if (!VAdminModule::MayRun(host, importAction)) {
            host.SetVariable(String(u"_error"), String(u"Permission denied."));
            return host.GetErrorPage();
        }
        const String error = ImportFlatFile(host);
        if (!error.IsEmpty())
            host.SetVariable(String(u"_error"), error);
    } else if (function->CompareIgnoringCase(String(u"exportflatfile")) != 0) {
        throw VTsRequestException(
            555, u"Function name supplied for module 'importdata' not recognized.");
    }
    return VAdminModule::PostedText(host, u"nextpage");
}

} // namespace VImportModule
