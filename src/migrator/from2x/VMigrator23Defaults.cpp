// The destination's default rows, its login names, and the currencies.
#include "migrator/from2x/VMigrator23.h"

#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/OldRoleRights.h"
#include "migrator/engine/VMigratorException.h"

#include <cstdio>
#include <memory>
#include <string>

using Vantrel::String;

namespace {

// The destination's row the condition selects, or a refusal that names what a new company
// should have held; nothing has been written when it is thrown.
void ReadDefaultRow(VSQLRowSet& rows, const VSQLQuery* condition, const String& what) {
    // At most one row is read. A null condition takes the table's first row, which is how the
    // system information is fetched.
    rows.Select(condition, nullptr, 0, 1);
    if (rows.GetRowCount() == 0)
        throw VMigratorException(String(u"The destination database lacks a new company's ") + what +
                                 u". Create a clean Orvane Database.");
}

} // namespace

// Returns -1 when the role is absent and creates nothing, which lets ReadDestinationDefaults test
// for a role without writing.
int32_t VMigrator23::FindRole(const char16_t* name) {
    VSQLRowSet roles(&Destination(), u"Role");
    const VSQLQuery condition = WhereEqual(u"Name", TextValue(name));
    roles.Select(&condition, nullptr, 0, 1);
    return roles.GetRowCount() > 0 ? roles.GetRow(0).GetField(u"Id").ValueInt() : -1;
}

// Finds the role or creates it, so a second call with the same name gives the same id and adds no
// second row. A role that already exists is returned as it stands, and its rights are left alone.
int32_t VMigrator23::RoleId(const char16_t* name) {
    const int32_t found = FindRole(name);
    if (found != -1)
        return found;
    VSQLRowSet added(&Destination(), u"Role");
    Row& role = *added.AddRow();
    role.GetField(u"Name").SetValue(name);
    role.GetField(u"Description").SetValue(name);
    role.GetField(u"Disabled").SetBit(0);
    // Insert is given 1 where the new row's generated Id is read back afterwards, as on the next
    // line, and 0 where the key is not needed.
    added.Insert(1);
    const int32_t id = added.GetRow(0).GetField(u"Id").ValueInt();
    // A new company seeds only its administrator and employee roles.
    if (const VOldRoleRights* rights = FindOldRoleRights(String(name)))
        GrantActionsByName(Destination(), id, rights->actions);
    return id;
}

// Fills the members that later steps build on, among them the base currency, the root units and
// the role ids, so it has to run before them.
void VMigrator23::ReadDestinationDefaults() {
    ISQLDatabase& destination = Destination();
    // Everything is read before anything is written, so that a destination lacking a row is
    // refused as it was found.
    {
        VSQLRowSet system(&destination, u"SystemInformation");
        ReadDefaultRow(system, nullptr, u"system information");
        const Row& row = system.GetRow(0);
        m_baseCurrencyId = row.GetField(u"BaseCurrencyId").ValueInt();
        m_rootUserId = row.GetField(u"RootUserId").ValueInt();
        m_noTaskRateId = row.GetField(u"NonBillableTaskRateId").ValueInt();
        m_languageId = row.GetField(u"DefaultLanguageId").ValueInt();
        m_timesheetPathId = row.GetField(u"DftTSApprPathId").ValueInt();
        m_expensePathId = row.GetField(u"DftExpApprPathId").ValueInt();
        m_timeOffPathId = row.GetField(u"DftTimeOffReqApprPathId").ValueInt();
    }
    // A root unit is found by its name rather than by a fixed key, and the name goes into the
    // refusal if it is missing.
    auto rootUnit = [&](const char16_t* unitName) {
        VSQLRowSet units(&destination, u"Unit");
        const VSQLQuery byName = WhereEqual(u"Name", TextValue(unitName));
        ReadDefaultRow(units, &byName, String(u"unit \"") + unitName + u"\"");
        return units.GetRow(0).GetField(u"Id").ValueInt();
    };
    m_departmentsUnitId = rootUnit(u"Departments");
    m_clientsUnitId = rootUnit(u"Clients");
    // The rowset is handed back on the heap because its row is read here but changed and updated
    // further down, after the remaining checks have passed.
    auto preference = [&](const char16_t* name) {
        auto rows = std::make_unique<VSQLRowSet>(&destination, u"SystemPreferences");
        const VSQLQuery byName = WhereEqual(u"Name", TextValue(name));
        ReadDefaultRow(*rows, &byName, String(u"preference \"") + name + u"\"");
        return rows;
    };
    const auto departmentRoot = preference(u"DepartmentRootId");
    const auto clientRoot = preference(u"ClientRootId");
    {
        VSQLRowSet logins(&destination, u"Login");
        const VSQLQuery admin = WhereEqual(u"LoginName", TextValue(u"admin"));
        ReadDefaultRow(logins, &admin, u"login \"admin\"");
        m_adminUserId = logins.GetRow(0).GetField(u"UserId").ValueInt();
    }
    // FindRole is used instead of RoleId, because RoleId would create a missing Administrator, and
    // that is a write made before the checks are over.
    const int32_t administrator = FindRole(u"Administrator");
    if (administrator == -1)
        throw VMigratorException(u"The destination database lacks a new company's role "
                                 u"\"Administrator\". Create a clean Orvane Database.");

    // From here on the destination is changed. The two root preferences are pointed at the units
    // found above, with the id stored through Decimal as the preference's value.
    departmentRoot->GetRow(0).GetField(u"PreferenceValue").SetValue(Decimal(m_departmentsUnitId));
    departmentRoot->Update();
    clientRoot->GetRow(0).GetField(u"PreferenceValue").SetValue(Decimal(m_clientsUnitId));
    clientRoot->Update();
    m_timesheetRoleId = RoleId(u"Timesheet");
    m_reportsRoleId = RoleId(u"Reports");
    m_expensesRoleId = RoleId(u"Expenses");
    // Each pair is a 2.x report period type and its destination type. Types 1 to 4 keep their
    // number, while 5 becomes 6.
    const uint32_t periodTypes[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}};
    for (const auto& pair : periodTypes)
        AddIdPair(m_reportPeriodTypes, pair[0], static_cast<int32_t>(pair[1]));
    m_supervisorRoleId = RoleId(u"Supervisor");
    const int32_t leader = RoleId(u"Project Leader");
    // Maps the 2.x user types to roles: 0 to the administrator, 1 to the project leader and 2 to
    // the timesheet role. The ids must be known first, so the RoleId calls come before it.
    AddIdPair(m_userTypeRoles, 0, administrator);
    AddIdPair(m_userTypeRoles, 1, leader);
    AddIdPair(m_userTypeRoles, 2, m_timesheetRoleId);
    VSQLRowSet preferences(&destination, u"SystemPreferences");
    // The row goes last, so an exception thrown by an earlier step here leaves it in place.
    preferences.DeleteWhere(WhereEqual(u"Name", TextValue(u"InitialSetup")));
    std::printf("\n");
}

