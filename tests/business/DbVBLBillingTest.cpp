// Project billing: billing types and their order, the rows written for each kind, member rate
// lists read from the views, and the defaults and refusals of the billing.
#include "business/ProjectDbFixture.h"
#include "business/RefusalCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Saves projects, changes their billing in memory and compares what the billing answers with the
// rows of the rate tables. SavedProject stores a project, a second VBLProject opened on its Id
// gives the billing, and the project's Save writes what was set there. TypeRows reads the rows
// that link a member to a kind and a rate, while Kinds and Amounts turn sets and histories into
// plain vectors for comparison. Rows that the billing would not write itself are inserted by SQL,
// before the billing first needs them.
class DbVBLBilling : public ProjectDb {
protected:
    // A project saved with the name, the users assigned and the roles (not everybody).
    uint32_t SavedProject(const char16_t* name, std::vector<uint32_t> users,
                          std::vector<uint32_t> roleIds = {}) {
        VBLProject project(pdb);
        project.SetName(name);
        VBLProjectAssignmentSet assignments(pdb);
        VBLUserAssignmentSet userSet;
        // With no users the loop adds nothing and the project is saved with an empty assignment
        // set, which is what the tests that insert their own member rows start from.
        for (uint32_t user : users)
            userSet.Add(VBLUserAssignment(VBLUser(pdb, Ref(user))));
        assignments.SetUserAssignmentSet(userSet);
        project.SetAssignmentSet(assignments);
        VBLRoleSet roles(pdb);
        for (uint32_t role : roleIds)
            roles.AddObject(VBLRole(pdb, Ref(role)));
        project.SetRoleSet(roles);
        project.Save();
        // The Id is read after the save, because callers open the stored project again by it.
        return project.GetId().Value();
    }

    // Each pair is a start date and an amount in the fixture's dollar. {{MinDate, 20}, {1 January
    // 2026, 50}} gives two entries, 20 up to the end of 2025 and 50 from then on.
    VBLRateHistory Dollars(std::initializer_list<std::pair<VSQLDatum, double>> entries) {
        VBLRateHistory history(pdb);
        for (const auto& [date, amount] : entries)
            history.AddHistoricalObject(VBLRateEntry(VBLMoney(*dollar, M(amount)), date));
        return history;
    }

    // The kinds of the set, in its order (role rates as the role's Id + 100).
    static std::vector<int> Kinds(VBLBillingTypeSet set) {
        // Adding 100 keeps the role's Id visible beside the kind: roles 3 and 7 come out as 103
        // and 107, while user and project rates keep their own small numbers.
        std::vector<int> kinds;
        for (unsigned int i = 0; i < set.GetCount(); ++i) {
            const VBLBillingType type = set.GetObject(i);
            kinds.push_back(type.GetKind() == ROLE_RATE
                                ? 100 + static_cast<int>(type.GetProjectRoleId().Value())
                                : type.GetKind());
        }
        return kinds;
    }

    // Keeps the order of the history, so an expected list also checks the order of the entries and
    // not just their amounts.
    static std::vector<double> Amounts(const VBLRateHistory& history) {
        std::vector<double> amounts;
        for (unsigned int i = 0; i < history.GetCount(); ++i)
            amounts.push_back(history.GetAt(i).GetRate().GetStoredAmount().ValueReal());
        return amounts;
    }

