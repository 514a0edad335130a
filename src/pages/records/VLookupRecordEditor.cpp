#include "pages/records/VLookupRecordEditor.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLException.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/sources/VDSException.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"

using Vantrel::String;

namespace VRecordEditing {

namespace {

// Selects the row of the posted Id into the row set; 555 when the field is not posted or the
// select does not give exactly one row.
void SelectPostedRecord(IFormModuleHost& host, VSQLRowSet& rows, const char16_t* idField) {
    const String* posted = host.GetFormValue(idField);
    if (!posted)
        VAdminModule::Refuse(String(u"Record Id has not been specified."));
    VSQLReference id;
    id.FromText(posted->GetText());
    rows.Select(WhereEqual(u"Id", id), nullptr, 0, -1);
    if (rows.GetRowCount() != 1)
        VAdminModule::Refuse(String(u"Record Id has not been specified."));
}

} // namespace

String RunRecordEditor(IAdminModuleHost& host, const RecordEditor& editor) {
    using namespace VAdminModule;
    const Function function = ReadFunction(host, editor.literal);
    if (function == Function::Delete)
        return host.DeleteRecords(editor.table);
    host.EchoPostedForm();
    if (!host.CheckRequiredFields())
        return RequiredFieldsMissing(host, host.GetCurrentPage());
    ISQLDatabase* database = host.GetDatabase();
    const char16_t* reading = nullptr;
    try {
        VSQLRowSet rows(database, editor.table);
        Row* row = nullptr;
        if (function == Function::Add) {
            row = rows.AddRow();
        } else {
            SelectPostedRecord(host, rows, editor.idField);
            row = &rows.GetRow(0);
        }
        for (const Column& column : editor.columns) {
            reading = column.field;
            SetFromPosted(row->GetField(String(column.column)), PostedText(host, column.field));
        }
        reading = nullptr;
        if (function == Function::Add)
            rows.Insert();
        else
            rows.Update();
    } catch (const VSQLParseFailure&) {
        if (!reading)
            throw;
        return FailWithFieldError(host, String(reading), String(u"Invalid entry in field."));
    } catch (const Vantrel::Database::VDSSoftException& e) {
        // Only a key the table already holds is the user's to correct here; a text too long
        // is named by the page road with its field, and any other failure is an error page.
        if (e.GetCode() != Vantrel::Database::DS_INTEGRITY)
            throw;
        return FailWithFieldError(host, String(editor.nameField),
                                  String(u"Record already exists."));
    }
    return SuccessPage(host);
}

} // namespace VRecordEditing
