// Offline sheets sent by e-mail: the page modules "sendofflinets" and "sendofflineexp", which
// mail a user a timesheet or an expense sheet as an HTML page to fill in away from the server,
// and the rendering of that page (also attached to the timesheet notices).
//
// A session sends only its own user's sheets unless it may administer users, never creates a
// user, and sends only to the address stored on the user (the offline address, else the
// e-mail address): a posted address is stored first by "saveandsend", and otherwise only
// tells which entries of a mass send are meant. The page is told what happened: "offlinesent"
// holds the addresses the sheets went to, "offlineunsent" how many users had no address.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "email/VMimeMessage.h"

#include <string>

class IFormModuleHost;
class ISQLDatabase;
class VSystemContext;

namespace VOfflineSheetMail {

// The modules.
Vantrel::String SendOfflineTimesheets(IFormModuleHost& host);
Vantrel::String SendOfflineExpenses(IFormModuleHost& host);

// Fill in the subject and parts of a message whose To and From are set: the instructions and
// the rendered sheet of the user (a timesheet period's Id; an expense sheet's Id or null).
void BuildOfflineTimesheet(ISQLDatabase& database, VSystemContext& context,
                           const VMimeMessagePtr& message, const VSQLDatum& periodId,
                           uint32_t userId);
void BuildOfflineExpense(ISQLDatabase& database, VSystemContext& context,
                         const VMimeMessagePtr& message, const VSQLDatum& expenseId,
                         uint32_t userId);

// Renders the page (e.g. "timesheet/offlineemail") on behalf of the user, with one page
// variable set, from the custom template folder, else the standard one, into UTF-8 text;
// false when there is no such page.
bool RenderOfflinePage(ISQLDatabase& database, VSystemContext& context, uint32_t userId,
                       const Vantrel::String& page, const Vantrel::String& variable,
                       const Vantrel::String& value, std::string& utf8);

// Installs the renderer of the offline timesheet that notices attach.
void Install();

} // namespace VOfflineSheetMail
