// Users, their logins, roles, timesheet settings and supervisors.
#include "migrator/from2x/VMigrator23.h"

#include "base/Md5.h"
#include "base/VLogger.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/VMigratorException.h"

#include <cstdio>
#include <memory>
#include <string>

using Vantrel::String;

namespace {

// The stored form of a migrated password: the digest form that the sign-in still accepts and
// rewrites in the current form at the user's first sign-in, so that no password is stored in
// the clear.
String StoredPassword(const String& loginName, const String& password) {
    // The login name is part of the digest, so it must have its final form before this is called:
    // "clerk" with password "X" is hashed as "clerkX", and a later rename would make the stored
    // value useless.
    const String joined = loginName + password;
    return Vantrel::AnsiToWide(Vantrel::ComputeMD5HexWide(joined.GetText()).GetText());
}

// Null text becomes empty text, for the columns of the current schema that take no null.
void CopyText(VSQLDatum& target, const VSQLDatum& source) {
    if (source.IsNull())
        target.SetValue(u"");
    else
        target.Assign(source);
}

} // namespace

// The order carries the data. Employee types must be known before the timesheet settings look them
// up, the administrators before the filter that excludes them is built, and the users before any
// step that maps a user id. The supervisors recorded last are used later to find the approvers of
// report periods.
void VMigrator23::MigrateUsers() {
    if (m_sourceVersion == 3) {
        Progress(u"Migrating Employee Types");
        std::printf("\n     Copying employee types...          ");
        CopyTableWithHook(&VMigrator23::MakeEmployeeTypeRow, &VMigrator23::RecordEmployeeTypeId,
                          u"EmployeeType", u"EmployeeType");
    }
    Progress(u"Migrating Users");
    std::printf("     Updating Administrator information...          ");
    UpdateAdministrators();
    // The administrator and root ids are known only now.
    const VSQLQuery others = WhereAnd(WhereNotEqual(u"Id", IntValue(m_administratorSourceId)),
                                      WhereNotEqual(u"Id", IntValue(m_rootSourceId)));
    std::printf("     Migrating User data...          ");
    CopyUsers(others);
    Progress(u"Migrating Logins");
    std::printf("     Setting up User Login Information...          ");
    // The administrator and root are excluded here as well, because their logins are taken over in
    // UpdateAdministrators.
    CopyTable(&VMigrator23::MakeLoginRow, u"UserInfo", u"Login", &others);

    struct Step {
        const char16_t* text;
        const char* console;
        RowCallback callback;
        const char16_t* table;
    };
    // Each step reads the same users again and turns them into rows of its table. The role by user
    // type comes after the fixed roles and checks what is stored, so a user who already has that
    // role does not get it twice.
    static const Step kSteps[] = {
        {u"Migrating Timesheet Permissions", "     Setting up User Timesheet Permissions...",
         &VMigrator23::MakeTimesheetRoleRow, u"UserRole"},
        {u"Migrating Report Permissions", "     Setting up User Report Permissions...",
         &VMigrator23::MakeReportRoleRow, u"UserRole"},
        {u"Migrating Expense Permissions", "     Setting up User Expense Permissions...",
         &VMigrator23::MakeExpenseRoleRow, u"UserRole"},
        {u"Migrating Timesheet User Config", "     Configuring Users for Timesheet...",
         &VMigrator23::MakeTimesheetUserConfigRow, u"TimesheetUserConfig"},
        {u"Migrating User Roles", "     Setting up User Roles...",
         &VMigrator23::MakeUserTypeRoleRow, u"UserRole"},
    };
    for (const Step& step : kSteps) {
        Progress(step.text);
        std::printf("%s          ", step.console);
        CopyTable(step.callback, u"UserInfo", step.table, &others);
    }
    Progress(u"Migrating Supervisors");
    std::printf("     Migrating Supervisors...          ");
    // Destinations differ in how this table is spelled, so the catalog decides which name is used.
    const char16_t* hierarchy = Destination().GetCatalog()->FindTableIfAny(u"UserHierarchy") != -1
                                    ? u"UserHierarchy"
                                    : u"UserHiearchy";
    // Drops users without a supervisor and the two built-in users as subordinates. They can still
    // be supervisors of others, since their ids are mapped too.
    const VSQLQuery supervised =
        WhereAnd(WhereNotEqual(u"Id", IntValue(m_rootSourceId)),
                 WhereAnd(WhereNotEqual(u"SupervisorId", IntValue(-1)),
                          WhereNotEqual(u"Id", IntValue(m_administratorSourceId))));
    CopyTable(&VMigrator23::MakeSupervisorRow, u"UserInfo", hierarchy, &supervised);
}

