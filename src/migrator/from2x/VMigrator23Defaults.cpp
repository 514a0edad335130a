// The destination's default rows, its login names, and the currencies.
#include "migrator/from2x/VMigrator23.h"

#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

#include <cstdio>
#include <memory>
#include <string>

using Vantrel::String;

int32_t VMigrator23::RoleId(const char16_t* name) {
    VSQLRowSet roles(&Destination(), u"Role");
    const VSQLQuery condition = WhereEqual(u"Name", TextValue(name));
    roles.Select(&condition, nullptr, 0, 1);
    if (roles.GetRowCount() > 0)
        return roles.GetRow(0).GetField(u"Id").ValueInt();
    // A new company holds only its administrator and employee roles; the 2.x permissions and
    // user types need roles of their own to keep who may do what.
    VSQLRowSet added(&Destination(), u"Role");
    Row& role = *added.AddRow();
    role.GetField(u"Name").SetValue(name);
    role.GetField(u"Description").SetValue(name);
    role.GetField(u"Disabled").SetBit(0);
    added.Insert(1);
    return added.GetRow(0).GetField(u"Id").ValueInt();
}

void VMigrator23::ReadDestinationDefaults() {
    ISQLDatabase& destination = Destination();
    {
        VSQLRowSet system(&destination, u"SystemInformation");
        ReadFirst(system, nullptr);
        const Row& row = system.GetRow(0);
        m_baseCurrencyId = row.GetField(u"BaseCurrencyId").ValueInt();
        m_rootUserId = row.GetField(u"RootUserId").ValueInt();
        m_noTaskRateId = row.GetField(u"NonBillableTaskRateId").ValueInt();
        m_languageId = row.GetField(u"DefaultLanguageId").ValueInt();
        m_timesheetPathId = row.GetField(u"DftTSApprPathId").ValueInt();
        m_expensePathId = row.GetField(u"DftExpApprPathId").ValueInt();
        m_timeOffPathId = row.GetField(u"DftTimeOffReqApprPathId").ValueInt();
    }
    auto rootUnit = [&](const char16_t* unitName, const char16_t* preference) {
        VSQLRowSet units(&destination, u"Unit");
        const VSQLQuery byName = WhereEqual(u"Name", TextValue(unitName));
        ReadFirst(units, &byName);
        const int32_t id = units.GetRow(0).GetField(u"Id").ValueInt();
        VSQLRowSet preferences(&destination, u"SystemPreferences");
        const VSQLQuery byPreference = WhereEqual(u"Name", TextValue(preference));
        ReadFirst(preferences, &byPreference);
        preferences.GetRow(0).GetField(u"PreferenceValue").SetValue(Decimal(id));
        preferences.Update();
        return id;
    };
    m_departmentsUnitId = rootUnit(u"Departments", u"DepartmentRootId");
    m_clientsUnitId = rootUnit(u"Clients", u"ClientRootId");
    {
        VSQLRowSet logins(&destination, u"Login");
        const VSQLQuery admin = WhereEqual(u"LoginName", TextValue(u"admin"));
        ReadFirst(logins, &admin);
        m_adminUserId = logins.GetRow(0).GetField(u"UserId").ValueInt();
    }
    m_timesheetRoleId = RoleId(u"Timesheet");
    m_reportsRoleId = RoleId(u"Reports");
    m_expensesRoleId = RoleId(u"Expenses");
    const uint32_t periodTypes[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}};
    for (const auto& pair : periodTypes)
        AddIdPair(m_reportPeriodTypes, pair[0], static_cast<int32_t>(pair[1]));
    const int32_t administrator = RoleId(u"Administrator");
    const int32_t timesheet = RoleId(u"Timesheet");
    m_supervisorRoleId = RoleId(u"Supervisor");
    const int32_t leader = RoleId(u"Project Leader");
    AddIdPair(m_userTypeRoles, 0, administrator);
    AddIdPair(m_userTypeRoles, 1, leader);
    AddIdPair(m_userTypeRoles, 2, timesheet);
    VSQLRowSet preferences(&destination, u"SystemPreferences");
    preferences.DeleteWhere(WhereEqual(u"Name", TextValue(u"InitialSetup")));
    std::printf("\n");
}

void VMigrator23::LoadLoginNames() {
    VSQLRowSet logins(&Destination(), u"Login");
    logins.Select(nullptr, nullptr, 0, -1);
    for (int i = 0; i < logins.GetRowCount(); ++i)
        m_loginNames.Insert(logins.GetRow(i).GetField(u"LoginName").Format(), 1);
}

int VMigrator23::MigrateCurrencies() {
    ISQLDatabase& destination = Destination();
    {
        VSQLRowSet rates(&destination, u"ExchangeRate");
        rates.DeleteWhere(WhereNotEqual(u"CurrencyId", IntValue(m_baseCurrencyId)));
        VSQLRowSet currencies(&destination, u"CurrencyInfo");
        currencies.DeleteWhere(WhereNotEqual(u"Id", IntValue(m_baseCurrencyId)));
    }
    VStringIntMap names;
    unsigned long done = 0;
    ForEachSourcePage(u"CurrencyInfo", nullptr, nullptr, 1, [&](VSQLRowSet& page) {
        const Row& source = page.GetRow(0);
        const bool base = source.GetField(u"BaseCurrency").ValueBit() != 0;
        const String read = source.GetField(u"CurrencyName").Format();
        String name = read;
        if (MakeUnique(names, read, name))
            LogChange("A duplicate currency name was found and has been changed:",
                      String(u"   The second occurance of '") + read + u"' has been changed to '" +
                          name + u"'");
        const uint32_t sourceId = source.GetField(u"Id").Value();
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
            currencies.Insert(1);
            const int32_t id = currencies.GetRow(0).GetField(u"Id").ValueInt();
            AddIdPair(m_currencyIds, sourceId, id);
            VSQLRowSet rates(&destination, u"ExchangeRate");
            Row& rate = *rates.AddRow();
            rate.GetField(u"CurrencyId").SetValue(id);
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
    return 1;
}