    // RateTypeId, ProjectRoleId and TaskRateId of the member's rows of the rate-type table.
    struct TypeRow {
        // A 0 in role or rate stands for NULL in the table. Only a role rate names a role, so the
        // other kinds are expected with 0 there.
        uint32_t kind, role, rate;
        bool operator==(const TypeRow&) const = default;
    };
    // Without a memberColumn the rows are chosen by project alone and member is ignored, as for
    // the table of everybody's rate types, which is read that way.
    std::vector<TypeRow> TypeRows(const char16_t* table, const char16_t* memberColumn,
                                  uint32_t member, uint32_t project) {
        VSQLRowSet rows(proxies[1].get(), table);
        // Sorting by RateTypeId fixes the order of the expected rows: project, user, then role
        // rate. This differs from the order of a billing type set, where role rates come first.
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"RateTypeId")});
        VSQLQuery condition = WhereEqual(u"ProjectId", Ref(project));
        if (memberColumn)
            condition = WhereAnd(condition, WhereEqual(memberColumn, Ref(member)));
        rows.Select(condition, &order);
        std::vector<TypeRow> result;
        // Maps NULL to 0 before Value is called, so a row without role or rate can be written as
        // {kind, 0, 0} in an expectation.
        auto value = [](const VSQLDatum& d) { return d.IsNull() ? 0u : d.Value(); };
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            result.push_back({value(row.GetField(u"RateTypeId")),
                              value(row.GetField(u"ProjectRoleId")),
                              value(row.GetField(u"TaskRateId"))});
        }
        return result;
    }

    // A stored task rate with entries from the minimum date and then the dates.
    uint32_t InsertRate(std::vector<std::pair<const char16_t*, double>> entries) {
        Sql(u"INSERT INTO TaskRate (Description) VALUES ('member')");
        // The highest Id is taken as that of the row just inserted, so nothing else may insert a
        // task rate between the two statements.
        const long long rate = Sql(u"SELECT MAX(Id) FROM TaskRate");
        for (const auto& [date, amount] : entries)
            Sql(u"INSERT INTO TaskRateEntry (TaskRateId, EffectiveDate, EndDate, CurrencyId, "
                u"HourlyRate) VALUES (" +
                Decimal(rate) + u", '" + date + u"', '2100-01-01', " +
                Decimal(dollar->GetId().Value()) + u", " + Decimal(static_cast<long long>(amount)) +
                u")");
        // The entries carry whole amounts only, since the cast to long long cuts off decimals:
        // 12.5 would be stored as 12. They also share one end date, whatever the start of the next
        // entry.
        return static_cast<uint32_t>(rate);
    }
};

// Five types are added in mixed order and four come back: roles by rising Id, then the user rate,
// then the project rate. The second project rate is dropped as a duplicate.
TEST_P(DbVBLBilling, BillingTypeSetsRunInUnsignedKeyOrder) {
    VBLBillingTypeSet set(pdb);
    set.AddObject(VBLBillingTypeProjectRate(pdb));
    set.AddObject(VBLBillingTypeRoleRate(VBLRole(pdb, Ref(7))));
    set.AddObject(VBLBillingTypeUserRate(pdb));
    set.AddObject(VBLBillingTypeRoleRate(VBLRole(pdb, Ref(3))));
    set.AddObject(VBLBillingTypeProjectRate(pdb));
    EXPECT_EQ((std::vector<int>{103, 107, USER_RATE, PROJECT_RATE}), Kinds(set));
    // The lookup and the removal are both given a newly made object, so types are matched by what
    // they are and not by which object was added.
    EXPECT_TRUE(set.Contains(VBLBillingTypeUserRate(pdb)));
    set.RemoveObject(VBLBillingTypeUserRate(pdb));
    EXPECT_FALSE(set.Contains(VBLBillingTypeUserRate(pdb)));
    // After the removal three types are left at positions 0 to 2, so 3 is the first position out
    // of range.
    ExpectRefused([&] { set.GetObject(3); }, 616,
                  u"VBLObjectSet<Object>::GetObject - Out of range.");

    // Position 0 holds role 3. A general billing type can be turned back into a role rate to reach
    // its role, but only when its kind is ROLE_RATE; position 2 is the project rate and is
    // refused.
    EXPECT_EQ(3u, VBLBillingTypeRoleRate(set.GetObject(0)).GetRole().GetId().Value());
    ExpectRefused([&] { VBLBillingTypeRoleRate role(set.GetObject(2)); }, 614,
                  u"VBLBillingType::VBLBillingTypeRoleRate - Billing Type is not ROLE_RATE.");
}