// Merges the source's administrator and root into the users that the destination already has,
// instead of adding new ones. This sets the two source ids that the later steps filter by, and it
// maps them, so that records of these users in 2.x end up with the built-in ones.
void VMigrator23::UpdateAdministrators() {
    // Tells whether a source user matches; the callers use the first row and ignore further
    // matches.
    auto firstSource = [&](const VSQLQuery& condition, VSQLRowSet& rows) {
        rows.Select(&condition, nullptr, 0, kPage);
        return rows.GetRowCount() > 0;
    };
    auto destinationRows = [&](VSQLRowSet& rows, const char16_t* field, int32_t id) {
        const VSQLQuery condition = WhereEqual(field, IntValue(id));
        rows.Select(&condition, nullptr, 0, kPage);
        return rows.GetRowCount() > 0;
    };
    // Gives a built-in login the name and password of a source user, and does nothing if that
    // built-in user has no login row.
    auto takeLogin = [&](const Row& source, int32_t user) {
        VSQLRowSet logins(&Destination(), u"Login");
        if (!destinationRows(logins, u"UserId", user))
            return;
        Row& login = logins.GetRow(0);
        const String name = source.GetField(u"LoginName").Format();
        login.GetField(u"LoginName").SetValue(name);
        // The ordinary copy of the same source user must not take the name a second time.
        m_loginNames.Insert(name, 1);
        login.GetField(u"Password")
            .SetValue(StoredPassword(name, source.GetField(u"Password").Format()));
        logins.Update();
    };
    // The built-in user takes the source user's names; root keeps its own first name.
    auto takeUser = [&](const char16_t* loginName, int32_t user, int32_t& sourceId,
                        bool firstName) {
        VSQLRowSet source(&Source(), u"UserInfo");
        VSQLRowSet users(&Destination(), u"UserInfo");
        // Both rows are needed. If either is missing nothing changes, not even sourceId, and the
        // test of the administrator id against 0 further down builds on that.
        if (!firstSource(WhereLike(u"LoginName", TextValue(loginName)), source) ||
            !destinationRows(users, u"Id", user))
            return;
        const Row& row = source.GetRow(0);
        sourceId = row.GetField(u"Id").ValueInt();
        Row& target = users.GetRow(0);
        if (firstName)
            target.GetField(u"FirstName").Assign(row.GetField(u"FirstName"));
        target.GetField(u"LastName").Assign(row.GetField(u"LastName"));
        CopyText(target.GetField(u"Email"), row.GetField(u"Email"));
        // Later lookups of the source user now find the built-in one. The ordinary copy leaves
        // this user out, so this is where its pair is recorded.
        AddIdPair(m_userIds, static_cast<uint32_t>(sourceId), user);
        users.Update();
        ++m_current;
    };
    takeUser(u"admin", m_adminUserId, m_administratorSourceId, true);
    bool adminPassword = false;
    {
        VSQLRowSet source(&Source(), u"UserInfo");
        // The login may come from a different source user than the names do: this one is found by
        // first and last name, and its login name replaces the built-in one along with the
        // password.
        if (firstSource(WhereAnd(WhereEqual(u"FirstName", TextValue(u"ZVN")),
                                 WhereEqual(u"LastName", TextValue(u"Admin"))),
                        source)) {
            takeLogin(source.GetRow(0), m_adminUserId);
            adminPassword = true;
        }
    }
    if (!adminPassword && m_administratorSourceId != 0) {
        // The source's administrator became the built-in one, whose login would otherwise keep
        // the new company's empty password and refuse every sign-in: it signs in as "admin"
        // with its old password, compared as the other 2.x passwords are.
        VSQLRowSet source(&Source(), u"UserInfo");
        VSQLRowSet logins(&Destination(), u"Login");
        if (firstSource(WhereEqual(u"Id", IntValue(m_administratorSourceId)), source) &&
            destinationRows(logins, u"UserId", m_adminUserId)) {
            // Here the login keeps its present name, and the digest is therefore built from that
            // name and not from the source's.
            Row& login = logins.GetRow(0);
            const VSQLDatum& password = source.GetRow(0).GetField(u"Password");
            login.GetField(u"Password")
                .SetValue(
                    StoredPassword(login.GetField(u"LoginName").Format(),
                                   password.IsNull() ? String() : password.Format().ToUpper()));
            logins.Update();
            // A null or empty password does not count, so the warning below is still logged in
            // that case.
            adminPassword = !password.IsNull() && !password.Format().IsEmpty();
        }
    }
    if (!adminPassword && m_log)
        m_log->Printf("%s", String(u"No source user gave the administrator login a password: "
                                   u"set one before anyone signs in as the administrator."));
    takeUser(u"root", m_rootUserId, m_rootSourceId, false);
    {
        VSQLRowSet source(&Source(), u"UserInfo");
        // As with the administrator, the login is looked up separately, here by last name, and can
        // belong to another source user than the one found by login name.
        if (firstSource(WhereEqual(u"LastName", TextValue(u"root")), source))
            takeLogin(source.GetRow(0), m_rootUserId);
    }
    Progress(nullptr);
    std::printf("\n");
}

