// Offline timesheets and expense sheets that come back by e-mail. The form in the reply names
// the user and carries the password that the user typed into the offline page; the password is
// checked against the stored one, with failures held back per user and logged. Only the
// user's own sheets are taken, and only saved or submitted: any other approval action, another
// access mode or another user's sheet refuses the whole reply before anything is saved. Each
// sheet is saved through the entry page's save routine, and the answer goes to the address
// stored on the user, never to one the reply names.
#pragma once

#include "app/IOfflineSheetReplies.h"
#include "base/StringT.h"
#include "data/VSQLDatum.h"

#include <vector>

class VBLUser;
class VLoginThrottle;

class VOfflineSheetReplies : public IOfflineSheetReplies {
public:
    // The key the offline page scrambles the password with: the system preference
    // "Offline.PasswordKey", else the built-in one.
    static Vantrel::String GetPasswordKey(ISQLDatabase& database);
    // The page's scrambling ((p XOR k) + 1 per character, the key repeated) and its reverse.
    static Vantrel::String Scramble(const Vantrel::String& password, const Vantrel::String& key);
    static Vantrel::String Unscramble(const Vantrel::String& scrambled, const Vantrel::String& key);

    // One answer to a returned sheet.
    struct Answer {
        Vantrel::String recipient;
        Vantrel::String subject;
        Vantrel::String status;
        std::vector<Vantrel::String> details;
    };
    // Queue the answer about a timesheet (the period of periodId) or an expense sheet (its
    // description) as an OutgoingEmail row and wake the mailer; its labels in the language.
    // Every value is escaped in the HTML part.
    static void SendOfflineTimesheetReply(ISQLDatabase& database, const VMimeMessage& received,
                                          const VSQLDatum& periodId, const VSQLDatum& languageId,
                                          const Answer& answer);
    static void SendOfflineExpenseReply(ISQLDatabase& database, const VMimeMessage& received,
                                        const Vantrel::String& description,
                                        const VSQLDatum& languageId, const Answer& answer);

    void HandleTimesheet(ISQLDatabase& database, const VMimeMessage& message,
                         const VFormData& query, const Log& log) override;
    void HandleExpense(ISQLDatabase& database, const VMimeMessage& message, const VFormData& query,
                       const Log& log) override;

    // The process's replies, installed for the e-mail worker.
    static void Install();
    // The throttle of wrong offline passwords, counted per login name.
    static VLoginThrottle& GetThrottle();
};