// User 5 gets all three kinds, user 9 keeps what the assignment gave, and department 4 gets a user
// rate. Each kind must point to a rate of its own in the tables.
TEST_P(DbVBLBilling, KindsOneToThreeAreWrittenWithTheirRatesAndReadBack) {
    const uint32_t lead = InsertRole(u"Lead", 40);
    const uint32_t id = SavedProject(u"Atlas", {5, 9}, {lead});
    {
        // The project lives in an inner block, so the checks below rest on stored rows and on a
        // newly opened project, not on this object.
        VBLProject project(pdb, Ref(id));
        VBLBilling& billing = project.GetBilling();
        // 20 until the end of last year, 50 since: today's rate is 50.
        billing.SetProjectHistoricalRateSet(
            Dollars({{VSQLDatum::MinDate(), 20}, {D(2026, 1, 1), 50}}));
        VBLUserBillingTypeSet types(VBLUser(pdb, Ref(5)));
        types.AddObject(VBLBillingTypeProjectRate(pdb));
        types.AddObject(VBLBillingTypeUserRate(pdb));
        types.AddObject(VBLBillingTypeRoleRate(VBLRole(pdb, Ref(lead))));
        // User 5 has no rate of its own yet, so setting the user rate kind makes one from the
        // project rate in effect today. The project's history must therefore be set first.
        billing.SetUserBillingTypeSet(types);
        // Only today's 50 is taken over, as a single entry; the earlier 20 is left out. The rate
        // is there before the save.
        EXPECT_EQ(std::vector<double>{50.0},
                  Amounts(billing.GetUserHistoricalRateSet(VBLUser(pdb, Ref(5)))));
        VBLDepartmentBillingTypeSet departmentTypes(VBLDepartment(pdb, Ref(4)));
        departmentTypes.AddObject(VBLBillingTypeUserRate(pdb));
        // The department's user rate gets its start from the project rate in the same way, and is
        // stored as a separate rate of 50.
        billing.SetDepartmentBillingTypeSet(departmentTypes);
        project.Save();
    }
    const uint32_t projectRate = ProjectColumn(id, u"TaskRateId").Value();
    const uint32_t userRate = static_cast<uint32_t>(Sql(
        u"SELECT TaskRateId FROM ProjectUserRate WHERE UserId = 5 AND ProjectId = " + Decimal(id)));
    const uint32_t roleRate = static_cast<uint32_t>(
        Sql(u"SELECT TaskRateId FROM ProjectRoleRate WHERE ProjectId = " + Decimal(id)));
    const uint32_t departmentRate = static_cast<uint32_t>(Sql(
        u"SELECT TaskRateId FROM ProjectUnitRate WHERE UnitId = 4 AND ProjectId = " + Decimal(id)));
    // The project rate row points to the project's own TaskRateId, the user rate row to the one in
    // ProjectUserRate and the role row to the one in ProjectRoleRate. Only the last carries a role
    // Id.
    EXPECT_EQ((std::vector<TypeRow>{{PROJECT_RATE, 0, projectRate},
                                    {USER_RATE, 0, userRate},
                                    {ROLE_RATE, lead, roleRate}}),
              TypeRows(u"ProjectUserRateType", u"UserId", 5, id));
    // The other user keeps the project rate given at assignment.
    EXPECT_EQ((std::vector<TypeRow>{{PROJECT_RATE, 0, projectRate}}),
              TypeRows(u"ProjectUserRateType", u"UserId", 9, id));
    EXPECT_EQ((std::vector<TypeRow>{{USER_RATE, 0, departmentRate}}),
              TypeRows(u"ProjectUnitRateType", u"UnitId", 4, id));
    EXPECT_EQ((std::vector<double>{20.0, 50.0}), RateAmounts(projectRate));
    EXPECT_EQ(std::vector<double>{50.0}, RateAmounts(userRate));
    EXPECT_EQ(std::vector<double>{50.0}, RateAmounts(departmentRate));
    // The role rate starts from the role's own 40 and not from the project's 50.
    EXPECT_EQ(std::vector<double>{40.0}, RateAmounts(roleRate));

    // Opening the project again makes the billing read everything back from the database.
    VBLProject stored(pdb, Ref(id));
    VBLBilling& billing = stored.GetBilling();
    const VBLUser user(pdb, Ref(5));
    EXPECT_EQ((std::vector<int>{100 + static_cast<int>(lead), USER_RATE, PROJECT_RATE}),
              Kinds(billing.GetUserBillingTypeSet(user)));
    EXPECT_EQ(userRate, billing.GetUserRateId(user).Value());
    EXPECT_EQ(roleRate, billing.GetRoleRateId(VBLRole(pdb, Ref(lead))).Value());
    EXPECT_EQ(departmentRate, billing.GetDepartmentRateId(VBLDepartment(pdb, Ref(4))).Value());
    EXPECT_EQ(std::vector<double>{50.0}, Amounts(billing.GetUserHistoricalRateSet(user)));

    // A user who has a project rate keeps it when the user rate is set again.
    billing.SetProjectHistoricalRateSet(Dollars({{VSQLDatum::MinDate(), 70}}));
    VBLUserBillingTypeSet again(user);
    again.AddObject(VBLBillingTypeUserRate(pdb));
    // The new set replaces the old one, so user 5's project and role rows go at the save. The
    // project rate is 70 by now, yet the user's rate keeps its Id and its 50.
    billing.SetUserBillingTypeSet(again);
    stored.Save();
    EXPECT_EQ(std::vector<double>{50.0}, RateAmounts(userRate));
    EXPECT_EQ((std::vector<TypeRow>{{USER_RATE, 0, userRate}}),
              TypeRows(u"ProjectUserRateType", u"UserId", 5, id));
    // A member that is not in memory keeps its rows.
    EXPECT_EQ(1u, TypeRows(u"ProjectUserRateType", u"UserId", 9, id).size());
}