// Copies a page of users, makes their names unique on the way and then records the new ids. No row
// may be skipped in the first loop, because the ids are paired by row index after the insert.
void VMigrator23::CopyUsers(const VSQLQuery& condition) {
    // Covers the whole run and not one page, so duplicates are found wherever they are read.
    VStringIntMap names;
    unsigned long done = 0;
    ForEachSourcePage(u"UserInfo", &condition, nullptr, kPage, [&](VSQLRowSet& page) {
        VSQLRowSet users(&Destination(), u"UserInfo");
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& source = page.GetRow(i);
            Row& user = *users.AddRow();
            user.GetField(u"FirstName").Assign(source.GetField(u"FirstName"));
            const String first = source.GetField(u"FirstName").Format().Trim();
            const VSQLDatum& lastName = source.GetField(u"LastName");
            // A missing last name becomes a single space, which also takes part in the comparison
            // of names.
            String last = lastName.IsNull() ? String(u" ") : lastName.Format().Trim();
            // The separator keeps the two parts apart: without it "Jo" with "Annex" and "JoAnn"
            // with "ex" would look like the same name. The first name is trimmed for this key only
            // and stored as it was read.
            const String key = first + u"\x0001" + last;
            // The value counts how often a name was seen. The second "Doe" with the same first
            // name becomes "Doe(2)" and the third "Doe(3)". The changed name is entered too, so a
            // user read later who is really called "Doe(2)" becomes "Doe(2)(2)".
            if (VStringIntPair* found = names.Find(key)) {
                ++found->value;
                const String changed = last + u"(" + Decimal(found->value) + u")";
                names.Insert(first + u"\x0001" + changed, 1);
                LogChange("A duplicate user name was found and has been changed:",
                          String(u"   The second occurance of '") + last + u", " + first +
                              u"' has been changed to '" + changed + u", " + first + u"'");
                last = changed;
            } else {
                names.Insert(key, 1);
            }
            user.GetField(u"LastName").SetValue(last);
            CopyText(user.GetField(u"Email"), source.GetField(u"Email"));
            user.GetField(u"ExternalEmail").SetValue(u"");
            // A missing start date becomes the minimum date and every end date the maximum one, so
            // neither limits the user.
            const VSQLDatum& start = source.GetField(u"StartDate");
            if (start.IsNull())
                user.GetField(u"StartDate").Assign(VSQLDatum::MinDate());
            else
                user.GetField(u"StartDate").SetValue(start.ValueDate());
            user.GetField(u"EndDate").Assign(VSQLDatum::MaxDate());
            user.GetField(u"Disabled").Assign(source.GetField(u"Disabled"));
            CopyText(user.GetField(u"ExternalId"), source.GetField(u"EmployeeId"));
            // These three source fields are read for version 3 only.
            if (m_sourceVersion == 3) {
                user.GetField(u"Info1").Assign(source.GetField(u"Field1"));
                user.GetField(u"Info2").Assign(source.GetField(u"Field2"));
                user.GetField(u"Info3").Assign(source.GetField(u"Field3"));
            }
            if (user.FindFieldIndex(u"LanguageId") != -1)
                user.GetField(u"LanguageId").SetValue(m_languageId);
        }
        // The inserted rows keep the order of the page, and with it the link between old and new
        // ids.
        users.Insert(1);
        for (int i = 0; i < page.GetRowCount(); ++i)
            AddIdPair(m_userIds, page.GetRow(i).GetField(u"Id").Value(),
                      users.GetRow(i).GetField(u"Id").ValueInt());
        m_current += page.GetRowCount();
        done += static_cast<unsigned long>(page.GetRowCount());
        ShowCounter(done);
    });
    std::printf("\n");
}

