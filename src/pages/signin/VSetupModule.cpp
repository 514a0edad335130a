/*
 * Applies the posted first-time setup. Each marker field that is present (such as usage or
 * passwords) switches on one block, which turns its value field into system preferences or stores
 * the first passwords. The blocks run in a fixed order inside one transaction, so a later one can
 * overwrite what an earlier one wrote. Once root has a password, only root or a holder of the
 * administration menu gets through, and nobody can set the passwords here again. The result is
 * "login" after the passwords are stored, else empty, with _error set when something was refused
 * without an exception.
 */
#include "pages/signin/VSetupModule.h"

#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/VTsException.h"
#include "business/people/VBLLoginStore.h"
#include "business/people/VBLPassword.h"
#include "data/VSQLTransaction.h"
#include "pages/host/IPageModuleHost.h"

using Vantrel::String;

namespace VSetupModule {

namespace {

constexpr const char16_t* missingParameter = u"Required parameter not supplied for module 'setup'.";

// The value a present marker needs; when it is missing (or empty where it must not be) the
// request is refused.
String Required(IPageModuleHost& host, const char16_t* name, bool allowEmpty) {
    // Absent and empty differ: with allowEmpty an empty value passes and takes the caller's
    // default branch, while an absent one still throws.
    const String* value = host.GetFormValue(name);
    if (value == nullptr || (!allowEmpty && value->IsEmpty()))
        throw VTsRequestException(555, missingParameter);
    return *value;
}

bool Bit(const String& value) {
    return PreferenceIsSet(value);
}

// Keeps references only, so the context and the database must outlive it.
class Writer {
public:
    Writer(VSystemContext& context, ISQLDatabase& database)
        : m_context(context), m_database(database) {}
    void Set(const char16_t* name, const char16_t* value) {
        m_context.SetSystemPreference(m_database, name, value);
    }
    String Get(const char16_t* name) { return m_context.GetSystemPreference(m_database, name); }
    // Timesheet and expense settings get the same pair, so Setup reads just the timesheet names to
    // see whether a choice exists.
    void SetLine(const char16_t* leader, const char16_t* client) {
        Set(u"ProjectLeaderLineApprovalsTimesheet", leader);
        Set(u"ProjectLeaderLineApprovalsExpense", leader);
        Set(u"ClientLineApprovalsTimesheet", client);
        Set(u"ClientLineApprovalsExpense", client);
    }

private:
    VSystemContext& m_context;
    ISQLDatabase& m_database;
};

} // namespace

String Setup(IPageModuleHost& host) {
    VSystemContext* context = host.GetSystemContext();
    ISQLDatabase* database = host.GetDatabase();
    if (!context || !database)
        return String();
    const VSQLDatum rootId = context->GetRootUserId(host.GetThreadIndex());
    VBLLoginStore root(database);
    // Unless exactly one login is found for root, passwordSet stays false and HasPassword is not
    // asked.
    const bool hasRoot =
        root.SelectByUser(VSQLReference::VSQLReferenceFromValue(rootId.Value())) == 1;
    const bool passwordSet = hasRoot && root.HasPassword();
    if (passwordSet) {
        VUserContext* user = host.GetUserContext();
        const bool administrator =
            user && user->IsLoggedIn() &&
            (user->IsRootUser() || user->HasPermission(String(u"AdminMenu")));
        if (!administrator) {
            host.SetVariable(String(u"_error"),
                             String(u"The initial password setup has already been completed."));
            return String();
        }
    }

    // A refusal half-way rolls the request's writes back; the preference cache then forgets
    // what it took from them.
    try {
        // Declared inside the try, so unwinding ends the transaction before the handler clears the
        // cache. Every return below must commit first to keep the settings.
        VSQLTransaction transaction(database);
        Writer writer(*context, *database);
        if (host.GetFormValue(u"usage")) {
            const String use = Required(host, u"SystemUse", true);
            const bool project = use.CompareIgnoringCase(String(u"Project")) == 0;
            const bool payroll = use.CompareIgnoringCase(String(u"Payroll")) == 0;
            // "Project" gives Tasks 1 and Payroll 0, "Payroll" gives 0 and 1, and other text, even
            // empty, turns both on.
            writer.Set(u"Module.Tasks", payroll ? u"0" : u"1");
            writer.Set(u"Module.Payroll", project ? u"0" : u"1");
        }
        if (host.GetFormValue(u"fullapprovals")) {
            const char16_t* on = Bit(Required(host, u"FullApprovals", true)) ? u"1" : u"0";
            writer.Set(u"SupervisorApprovalsTimesheet", on);
            writer.Set(u"SupervisorApprovalsExpense", on);
        }
        if (host.GetFormValue(u"lineapprovals")) {
            // Turning it on writes 3 and 3 only when both timesheet values read 0, so a stored 3
            // and 0 survives a repeated setup.
            if (!Bit(Required(host, u"LineApprovals", true)))
                writer.SetLine(u"0", u"0");
            else if (writer.Get(u"ProjectLeaderLineApprovalsTimesheet").ToInt() == 0 &&
                     writer.Get(u"ClientLineApprovalsTimesheet").ToInt() == 0)
                writer.SetLine(u"3", u"3"); // an existing choice stays
        }
        // Coming after the line approvals, this choice wins: LineApprovals off with
        // DirectApprovals "Client" ends as 0 and 3.
        if (host.GetFormValue(u"directapprovals")) {
            const String direct = Required(host, u"DirectApprovals", false);
            if (direct.CompareIgnoringCase(String(u"ProjectLeader")) == 0)
                writer.SetLine(u"3", u"0");
            else if (direct.CompareIgnoringCase(String(u"Client")) == 0)
                writer.SetLine(u"0", u"3");
            else
                writer.SetLine(u"3", u"3");
        }
        if (host.GetFormValue(u"sequenceapprovals")) {
            const String sequence = Required(host, u"SequenceApprovals", false);
            // Kept for any other non-empty text; an empty one throws and undoes the blocks above
            // too.
            const char16_t* value = u"3";
            if (sequence.CompareIgnoringCase(String(u"ProjectLeaderFirst")) == 0)
                value = u"1";
            else if (sequence.CompareIgnoringCase(String(u"ClientFirst")) == 0)
                value = u"2";
            writer.Set(u"SequenceOfLineApprovalsTimesheet", value);
            writer.Set(u"SequenceOfLineApprovalsExpense", value);
        }
        if (!host.GetFormValue(u"passwords")) {
            transaction.Commit();
            return String();
        }
        // Only an administrator gets here with a password set: the settings are kept, the
        // passwords stay untouched.
        if (passwordSet) {
            transaction.Commit();
            host.SetVariable(String(u"_error"),
                             String(u"The initial password setup has already been completed."));
            return String();
        }
        // The password is never written into the page.
        const String password = Required(host, u"*AdminPassword", true);
        // An empty password is let through by Required to get this message. The preferences are
        // committed all the same, so only the password needs posting again.
        if (password.GetLength() < 6) {
            transaction.Commit();
            host.SetVariable(String(u"_error"),
                             String(u"Password must be at least 6 characters long."));
            return String();
        }
        if (hasRoot)
            root.SetPassword(password, false);
        // Shares root's new password, as the login page is handed this name below; without exactly
        // one such login it is skipped silently.
        VBLLoginStore admin(database);
        if (admin.SelectByName(String(u"admin")) == 1)
            admin.SetPassword(password, false);
        // Links in mail lead to the address the company was set up from, until the
        // administrator gives another in the system configuration.
        const String address = host.GetApplicationAddress();
        if (!address.IsEmpty() && writer.Get(u"OrvaneURL").IsEmpty())
            writer.Set(u"OrvaneURL", address.GetText());
        transaction.Commit();
        host.SetVariable(String(u"loginname"), String(u"admin"));
        host.SetVariable(String(u"loginmessage"),
                         String(u"Use your 'admin' account password to log in."));
        return String(u"login");
    } catch (...) {
        // Runs for any exception, a failed commit included, and rethrows so the caller still sees
        // it.
        context->ClearPreferenceCache();
        throw;
    }
}

} // namespace VSetupModule