// Rates are inserted by SQL for two users, one of them with two entries, and each user must get
// back just its own.
TEST_P(DbVBLBilling, MemberRateListsAreGroupedByMember) {
    const uint32_t id = SavedProject(u"Hermes", {});
    const uint32_t five = InsertRate({{u"1899-12-31", 10}, {u"2026-01-01", 12}});
    const uint32_t nine = InsertRate({{u"1899-12-31", 30}});
    // User 9 is linked before user 5, although the rate of user 5 was made first, so neither order
    // of insertion matches the other.
    Sql(u"INSERT INTO ProjectUserRate (UserId, ProjectId, TaskRateId) VALUES (9, " + Decimal(id) +
        u", " + Decimal(nine) + u")");
    Sql(u"INSERT INTO ProjectUserRate (UserId, ProjectId, TaskRateId) VALUES (5, " + Decimal(id) +
        u", " + Decimal(five) + u")");

    VBLProject project(pdb, Ref(id));
    VBLBilling& billing = project.GetBilling();
    EXPECT_EQ((std::vector<double>{10.0, 12.0}),
              Amounts(billing.GetUserHistoricalRateSet(VBLUser(pdb, Ref(5)))));
    EXPECT_EQ(std::vector<double>{30.0},
              Amounts(billing.GetUserHistoricalRateSet(VBLUser(pdb, Ref(9)))));
    EXPECT_EQ(five, billing.GetUserRateId(VBLUser(pdb, Ref(5))).Value());
    EXPECT_EQ(nine, billing.GetUserRateId(VBLUser(pdb, Ref(9))).Value());
    // A member without a rate answers with an empty history, but asking for its rate Id is
    // refused. Callers have to check the count before they ask for the Id.
    EXPECT_EQ(0u, billing.GetUserHistoricalRateSet(VBLUser(pdb, Ref(7))).GetCount());
    ExpectRefused([&] { billing.GetUserRateId(VBLUser(pdb, Ref(7))); }, 616,
                  u"VBLObjectSet<Object>::GetObject - Out of range.");
    // No member at all (a timesheet line without role) has no member rate either.
    ExpectRefused([&] { billing.GetRoleRateId(VBLRole(pdb)); }, 616,
                  u"VBLObjectSet<Object>::GetObject - Out of range.");
    // A history has to cover all dates from the minimum date on. This one starts on 1 January 2026
    // and leaves the time before without a rate, so it is refused.
    ExpectRefused(
        [&] {
            billing.SetUserHistoricalRateSet(VBLUser(pdb, Ref(7)), Dollars({{D(2026, 1, 1), 5}}));
        },
        610, u"VBLRateBase::SetHistoricalRateSet - Undefined at Past.");
}