// Called once per source row, so the names seen so far are kept in a member. The second "Staff" is
// stored as "Staff(2)", and each type gets new zero rates where the schema has columns for them.
int VMigrator23::MakeEmployeeTypeRow(const Row& source, VSQLRowSet& destination) {
    ++m_current;
    const String read = source.GetField(u"Description").Format();
    String name = read;
    if (VStringIntPair* found = m_employeeTypeNames.Find(read)) {
        ++found->value;
        name = read + u"(" + Decimal(found->value) + u")";
        LogChange("A duplicate employee type was found and has been changed:",
                  String(u"   The duplicate '") + read + u"' has been changed to '" + name + u"'");
    } else {
        m_employeeTypeNames.Insert(read, 1);
    }
    Row& row = *destination.AddRow();
    row.GetField(u"Name").SetValue(name);
    const VSQLDatum zero = ZeroAmount();
    if (row.FindFieldIndex(u"TaskRateId") != -1)
        row.GetField(u"TaskRateId").SetValue(CreateTaskRate(zero, m_baseCurrencyId, 3));
    if (row.FindFieldIndex(u"PayrollRateId") != -1)
        row.GetField(u"PayrollRateId").SetValue(CreatePayrollRate(zero, m_baseCurrencyId, 3));
    return 1;
}

// Runs with the inserted row because the new Id does not exist before that. The timesheet settings
// use these pairs to translate a user's employee type.
int VMigrator23::RecordEmployeeTypeId(const Row& source, const Row& inserted) {
    AddIdPair(m_employeeTypeIds, source.GetField(u"EmployeeTypeId").Value(),
              inserted.GetField(u"Id").ValueInt());
    return 1;
}

