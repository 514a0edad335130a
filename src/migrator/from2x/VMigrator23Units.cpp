// Departments and clients become units under the destination's two root units.
#include "migrator/from2x/VMigrator23.h"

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

namespace {} // namespace

// Each step needs the ones before it: copying the units fills the department ids and the heads,
// and the later steps look those up. Users must already be migrated, since both the heads and the
// memberships refer to them. The memberships recorded here later give the report periods their
// units.
void VMigrator23::MigrateDepartments() {
    Progress(u"Migrating Departments");
    CopyUnits(true);
    Progress(u"Migrating Department Heads");
    std::printf("     Updating Department Heads...          ");
    {
        // Heads are set in a second pass over the stored units, matched by the destination Id that
        // a unit has only after its insert.
        VSQLRowSet units(&Destination(), u"Unit");
        const VSQLQuery condition = WhereEqual(u"RootId", IntValue(m_departmentsUnitId));
        units.Select(&condition, nullptr, 0, -1);
        for (int i = 0; i < units.GetRowCount(); ++i) {
            Row& unit = units.GetRow(i);
            if (const std::optional<int32_t> head = FindMappedField(m_unitHeads, unit, u"Id"))
                unit.GetField(u"UnitHeadId").SetValue(*head);
        }
        if (units.GetRowCount() > 0)
            units.Update();
        // Counts all units under the departments root, including those that got no head.
        ShowCounter(static_cast<unsigned long>(units.GetRowCount()));
        std::printf("\n");
    }
    Progress(u"Migrating User Units");
    std::printf("     Inserting User Unit Hierarchies...          ");
    // Leaves out users whose DepartmentId is -1 and the source administrator, who lives on as the
    // built-in user.
    const VSQLQuery members = WhereAnd(WhereNotEqual(u"DepartmentId", IntValue(-1)),
                                       WhereNotEqual(u"Id", IntValue(m_administratorSourceId)));
    CopyTable(&VMigrator23::MakeUserUnitRow, u"UserInfo", u"UserUnit", &members);
    Progress(u"Migrating Timesheet Unit Config");
    std::printf("     Configuring Units for Timesheet use...          ");
    CopyTable(&VMigrator23::MakeDepartmentConfigRow, u"Department", u"TimesheetUnitConfig");
}

// The units come first because the configuration rows find theirs through the client ids recorded
// while copying.
void VMigrator23::MigrateClients() {
    Progress(u"Migrating Clients");
    CopyUnits(false);
    Progress(u"Migrating Timesheet Client Config");
    std::printf("     Configuring Clients for Timesheet use...          ");
    CopyTable(&VMigrator23::MakeClientConfigRow, u"ClientInfo", u"TimesheetUnitConfig");
}