// The tables can hold kinds that the billing does not take over, and reading must pass over them
// without failing.
TEST_P(DbVBLBilling, OnlyTheKindsOfEachTableAreReadBack) {
    const uint32_t id = SavedProject(u"Iris", {});
    {
        VBLProject project(pdb, Ref(id));
        VBLBillingTypeSet all(pdb);
        all.AddObject(VBLBillingTypeProjectRate(pdb));
        all.AddObject(VBLBillingTypeUserRate(pdb));
        project.GetBilling().SetAllBillingTypeSet(all);
        project.Save();
    }
    const uint32_t projectRate = ProjectColumn(id, u"TaskRateId").Value();
    // The user rate of everybody is written without a rate, and not read back.
    EXPECT_EQ((std::vector<TypeRow>{{PROJECT_RATE, 0, projectRate}, {USER_RATE, 0, 0}}),
              TypeRows(u"ProjectAllRateType", nullptr, 0, id));
    // Rate types 0 and 4 are no billing types of a user.
    for (int kind : {0, 4, 1})
        Sql(u"INSERT INTO ProjectUserRateType (UserId, ProjectId, RateTypeId) VALUES (5, " +
            Decimal(id) + u", " + Decimal(kind) + u")");

    // Opened after the inserts. Of the kinds 0, 4 and 1 stored for user 5 only 1, the project
    // rate, comes back.
    VBLProject stored(pdb, Ref(id));
    VBLBilling& billing = stored.GetBilling();
    EXPECT_EQ(std::vector<int>{PROJECT_RATE}, Kinds(billing.GetAllBillingTypeSet()));
    EXPECT_EQ(std::vector<int>{PROJECT_RATE},
              Kinds(billing.GetUserBillingTypeSet(VBLUser(pdb, Ref(5)))));
    // A user without rows gets an empty set when reading, whereas handing an empty set to a setter
    // is refused.
    EXPECT_EQ(0u, billing.GetUserBillingTypeSet(VBLUser(pdb, Ref(6))).GetCount());

    // Empty sets are refused and change nothing.
    ExpectRefused([&] { billing.SetAllBillingTypeSet(VBLBillingTypeSet(pdb)); }, 611,
                  u"VBLBilling::SetAllBillingTypeSet - Set is empty.");
    ExpectRefused(
        [&] { billing.SetUserBillingTypeSet(VBLUserBillingTypeSet(VBLUser(pdb, Ref(5)))); }, 611,
        u"VBLBilling::SetUserBillingTypeSet - Set is empty.");
    ExpectRefused(
        [&] {
            billing.SetDepartmentBillingTypeSet(
                VBLDepartmentBillingTypeSet(VBLDepartment(pdb, Ref(4))));
        },
        611, u"VBLBilling::SetDepartmentBillingTypeSet - Set is empty.");
    // Both sets still hold their one type, so each refusal comes before the old set is touched.
    EXPECT_EQ(1u, billing.GetAllBillingTypeSet().GetCount());
    EXPECT_EQ(1u, billing.GetUserBillingTypeSet(VBLUser(pdb, Ref(5))).GetCount());
}