// Makes a login with a unique name and a digest of the password. The names of the built-in logins
// are already in the map if they were taken over, so an ordinary user with the same login name is
// the one that gets renamed.
int VMigrator23::MakeLoginRow(const Row& source, VSQLRowSet& destination) {
    ++m_current;
    if (source.GetField(u"LoginName").IsNull()) {
        try {
            ReportDroppedRecord(u"Invalid Login Name", source);
        } catch (const VMigratorException&) {
            // The user keeps its record without a login; the copy goes on.
        }
        return 0;
    }
    String name = source.GetField(u"LoginName").Format();
    const std::optional<int32_t> user = FindMappedField(m_userIds, source, u"Id");
    Row& login = *destination.AddRow();
    if (user)
        login.GetField(u"UserId").SetValue(*user);
    // The count is appended without brackets: the second "clerk" becomes "clerk2". The changed
    // name is entered in the map below like any other.
    if (VStringIntPair* found = m_loginNames.Find(name)) {
        ++found->value;
        const String changed = name + Decimal(found->value);
        LogChange("A duplicate login name was found and has been changed (the password for this "
                  "login will need to be reset):",
                  String(u"   The additional occurance of '") + name + u"' was changed to '" +
                      changed + u"'.");
        name = changed;
    }
    m_loginNames.Insert(name, 1);
    login.GetField(u"LoginName").SetValue(name);
    // Passwords of 2.x compared without regard to case; the digest keeps the upper-case form.
    const VSQLDatum& password = source.GetField(u"Password");
    // A null password is treated as an empty one, so the digest is then that of the login name
    // alone.
    login.GetField(u"Password")
        .SetValue(StoredPassword(name, password.IsNull() ? String() : password.Format().ToUpper()));
    // The maximum dates keep the account and its password from expiring, and the flags neither
    // demand nor forbid a change of password.
    login.GetField(u"AccountExpiry").Assign(VSQLDatum::MaxDate());
    login.GetField(u"PasswordExpiry").Assign(VSQLDatum::MaxDate());
    login.GetField(u"ForcePasswordChange").SetBit(0);
    login.GetField(u"DisablePasswordChange").SetBit(0);
    return 1;
}

// Adds the role to the caller's set, which the caller has to see inserted. With checkFirst the
// role is skipped if the database already has it; rows that still wait in the set are not seen by
// that query.
void VMigrator23::AppendUserRole(VSQLRowSet& destination, int32_t user, int32_t role,
                                 bool checkFirst) {
    if (checkFirst) {
        VSQLRowSet existing(&Destination(), u"UserRole");
        const VSQLQuery condition =
            WhereAnd(WhereEqual(u"RoleId", IntValue(role)), WhereEqual(u"UserId", IntValue(user)));
        existing.Select(&condition, nullptr, 0, 1);
        if (existing.GetRowCount() > 0)
            return;
    }
    Row& row = *destination.AddRow();
    row.GetField(u"UserId").SetValue(user);
    row.GetField(u"RoleId").SetValue(role);
}

// A user gets the role only if the source demands timesheets of it. The stored roles are checked
// first.
int VMigrator23::MakeTimesheetRoleRow(const Row& source, VSQLRowSet& destination) {
    ++m_current;
    const std::optional<int32_t> user = FindMappedField(m_userIds, source, u"Id");
    if (source.GetField(u"TsRequired").ValueBit() != 0 && user)
        AppendUserRole(destination, *user, m_timesheetRoleId, true);
    return 1;
}

// Works like the timesheet role but without the query for an existing row.
int VMigrator23::MakeReportRoleRow(const Row& source, VSQLRowSet& destination) {
    const std::optional<int32_t> user = FindMappedField(m_userIds, source, u"Id");
    if (source.GetField(u"AccessToReports").ValueBit() != 0 && user)
        AppendUserRole(destination, *user, m_reportsRoleId, false);
    ++m_current;
    return 1;
}

// No source flag is consulted: every migrated user among the rows gets the expense role.
int VMigrator23::MakeExpenseRoleRow(const Row& source, VSQLRowSet& destination) {
    ++m_current;
    if (const std::optional<int32_t> user = FindMappedField(m_userIds, source, u"Id"))
        AppendUserRole(destination, *user, m_expensesRoleId, false);
    return 1;
}

// The role comes from a map of user types. A type without a role, or a user without a new id, adds
// nothing.
int VMigrator23::MakeUserTypeRoleRow(const Row& source, VSQLRowSet& destination) {
    ++m_current;
    const std::optional<int32_t> user = FindMappedField(m_userIds, source, u"Id");
    const std::optional<int32_t> role = FindMappedField(m_userTypeRoles, source, u"UserType");
    if (user && role)
        AppendUserRole(destination, *user, *role, true);
    return 1;
}

