#include "migrator/updates/VDataRepairStep.h"
#include "base/TextUtil.h"

#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"
#include "migrator/updates/SourceSql.h"

#include <map>
#include <set>
#include <string>

using Vantrel::String;

namespace {

constexpr int kPage = 256;

// The base currency of the single SystemInformation row; false when the table is empty.
bool ReadBaseCurrency(ISQLDatabase& database, VSQLDatum& currency) {
    VSQLRowSet info;
    SelectRows(database, info, u"SELECT BaseCurrencyId FROM SystemInformation",
               {TYPE_REFERENCE | SQL_NULLABLE}, 0, 1);
    if (info.GetRowCount() == 0)
        return false;
    currency = info.GetRow(0).GetFieldAt(0);
    return true;
}

} // namespace

void VDataRepairStep::StepRecord() {
    m_current += m_weight;
    if (m_progress)
        m_progress(nullptr, m_current, m_total);
}

void VDataRepairStep::FixPayrollRateEntries() {
    ISQLDatabase& database = Db();
    VSQLDatum currency;
    if (!ReadBaseCurrency(database, currency)) {
        if (m_log)
            m_log->Printf("SystemInformation table is empty!");
        m_error_flag = 1;
        return;
    }
    const String minDate = Literal(database, VSQLDatum::MinDate());
    std::set<uint32_t> deletes;
    std::set<uint32_t> updates;
    // A configuration without a payroll rate has no entries to repair.
    for (int first = 0;; first += kPage) {
        VSQLRowSet configs;
        SelectRows(database, configs,
                   u"SELECT DISTINCT PayrollRateId FROM TimesheetUserConfig WHERE PayrollRateId "
                   u"IS NOT NULL ORDER BY PayrollRateId",
                   {TYPE_REFERENCE}, first, kPage);
        if (configs.GetRowCount() == 0)
            break;
        for (int c = 0; c < configs.GetRowCount(); ++c) {
            const String rate = Literal(database, configs.GetRow(c).GetFieldAt(0));
            VSQLRowSet entries;
            SelectRows(database, entries,
                       String(u"SELECT Id, EffectiveDate FROM PayrollRateEntry WHERE "
                              u"PayrollRateId = ") +
                           rate + u" ORDER BY EffectiveDate DESC, Id DESC",
                       {TYPE_REFERENCE, TYPE_DATE | SQL_NULLABLE});
            if (entries.GetRowCount() == 0) {
                ExecuteStatement(database, String(u"INSERT INTO PayrollRateEntry (PayrollRateId, "
                                                  u"EffectiveDate, CurrencyId, HourlyRate) "
                                                  u"VALUES (") +
                                               rate + u", " + minDate + u", " +
                                               Literal(database, currency) + u", 0)");
                continue;
            }
            const Row& newest = entries.GetRow(0);
            if (entries.GetRowCount() > 1 ||
                Literal(database, newest.GetFieldAt(1)).NotEquals(minDate))
                updates.insert(newest.GetFieldAt(0).Value());
            for (int e = 1; e < entries.GetRowCount(); ++e)
                deletes.insert(entries.GetRow(e).GetFieldAt(0).Value());
        }
    }
    for (uint32_t id : deletes)
        ExecuteStatement(database, String(u"DELETE FROM PayrollRateEntry WHERE Id = ") +
                                       IdLiteral(database, id));
    for (uint32_t id : updates)
        ExecuteStatement(database, String(u"UPDATE PayrollRateEntry SET EffectiveDate = ") +
                                       minDate + u" WHERE Id = " + IdLiteral(database, id));
}

void VDataRepairStep::AddDefaultTaskRateEntries() {
    ISQLDatabase& database = Db();
    VSQLDatum currency;
    if (!ReadBaseCurrency(database, currency))
        currency = VSQLReference(SQL_NULLABLE);
    const String minDate = Literal(database, VSQLDatum::MinDate());
    auto addDefault = [&](const VSQLDatum& rate) {
        ExecuteStatement(database, String(u"INSERT INTO TaskRateEntry (TaskRateId, EffectiveDate, "
                                          u"CurrencyId, HourlyRate, Description) VALUES (") +
                                       Literal(database, rate) + u", " + minDate + u", " +
                                       Literal(database, currency) + u", 0, " +
                                       TextLiteral(database, u"Default Rate.") + u")");
    };
    VSQLRowSet bare;
    // NOT IN over a list holding a null matches nothing: entries without a rate are left out.
    SelectRows(database, bare,
               u"SELECT Id FROM TaskRate WHERE Id NOT IN (SELECT TaskRateId FROM TaskRateEntry "
               u"WHERE TaskRateId IS NOT NULL) ORDER BY Id",
               {TYPE_REFERENCE});
    for (int r = 0; r < bare.GetRowCount(); ++r)
        addDefault(bare.GetRow(r).GetFieldAt(0));

    std::vector<VSQLDatum> late;
    VSQLDatum previous;
    bool seen = false;
    for (int first = 0;; first += kPage) {
        VSQLRowSet entries;
        SelectRows(database, entries,
                   u"SELECT TaskRateId, EffectiveDate FROM TaskRateEntry ORDER BY TaskRateId, "
                   u"EffectiveDate, Id",
                   {TYPE_REFERENCE | SQL_NULLABLE, TYPE_DATE | SQL_NULLABLE}, first, kPage);
        if (entries.GetRowCount() == 0)
            break;
        for (int e = 0; e < entries.GetRowCount(); ++e) {
            const Row& entry = entries.GetRow(e);
            const VSQLDatum& rate = entry.GetFieldAt(0);
            if (seen && Literal(database, rate).Equals(Literal(database, previous)))
                continue;
            if (!rate.IsNull() && Literal(database, entry.GetFieldAt(1)).NotEquals(minDate))
                late.push_back(rate);
            previous = rate;
            seen = true;
        }
    }
    for (const VSQLDatum& rate : late)
        addDefault(rate);
}

