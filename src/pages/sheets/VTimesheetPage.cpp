/*
 * Answers two timesheet requests: saving the posted timesheets and opening the timesheet of a
 * typed day. The save walks the sheet groups, turns each business refusal into an error result and
 * lets KeepGroupError record it, so one refused sheet does not stop the others. The day request
 * parses the text in the user's format and passes it on in one fixed form. Both return an empty
 * string on success and the host's error page otherwise.
 */
#include "pages/sheets/VTimesheetPage.h"

#include "app/VUserContext.h"
#include "base/VStringArray.h"
#include "business/base/VBLObjectException.h"
#include "data/ISQLDatabase.h"
#include "pages/host/IFormModuleHost.h"
#include "pages/sheetform/VSheetForm.h"
#include "pages/sheetform/VTimesheetForm.h"
#include "pages/sheets/VSheetPageAnswers.h"
#include "server/http/VFormFieldGroup.h"

#include <cstdio>

using Vantrel::String;

namespace VTimesheetPage {

using namespace VSheetForm;
using namespace VTimesheetForm;
using namespace VSheetPageAnswers;

String UpdateTimesheet(IFormModuleHost& host) {
    const std::optional<SheetRequest> request = ReadSheetRequest(host);
    if (!request)
        return String();
    ISQLDatabase& database = *request->database;
    const VFormatProvider& formats = *request->session;
    const VFormFieldGroup form(&formats, host.GetForm(), request->prefix);

    const VSQLDatum actingUserId = ActingUserId(*request->session);
    const bool administrator = IsAdministrator(host);
    // Built once from the session and handed to the save of every sheet in the form.
    UserPreferences preferences(*request->session);

    std::shared_ptr<Vantrel::IErrorResult> requestError;
    if (Same(*request->function, u"update")) {
        ForEachSheetGroup(form, u"Timesheet", [&](const String& groupPrefix) {
            SaveOutcome outcome;
            try {
                SaveTimesheetFromForm(database, formats, preferences, form, actingUserId,
                                      administrator, outcome, groupPrefix);
            } catch (const VBLObjectSoftException& refusal) {
                const int code = ErrorCodeOfRefusal(refusal.GetCode());
                // A refusal raised while the fields were being read is pinned to the last field.
                // Later ones concern the sheet as a whole, and naming a field would point the user
                // at the wrong place.
                if (outcome.readingFields)
                    outcome.error =
                        std::make_shared<Vantrel::SimpleFieldError>(code, outcome.lastField);
                else
                    outcome.error = std::make_shared<Vantrel::SimpleError>(code);
            }
            // groupPrefix is relative to the form, so the request's own prefix is put before it to
            // give the page variable's full name. The call is made for sheets without an error as
            // well.
            KeepGroupError(host, request->prefix + groupPrefix, outcome.error, requestError);
        });
    }
    if (requestError)
        return host.ShowErrorResult(*requestError);
    return String();
}

namespace {

// A day typed that is no date: its own text, which says how to type one.
class NotADayError : public Vantrel::IErrorResult {
public:
    int IsError() const override { return 1; }
    String GetField() const override { return String(u"day"); }
    String GetLanguageKey() const override { return String(u"Error.TimesheetList.NotADay"); }
    const VStringArray& GetArguments() const override { return m_none; }
    const VStringArray& GetSubMessages() const override { return m_none; }

private:
    // A member because the interface returns references: the empty list has to live as long as the
    // error does.
    VStringArray m_none;
};

} // namespace

String OpenTimesheetDay(IFormModuleHost& host) {
    const String* typed = host.GetFormValue(u"day");
    VUserContext* user = host.GetUserContext();
    VSQLDate day;
    try {
        // A missing field, a blank one and a missing user are thrown as a parse failure, so they
        // end in the same answer as text that is no date.
        if (!typed || typed->Trim().IsEmpty() || !user)
            throw VSQLParseFailure(typed ? typed->GetText() : u"");
        day.FromTextWithProvider(typed->Trim().GetText(), *user);
    } catch (const VSQLSoftException&) {
        return host.ShowErrorResult(NotADayError());
    }
    // The timesheet page reads the day in its conditions: it gets the one form they all read.
    const sql_date date = day.ValueDate();
    char text[32];
    // Padded with zeros to a fixed width whatever the user's format: March 5, 2026 becomes
    // 2026-03-05.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(date.year), int(date.month),
                  int(date.day));
    host.SetVariable(String(u"day"), Vantrel::AnsiToWide(text));
    return String();
}

} // namespace VTimesheetPage