// Creates a user's timesheet settings together with the rates they refer to. A user that was not
// migrated gets neither, because the lookup comes before any rate is created.
int VMigrator23::MakeTimesheetUserConfigRow(const Row& source, VSQLRowSet& destination) {
    const std::optional<int32_t> user = FindMappedField(m_userIds, source, u"Id");
    if (!user)
        return 0;
    ++m_current;
    Row& row = *destination.AddRow();
    row.GetField(u"UserId").SetValue(*user);
    row.GetField(u"RPTypeLevel").SetValue(m_timesheetLevel);
    const VSQLDatum& rate = source.GetField(u"HourlyRate");
    const VSQLDatum amount = rate.IsNull() ? ZeroAmount() : rate;
    // A currency that is null or was not migrated falls back to the base currency; the amount
    // itself is not converted.
    const int32_t currency =
        FindMappedField(m_currencyIds, source, u"HourlyRateCurrencyId").value_or(m_baseCurrencyId);
    row.GetField(u"TaskRateId").SetValue(CreateTaskRate(amount, currency, 8));
    const VSQLDatum zero = ZeroAmount();
    // The hourly rate of 2.x is kept as the task rate alone, and the payroll rate starts at zero
    // in the base currency.
    row.GetField(u"PayrollRateId").SetValue(CreatePayrollRate(zero, m_baseCurrencyId, 8));
    for (const char16_t* flag : {u"DisplayTask", u"DisplayPayroll"})
        if (row.FindFieldIndex(flag) != -1)
            row.GetField(flag).SetBit(1);
    // Type 1 stands in when the source is not version 3, when the user has no type and when the
    // type was not migrated.
    int32_t type = 1;
    if (m_sourceVersion == 3 && !source.GetField(u"EmployeeType").IsNull())
        type = FindMappedField(m_employeeTypeIds, source, u"EmployeeType").value_or(1);
    row.GetField(u"EmployeeTypeId").SetValue(type);
    // The approval paths that the current schema asks of every user: the company's defaults.
    for (auto [field, path] : {std::pair{u"TSApprPathId", m_timesheetPathId},
                               std::pair{u"ExpApprPathId", m_expensePathId},
                               std::pair{u"TimeOffReqApprPathId", m_timeOffPathId}})
        if (row.FindFieldIndex(field) != -1)
            row.GetField(field).SetValue(path);
    return 1;
}

// Needs new ids for both the user and the supervisor, and adds nothing if either is missing. The
// pair is also remembered by user, as the fallback approver of that user's report periods.
int VMigrator23::MakeSupervisorRow(const Row& source, VSQLRowSet& destination) {
    const std::optional<int32_t> supervisor = FindMappedField(m_userIds, source, u"SupervisorId");
    const std::optional<int32_t> user = FindMappedField(m_userIds, source, u"Id");
    if (!supervisor || !user)
        return 0;
    Row& row = *destination.AddRow();
    row.GetField(u"SupervisorId").SetValue(*supervisor);
    row.GetField(u"UserId").SetValue(*user);
    AddIdPair(m_supervisors, static_cast<uint32_t>(*user), *supervisor);
    // One test covers both date columns. Where they exist, the relation is made to hold from the
    // minimum to the maximum date.
    if (row.FindFieldIndex(u"StartDate") != -1) {
        row.GetField(u"StartDate").Assign(VSQLDatum::MinDate());
        row.GetField(u"EndDate").Assign(VSQLDatum::MaxDate());
    }
    // The map serves as a set of supervisors already seen, so one with five subordinates gets the
    // supervisor role once. The role row needs a set of its own because destination belongs to the
    // hierarchy table.
    if (AddIdPair(m_supervisorRoles, static_cast<uint32_t>(*supervisor), *supervisor)) {
        VSQLRowSet roles(&Destination(), u"UserRole");
        AppendUserRole(roles, *supervisor, m_supervisorRoleId, false);
        roles.Insert(0);
    }
    return 1;
}