// The names become keys of m_loginNames, each with the value 1, so that those already taken in the
// destination, admin's among them, can be looked up.
void VMigrator23::LoadLoginNames() {
    VSQLRowSet logins(&Destination(), u"Login");
    logins.Select(nullptr, nullptr, 0, -1);
    for (int i = 0; i < logins.GetRowCount(); ++i)
        m_loginNames.Insert(logins.GetRow(i).GetField(u"LoginName").Format(), 1);
}

// Needs m_baseCurrencyId from ReadDestinationDefaults. Fills m_currencyIds, without which
// CopyPeriodExpenses can give no expense a currency.
int VMigrator23::MigrateCurrencies() {
    ISQLDatabase& destination = Destination();
    {
        VSQLRowSet rates(&destination, u"ExchangeRate");
        // Rates are deleted before the currencies they refer to through CurrencyId. The base
        // currency and its own rate stay, because its row is renamed below rather than replaced.
        rates.DeleteWhere(WhereNotEqual(u"CurrencyId", IntValue(m_baseCurrencyId)));
        VSQLRowSet currencies(&destination, u"CurrencyInfo");
        currencies.DeleteWhere(WhereNotEqual(u"Id", IntValue(m_baseCurrencyId)));
    }
    VStringIntMap names;
    unsigned long done = 0;
    // The page size is 1, so row 0 is the whole page and the counters go up by one for each
    // currency.
    ForEachSourcePage(u"CurrencyInfo", nullptr, nullptr, 1, [&](VSQLRowSet& page) {
        const Row& source = page.GetRow(0);
        const bool base = source.GetField(u"BaseCurrency").ValueBit() != 0;
        const String read = source.GetField(u"CurrencyName").Format();
        String name = read;
        // MakeUnique compares the name with those already in names and alters it on a clash. The
        // text as read is kept apart so the log can show both: two currencies called Euro leave
        // the first unchanged and report the second.
        if (MakeUnique(names, read, name))
            LogChange("A duplicate currency name was found and has been changed:",
                      String(u"   The second occurance of '") + read + u"' has been changed to '" +
                          name + u"'");
        const uint32_t sourceId = source.GetField(u"Id").Value();
        // The base currency takes over the destination's existing row, so references to its key
        // stay valid. Only its name and symbol change, and its exchange rate is not taken from the
        // source.
        if (base) {
            VSQLRowSet currencies(&destination, u"CurrencyInfo");
            const VSQLQuery condition = WhereEqual(u"Id", IntValue(m_baseCurrencyId));
            ReadFirst(currencies, &condition);
            Row& row = currencies.GetRow(0);
            row.GetField(u"Name").SetFromText(name.GetText());
            row.GetField(u"Symbol").Assign(source.GetField(u"CurrencySymbol"));
            currencies.Update();
            // The creation script gives the base currency the key 1.
            AddIdPair(m_currencyIds, sourceId, 1);
        } else {
            VSQLRowSet currencies(&destination, u"CurrencyInfo");
            Row& row = *currencies.AddRow();
            row.GetField(u"Name").SetValue(name);
            row.GetField(u"Symbol").Assign(source.GetField(u"CurrencySymbol"));
            row.GetField(u"Disabled").SetBit(0);
            const VSQLDatum exchange = source.GetField(u"Exchange");
            // A null rate fails here with the data layer's null-value error.
            exchange.ValueReal();
            // The rate has been read by now, so a null one stops the migration before a currency
            // row without a rate is written.
            currencies.Insert(1);
            const int32_t id = currencies.GetRow(0).GetField(u"Id").ValueInt();
            AddIdPair(m_currencyIds, sourceId, id);
            VSQLRowSet rates(&destination, u"ExchangeRate");
            Row& rate = *rates.AddRow();
            rate.GetField(u"CurrencyId").SetValue(id);
            // The source row carries a single rate, so it is made valid from the earliest to the
            // latest date. ExchangeValueOf then finds one rate whatever the date of the expense.
            rate.GetField(u"EffectiveDate").Assign(VSQLDatum::MinDate());
            rate.GetField(u"EndDate").Assign(VSQLDatum::MaxDate());
            rate.GetField(u"ExchangeValue").Assign(exchange);
            rates.Insert(0);
        }
        ++m_current;
        Progress(nullptr);
        ShowCounter(++done);
    });
    std::printf("\n");
    LogCopied(u"CurrencyInfo", u"CurrencyInfo", done);
    return 1;
}