// A type row may exist without the member rate it needs. The two halves show the difference: for a
// user the save fails, for a department a zero rate is made.
TEST_P(DbVBLBilling, AUserRateWithoutAMemberRateIsRefusedAtSave) {
    const uint32_t id = SavedProject(u"Eos", {5, 6});
    // Rate type 2 is the user rate. No row goes into ProjectUserRate, so this type has no rate to
    // point to.
    Sql(u"INSERT INTO ProjectUserRateType (UserId, ProjectId, RateTypeId) VALUES (5, " +
        Decimal(id) + u", 2)");
    // Counted after the insert and before the save, so the same number afterwards shows that the
    // rows were put back.
    const int rows = CountRows(u"ProjectUserRateType");

    VBLProject project(pdb, Ref(id));
    VBLUserBillingTypeSet other(VBLUser(pdb, Ref(6)));
    other.AddObject(VBLBillingTypeRoleRate(VBLRole(pdb, Ref(99))));
    other.AddObject(VBLBillingTypeProjectRate(pdb));
    project.GetBilling().SetUserBillingTypeSet(other);
    // User 5's rows are written again, and its user rate has no rate; user 6's role has none
    // either. Nothing of the save stays.
    ExpectRefused([&] { project.Save(); }, 616, u"VBLObjectSet<Object>::GetObject - Out of range.");
    EXPECT_EQ(rows, CountRows(u"ProjectUserRateType"));

    // A department's user rate without a member rate gets a zero rate once department rates
    // are saved.
    VBLProject departments(pdb, Ref(id));
    // This save goes through although user 5 still has its row without a rate, because only
    // department billing is set here.
    VBLBilling& billing = departments.GetBilling();
    Sql(u"INSERT INTO ProjectUnitRateType (UnitId, ProjectId, RateTypeId) VALUES (4, " +
        Decimal(id) + u", 2)");
    // Department 8 gets its history before its type, so the user rate set below finds a rate of 15
    // and needs no default.
    billing.SetDepartmentHistoricalRateSet(VBLDepartment(pdb, Ref(8)),
                                           Dollars({{VSQLDatum::MinDate(), 15}}));
    VBLDepartmentBillingTypeSet eight(VBLDepartment(pdb, Ref(8)));
    eight.AddObject(VBLBillingTypeUserRate(pdb));
    billing.SetDepartmentBillingTypeSet(eight);
    departments.Save();
    const std::vector<TypeRow> four = TypeRows(u"ProjectUnitRateType", u"UnitId", 4, id);
    // Stops the test here if the row is missing, since four[0] is read next.
    ASSERT_EQ(1u, four.size());
    EXPECT_EQ(std::vector<double>{0.0}, RateAmounts(four[0].rate));
    EXPECT_EQ(std::vector<double>{15.0},
              RateAmounts(TypeRows(u"ProjectUnitRateType", u"UnitId", 8, id)[0].rate));
}

// Two roles on a project that has never been saved: their rates are there in memory at once, and
// their rows follow with the save.
TEST_P(DbVBLBilling, ANewProjectsRolesGetTheirOwnRates) {
    const uint32_t lead = InsertRole(u"Lead", 40);
    const uint32_t analyst = InsertRole(u"Analyst", 30);
    VBLProject project(pdb);
    project.SetName(u"Helios");
    VBLRoleSet roles(pdb);
    roles.AddObject(VBLRole(pdb, Ref(lead)));
    roles.AddObject(VBLRole(pdb, Ref(analyst)));
    project.SetRoleSet(roles);
    VBLBilling& billing = project.GetBilling();
    EXPECT_EQ(std::vector<double>{40.0},
              Amounts(billing.GetRoleHistoricalRateSet(VBLRole(pdb, Ref(lead)))));
    // The role has a rate, so this is no refusal, but the rate has no row yet and its Id is null
    // until the project is saved.
    EXPECT_TRUE(billing.GetRoleRateId(VBLRole(pdb, Ref(analyst))).IsNull());
    VBLRateHistory lead40 = billing.GetRoleHistoricalRateSet(VBLRole(pdb, Ref(lead)));
    // The currency comes from the role's rate too, here the euro and not the dollar used by the
    // other rates.
    EXPECT_EQ(euro->GetId().Value(), lead40.GetAt(0).GetRate().GetCurrency().GetId().Value());
    project.Save();
    EXPECT_EQ(2u,
              Ids(u"ProjectRoleRate", u"TaskRateId", u"ProjectId", project.GetId().Value()).size());

    // A new role reads empty without a database row.
    VBLRole fresh(pdb);
    // A role without an Id has nothing to load and answers with defaults: empty name, rate 0.0,
    // not disabled. With an Id that has no record, reading the name tries the load and is refused.
    EXPECT_EQ(u"", Text(fresh.GetName()));
    EXPECT_EQ(0.0, fresh.GetRate().GetStoredAmount().ValueReal());
    EXPECT_FALSE(fresh.GetDisabled());
    EXPECT_TRUE(VBLRole(pdb) == VBLRole(pdb));
    ExpectRefused([&] { VBLRole(pdb, Ref(999)).GetName(); }, 600,
                  u"VBLRole::Load - Record does not exist.");
}

// Test bodies written with TEST_P run only for the parameters given by an instantiation, so
// without this line none of the tests above would run.
INSTANTIATE_BUSINESS_DB(DbVBLBilling);