void VDataRepairStep::MakeTopLevelTaskNamesUnique() {
    MakeDuplicateNamesUnique(
        u"SELECT a.id, a.name FROM task a, task b WHERE a.parentid IS NULL AND b.parentid IS NULL "
        u"AND a.name = b.name AND a.id <> b.id ORDER BY a.name, a.id",
        u"Task");
}

void VDataRepairStep::MakeDuplicateNamesUnique(const String& query, const char16_t* table) {
    ISQLDatabase& database = Db();
    VSQLRowSet rows;
    SelectRows(database, rows, query, {TYPE_REFERENCE, TYPE_TEXT | SQL_NULLABLE});
    std::map<int32_t, String> renames;
    String name;
    int32_t current = 0;
    int counter = 2;
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        const Row& row = rows.GetRow(r);
        const int32_t id = row.GetFieldAt(0).ValueInt();
        const String trimmed =
            row.GetFieldAt(1).IsNull() ? String() : row.GetFieldAt(1).Format().Trim();
        if (r == 0 || trimmed.CompareIgnoringCase(name) != 0) {
            name = trimmed;
            current = id;
            counter = 2;
            continue;
        }
        if (id == current)
            continue;
        renames[id] = trimmed + u" (" + Vantrel::DecimalText(counter) + u")";
        current = id;
        ++counter;
    }
    for (const auto& [id, newName] : renames) {
        try {
            ExecuteStatement(database, String(u"UPDATE ") + table + u" SET Name = " +
                                           TextLiteral(database, newName) + u" WHERE Id = " +
                                           IdLiteral(database, static_cast<uint32_t>(id)));
        } catch (const VException& e) {
            // The new name may be taken already: the row keeps its name.
            if (!IsIntegrityViolation(e))
                throw;
            if (m_log)
                m_log->Printf("Could not rename %s %d to \"%s\": %s", String(table), id, newName,
                              e.GetMessage());
        }
    }
}

void VDataRepairStep::ReplaceLastAccessInfo(const String& replacement) {
    ISQLDatabase& database = Db();
    VSQLRowSet templates;
    SelectRows(database, templates, u"SELECT Id, Body FROM EmailNotifyTmplt ORDER BY Id",
               {TYPE_INT, TYPE_TEXT | SQL_NULLABLE});
    for (int r = 0; r < templates.GetRowCount(); ++r) {
        const Row& row = templates.GetRow(r);
        if (row.GetFieldAt(1).IsNull())
            continue;
        const String body =
            row.GetFieldAt(1).Format().ReplaceAll(u"$LASTACCESSINFO", replacement.GetText());
        ExecuteStatement(database, String(u"UPDATE EmailNotifyTmplt SET Body = ") +
                                       TextLiteral(database, body) + u" WHERE Id = " +
                                       Literal(database, row.GetFieldAt(0)));
    }
}

bool VDataRepairStep::GrantRolePermission(const VSQLDatum& role, int action) {
    ISQLDatabase& database = Db();
    try {
        ExecuteStatement(database,
                         String(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (") +
                             Literal(database, role) + u", " +
                             IdLiteral(database, static_cast<uint32_t>(action)) + u")");
    } catch (const VException& e) {
        if (IsIntegrityViolation(e))
            return false;
        throw;
    }
    return true;
}

void VDataRepairStep::GrantRolePermissions(const std::vector<VSQLDatum>& roles,
                                           const std::vector<int>& actions) {
    for (const VSQLDatum& role : roles)
        for (int action : actions)
            GrantRolePermission(role, action);
}

std::vector<VSQLDatum> VDataRepairStep::FindRoles(std::initializer_list<const char16_t*> names,
                                                  int count) {
    ISQLDatabase& database = Db();
    String condition;
    for (const char16_t* name : names)
        condition +=
            String(condition.IsEmpty() ? u"" : u" OR ") + u"Name = " + TextLiteral(database, name);
    VSQLRowSet rows;
    SelectRows(database, rows, String(u"SELECT Id FROM Role WHERE ") + condition + u" ORDER BY Id",
               {TYPE_REFERENCE}, 0, count);
    std::vector<VSQLDatum> roles;
    for (int r = 0; r < rows.GetRowCount(); ++r)
        roles.push_back(rows.GetRow(r).GetFieldAt(0));
    return roles;
}

std::vector<int> VDataRepairStep::ExpandActions(std::initializer_list<int> numbers) {
    std::vector<int> actions;
    for (int n : numbers) {
        if (n < 0)
            for (int a = actions.back() + 1; a <= -n; ++a)
                actions.push_back(a);
        else
            actions.push_back(n);
    }
    return actions;
}