// Copies either table page by page, with the flag choosing the source columns, the root and the id
// map. Every unit is placed directly under its root, so the result is a flat list.
void VMigrator23::CopyUnits(bool departments) {
    const char16_t* table = departments ? u"Department" : u"ClientInfo";
    const int32_t root = departments ? m_departmentsUnitId : m_clientsUnitId;
    VIdMap& ids = departments ? m_departmentIds : m_clientIds;
    // Lives across the pages, so that two equal names are noticed even when they are read in
    // different pages.
    VStringIntMap names;
    unsigned long done = 0;
    ForEachSourcePage(table, nullptr, nullptr, kPage, [&](VSQLRowSet& page) {
        VSQLRowSet units(&Destination(), u"Unit");
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& source = page.GetRow(i);
            String name =
                source.GetField(departments ? u"DepartmentName" : u"CompanyName").Format();
            // The root is part of the key, and the control character keeps it apart from the name:
            // root 1 with name "2A" cannot be mistaken for root 12 with name "A".
            MakeUnique(names, Decimal(root) + u"\x0001" + name, name);
            Row& unit = *units.AddRow();
            unit.GetField(u"Name").SetValue(name);
            unit.GetField(u"RootId").SetValue(root);
            unit.GetField(u"ParentId").SetValue(root);
            unit.GetField(u"UnitAssignmentAllowed").SetBit(departments ? 1 : 0);
            if (departments) {
                // Left null for now; MigrateDepartments fills it in once the units have their Ids.
                unit.GetField(u"UnitHeadId").Null();
                unit.GetField(u"Code").Assign(source.GetField(u"DepartmentCode"));
            } else {
                const char16_t* address[] = {u"Address1", u"Address2", u"City",  u"State",
                                             u"Zipcode",  u"Country",  u"Phone", u"Fax"};
                // The order of the array decides the column: City, at index 2, goes to Info3, and
                // Fax, at index 7, to Info8.
                for (int f = 0; f < 8; ++f)
                    unit.GetField(String(u"Info") + Decimal(f + 1))
                        .Assign(source.GetField(address[f]));
            }
            // This column and those below it do not exist in every destination schema, hence the
            // tests.
            if (unit.FindFieldIndex(u"HierarchyLevel") != -1)
                unit.GetField(u"HierarchyLevel").SetFromText(u" ");
            if (unit.FindFieldIndex(u"Billable") != -1)
                unit.GetField(u"Billable").SetFromText(departments ? u"0" : u"1");
            for (const char16_t* flag : {u"Disabled", u"DisabledSetting"})
                if (unit.FindFieldIndex(flag) != -1)
                    unit.GetField(flag).SetBit(0);
        }
        // Each source row has added exactly one unit, so row i of this set belongs to row i of the
        // page. Skipping a row in the loop above would pair later units with the wrong source ids.
        units.Insert(1);
        for (int i = 0; i < page.GetRowCount(); ++i) {
            const Row& source = page.GetRow(i);
            const int32_t unit = units.GetRow(i).GetField(u"Id").ValueInt();
            AddIdPair(ids, source.GetField(u"Id").Value(), unit);
            // A head is remembered under the new unit's Id, and only if that user was migrated.
            if (departments)
                if (const std::optional<int32_t> head =
                        FindMappedField(m_userIds, source, u"DepartmentAdminId"))
                    AddIdPair(m_unitHeads, static_cast<uint32_t>(unit), *head);
        }
        PageCopied(page, done);
    });
    std::printf("\n");
}

// Links a user to the unit of its department and remembers the pair for the report periods. The
// department is looked up first, so a user with an unmapped department is passed over, while a
// mapped department with an unknown user stops the step with an exception.
int VMigrator23::MakeUserUnitRow(const Row& source, VSQLRowSet& destination) {
    const std::optional<int32_t> unit = FindMappedField(m_departmentIds, source, u"DepartmentId");
    if (!unit)
        return 0;
    const std::optional<int32_t> user = FindMappedField(m_userIds, source, u"Id");
    if (!user)
        throw VMigratorException(u"User ID could not be found to create Department Assignments.\n");
    Row& row = *destination.AddRow();
    row.GetField(u"UnitId").SetValue(*unit);
    row.GetField(u"UserId").SetValue(*user);
    AddIdPair(m_userUnits, static_cast<uint32_t>(*user), *unit);
    return 1;
}

// Shared by departments and clients. Without a unit nothing is added; otherwise the unit gets
// newly created rates with a zero amount in the base currency, not ones shared with other units.
void VMigrator23::AppendUnitConfig(VSQLRowSet& destination, std::optional<int32_t> unit) {
    if (!unit)
        return;
    Row& row = *destination.AddRow();
    row.GetField(u"UnitId").SetValue(*unit);
    const VSQLDatum zero = ZeroAmount();
    row.GetField(u"TaskRateId").SetValue(CreateTaskRate(zero, m_baseCurrencyId, 6));
    if (row.FindFieldIndex(u"PayrollRateId") != -1)
        row.GetField(u"PayrollRateId").SetValue(CreatePayrollRate(zero, m_baseCurrencyId, 6));
    // The current schema gives every unit a cost rate of its own, as it does its roots.
    if (row.FindFieldIndex(u"CostRateId") != -1)
        row.GetField(u"CostRateId").SetValue(CreateCostRate(m_baseCurrencyId));
}

// Returns 1 even when the department has no mapped unit and no row was added.
int VMigrator23::MakeDepartmentConfigRow(const Row& source, VSQLRowSet& destination) {
    AppendUnitConfig(destination, FindMappedField(m_departmentIds, source, u"Id"));
    return 1;
}

int VMigrator23::MakeClientConfigRow(const Row& source, VSQLRowSet& destination) {
    AppendUnitConfig(destination, FindMappedField(m_clientIds, source, u"Id"));
    return 1;
}
