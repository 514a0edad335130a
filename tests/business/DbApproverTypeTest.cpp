// Approver types, their permission sets and access masks, and approval paths.
#include "business/ApprovalDbFixture.h"

#include <algorithm>

// Checks how approver types, their permission sets and approval paths are stored, loaded and
// validated. Tests write through one object, or straight into the rows, and read back through a
// new object or a query, so that values kept in memory cannot hide a wrong save. Types come first
// because path nodes refer to them by Id. Errors are expected at the call that first needs the
// row, such as a getter or a save, and not when the object is constructed.
class DbApproverType : public ApprovalDb {
protected:
    // Gives the user a role holding the named actions.
    void Grant(const VBLUser& user, std::initializer_list<const char16_t*> actions) {
        // Permission reaches the user through a chain: the user is linked to a new role, and the
        // role to one new action row per name. A missing link anywhere would leave the user
        // without the action.
        const uint32_t role = InsertRole(*db, u"Approvers");
        VSQLRowSet links(db, u"UserRole");
        Row& link = *links.AddRow();
        link.GetField(u"UserId").Assign(user.GetId());
        link.GetField(u"RoleId").SetValue(role);
        links.Insert();
        for (const char16_t* name : actions) {
            VSQLRowSet action(db, u"Action");
            Row& row = *action.AddRow();
            // An empty user object is used only for its FillRowDefaults, here on a row of another
            // table. Id and Name are set afterwards so that the defaults cannot replace them.
            VBLUser(db).FillRowDefaults(row);
            row.GetField(u"Id").SetValue(static_cast<uint32_t>(++m_actions));
            row.GetField(u"Name").SetValue(name);
            action.Insert();
            VSQLRowSet grant(db, u"RolePermission");
            Row& g = *grant.AddRow();
            g.GetField(u"RoleId").SetValue(role);
            // The counter still holds the Id just given to the action row, so the permission
            // points at that same action.
            g.GetField(u"ActionId").SetValue(static_cast<uint32_t>(m_actions));
            grant.Insert();
        }
    }
    // Raised before use, so the first action gets Id 1001. As a member it keeps counting when a
    // test grants more than once.
    int m_actions = 1000;
};

TEST_P(DbApproverType, NewTypeSavesDefaultsAndReloads) {
    // A null Id stands for a type not yet stored; saving inserts it and gives the object its Id.
    VBLApproverType type(db, NullRef());
    type.SaveApproverType();
    ASSERT_FALSE(type.IsNull());
    VBLApproverType again(db, type.GetId());
    EXPECT_EQ(u"", Text(again.GetName()));
    EXPECT_EQ(0, again.GetApproverRole());
    EXPECT_FALSE(again.GetDisabled());
    EXPECT_TRUE(again.GetUser().IsNull());
    VBLTimesheetApproverTypePermissionSet permissions(again);
    EXPECT_EQ(0, permissions.GetCount());
}

TEST_P(DbApproverType, SetterLoadsFirstSoTheSaveKeepsStoredValues) {
    const VBLUser named = MakeUser(u"Named");
    const VSQLDatum id = MakeType(0, u"Kept name");
    VBLApproverType type(db, id);
    // Nothing has been read from this object yet, so the setter itself has to load the row.
    // Otherwise the save could write an empty name over "Kept name".
    type.SetApproverRole(VBLApproverType::NAMED_USER);
    type.SetUser(named);
    type.SaveApproverType();
    VBLApproverType again(db, id);
    EXPECT_EQ(u"Kept name", Text(again.GetName()));
    EXPECT_EQ(4, again.GetApproverRole());
    EXPECT_EQ(named, again.GetUser());
}

TEST_P(DbApproverType, MissingRowAndMissingSystemType) {
    // Constructing an object for an absent Id succeeds. The missing row is only noticed when the
    // first getter loads it.
    VBLApproverType gone(db, Ref(9999));
    EXPECT_REFUSED(gone.GetName(), 600, u"VBLApproverType::Load - Record does not exist.");
    // The predefined System type is the first with role 0, disabled or not.
    VBLApproverType system = VBLApproverType::GetSystemApproverType(db);
    EXPECT_EQ(u"System", Text(system.GetName()));
    system.SetDisabled(true);
    system.SaveApproverType();
    EXPECT_EQ(system.GetId(), VBLApproverType::GetSystemApproverType(db).GetId());
    // Removes every type with role 0, so no other one can take the System type's place in the
    // lookup.
    Sql(u"DELETE FROM ApproverType WHERE ApproverRole = 0");
    ExpectFailure<VBLObjectHardException>(
        [&] { VBLApproverType::GetSystemApproverType(db); }, 600,
        u"VBLApproverType::GetSystemApproverType - System approver type does not exist.");
}

TEST_P(DbApproverType, PermissionSetsSaveOnlyTheirOwnColumns) {
    const VSQLDatum id = MakeType(1, u"Leaders");
    // Gives two columns outside the timesheet set a value that a careless save would lose. They
    // are checked again after the save.
    Sql(u"UPDATE ApproverType SET ApproveExpense = 1, AllowBlankRejectComment = 1 WHERE Id = " +
        Decimal(id.Value()));
    VBLApproverType type(db, id);
    VBLTimesheetApproverTypePermissionSet timesheet(type);
    // Starting from an empty set, the save writes 1 for the two permissions added and 0 for others
    // of its own, such as ViewTaskProgress.
    timesheet.Clear();
    timesheet.Add(VBLTimesheetPermission(VBLApproverPermissionIds::APPROVE_TASK));
    timesheet.Add(VBLTimesheetPermission(VBLApproverPermissionIds::EDIT_TASK));
    timesheet.Save();
    const std::u16string where = u" FROM ApproverType WHERE Id = " + Decimal(id.Value());
    EXPECT_EQ(1, Sql(u"SELECT ApproveTask" + where));
    EXPECT_EQ(1, Sql(u"SELECT EditTask" + where));
    EXPECT_EQ(0, Sql(u"SELECT ViewTaskProgress" + where));
    EXPECT_EQ(1, Sql(u"SELECT ApproveExpense" + where));
    EXPECT_EQ(1, Sql(u"SELECT AllowBlankRejectComment" + where));
    // A new object, so that the count of 2 comes from the stored columns and not from the set just
    // saved.
    VBLApproverType reread(db, id);
    VBLTimesheetApproverTypePermissionSet loaded(reread);
    EXPECT_EQ(2, loaded.GetCount());
    EXPECT_TRUE(loaded.HasPermission(VBLTimesheetPermission(VBLApproverPermissionIds::EDIT_TASK)));
    // The time-off-request table knows id 1 alone.
    VBLTimeOffRequestApproverTypePermissionSet timeOff(reread);
    EXPECT_EQ(0, timeOff.GetCount());
    VBLApproverType gone(db, Ref(9999));
    VBLExpenseApproverTypePermissionSet missing(gone);
    // Emptying the set works even though the type has no row; the save is what finds no record to
    // update.
    missing.Clear();
    EXPECT_REFUSED(missing.Save(), 600,
                   u"VBLApproverTypePermissionSet::Save - Record does not exist.");
}

TEST_P(DbApproverType, EffectivePermissionsComeFromRolesUnlessTheTypeOverrides) {
    const VBLUser approver = MakeUser(u"Approver");
    Grant(approver, {u"ApproveTimesheetTask"});
    const VSQLDatum id = MakeType(1, u"Leaders");
    // The type's own columns are made to differ from what the role grants, so the result shows
    // which of the two was used.
    Sql(u"UPDATE ApproverType SET EditTask = 1, ViewAllTask = 1 WHERE Id = " + Decimal(id.Value()));
    VBLApproverType type(db, id);
    VBLTimesheetApproverTypePermissionSet set(type);
    VBLPermissionIdSet fromRoles = set.GetEffectivePermissions(approver);
    // Only the role's action counts, as permission id 1. The two columns set on the type have no
    // effect while it does not override.
    EXPECT_EQ(1, fromRoles.GetCount());
    EXPECT_TRUE(fromRoles.HasPermission(VBLApproverTypePermission(1)));
    type.SetOverridePermissions(true);
    type.SaveApproverType();
    VBLApproverType overriding(db, id);
    VBLTimesheetApproverTypePermissionSet own(overriding);
    VBLPermissionIdSet fromType = own.GetEffectivePermissions(approver);
    // Overriding replaces the role's permissions and does not add to them: ids 3 and 5 come from
    // the type's two columns, and id 1 is gone.
    EXPECT_EQ(2, fromType.GetCount());
    EXPECT_TRUE(fromType.HasPermission(VBLApproverTypePermission(3)));
    EXPECT_TRUE(fromType.HasPermission(VBLApproverTypePermission(5)));
}

TEST_P(DbApproverType, AllIdsListEveryTypeAndOnlyTypesOnAPathCountAsNamed) {
    // Counted first because a company already has types, so the test can only check that the list
    // grows by two.
    const size_t before = VBLApproverType::AllIds(db).size(); // the company's own types
    const VSQLDatum used = MakeType(3, u"Used");
    const VSQLDatum unused = MakeType(3, u"Unused");
    // Puts just one of the two new types on a path. Both are listed, but only this one counts as
    // named by a path.
    MakePath({{1, used}}, {});
    const std::vector<VSQLDatum> ids = VBLApproverType::AllIds(db);
    EXPECT_EQ(before + 2, ids.size());
    EXPECT_EQ(1, std::count(ids.begin(), ids.end(), used));
    EXPECT_EQ(1, std::count(ids.begin(), ids.end(), unused));

    EXPECT_TRUE(VBLApproverType(db, used).IsNamedByAPath());
    EXPECT_FALSE(VBLApproverType(db, unused).IsNamedByAPath());
    // A type that was never stored has no Id a path could refer to, so the answer is false and not
    // an error.
    EXPECT_FALSE(VBLApproverType(db, NullRef()).IsNamedByAPath());
}

class DbApprovalPath : public ApprovalDb {};

TEST_P(DbApprovalPath, NameTakenLooksAtOtherPathsOfTheSameKindOnly) {
    const VSQLDatum type = MakeType(3, u"Sup");
    const VSQLDatum id = MakePath({{1, type}}, {}); // "Test path", a timesheet path
    // MakePath gives both paths the same name, which the cases below depend on.
    const VSQLDatum other = MakePath({{1, type}}, {});
    const struct {
        int kind;
        const char16_t* name;
        // The Id of the path being edited, whose own name must not count against it; null when a
        // new path is added.
        const VSQLDatum* except;
        bool taken;
    } cases[] = {
        {VBLApprovalPath::TIMESHEET, u"Test path", nullptr, true}, // adding
        {VBLApprovalPath::TIMESHEET, u"Test path", &id, true},     // the other one has it too
        {VBLApprovalPath::EXPENSE, u"Test path", nullptr, false},  // another kind
        {VBLApprovalPath::TIMESHEET, u"Test", nullptr, false},     // no partial match
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.taken, VBLApprovalPath::NameTaken(db, c.kind, c.name, c.except))
            << Narrow(Vantrel::String(c.name)) << " kind " << c.kind;

    // Once the other path is renamed, editing the first keeps its own name free.
    TestPath renamed(db, other);
    renamed.SetName(u"Renamed");
    renamed.Save();
    EXPECT_FALSE(VBLApprovalPath::NameTaken(db, VBLApprovalPath::TIMESHEET, u"Test path", &id));
    // Leaving out the renamed path does not help here, as the first path still has the name.
    EXPECT_TRUE(VBLApprovalPath::NameTaken(db, VBLApprovalPath::TIMESHEET, u"Test path", &other));
}

TEST_P(DbApprovalPath, LoadsNodesAndLinksAndRewritesTheRows) {
    const VSQLDatum type = MakeType(3, u"Sup");
    const VSQLDatum id = MakePath({{1, type}, {2, type}, {3, type}, {4, type}},
                                  {{1, 2, 1}, {1, 3, 1}, {2, 4, 1}, {3, 4, 1}});
    // A link is stored as a row from its node to the next, and a node that leads nowhere as a row
    // to itself. The links 1-2, 1-3, 2-4 and 3-4 plus 4-4 for the last node make five rows.
    EXPECT_EQ(5, Rows(u"ApprovalPathNodes", u"ApprovalPathId", id));
    const std::u16string self = u"SELECT COUNT(*) FROM ApprovalPathNodes WHERE NodeId = ToNodeId "
                                u"AND ApprovalPathId = " +
                                Decimal(id.Value());
    EXPECT_EQ(1, Sql(self));
    TestPath path(db, id);
    EXPECT_EQ(u"Test path", Text(path.GetName()));
    ASSERT_EQ(4u, path.GetNodes().GetCount());
    // The row from node 4 to itself is read as a node only, so four links come back from five
    // rows.
    ASSERT_EQ(4u, path.GetLinks().GetCount());
    EXPECT_EQ(4, path.GetLinks().GetObject(3).to->GetKey());
    EXPECT_EQ(type, path.GetNodes().GetObject(0).GetObject()->GetApproverTypeId());
}

TEST_P(DbApprovalPath, StoredLinkToAMissingNodeFailsTheLoad) {
    const VSQLDatum type = MakeType(3, u"Sup");
    const VSQLDatum id = MakePath({{1, type}}, {});
    // The single node is stored as a row from 1 to 1. Pointing it at 5 turns it into a link to a
    // node that has no row.
    Sql(u"UPDATE ApprovalPathNodes SET ToNodeId = 5 WHERE ApprovalPathId = " + Decimal(id.Value()));
    TestPath path(db, id);
    // The constructor did not read the rows; asking for the nodes loads them and fails on the
    // unknown key 5.
    EXPECT_REFUSED(path.GetNodes(), 616, u"VBLObjectSet::GetObject - Out of range.");
}

// Every circular node set is refused, also one whose cycle no first node reaches.
TEST_P(DbApprovalPath, CircularNodeSetsAreRefused) {
    const VSQLDatum type = MakeType(3, u"Sup");
    // Taken before the refused attempts and compared at the end, to show that none of them left a
    // path row behind.
    const long long paths = CountRows(u"ApprovalPath"); // the company's default ones
    const std::vector<std::vector<std::tuple<int, int, int>>> cases = {
        {{1, 2, 1}, {2, 1, 1}},            // no first node
        {{1, 2, 1}, {2, 3, 1}, {3, 2, 1}}, // a cycle the first node reaches
        {{2, 3, 1}, {3, 2, 1}},            // a cycle beside the first node 1
        {{3, 3, 1}},                       // a node following itself
    };
    for (const auto& links : cases) {
        SCOPED_TRACE(links.size());
        // The three nodes are the same in all cases and only the links differ. The check happens
        // when the node set is assigned, before anything is saved.
        EXPECT_REFUSED(MakePath({{1, type}, {2, type}, {3, type}}, links), 634,
                       u"VBLApprovalPath::SetApprovalPathNodeSet - Circular reference.");
    }
    EXPECT_EQ(paths, CountRows(u"ApprovalPath"));
}

TEST_P(DbApprovalPath, EmptyNodeSetBecomesTheSystemNode) {
    const VSQLDatum id = MakePath({}, {});
    TestPath path(db, id);
    ASSERT_EQ(1u, path.GetNodes().GetCount());
    // The node put in for an empty set gets key 1 and is stored as an ordinary row, so loading
    // needs no special case for it.
    EXPECT_EQ(1, path.GetNodes().GetObject(0).GetKey());
    EXPECT_EQ(VBLApproverType::GetSystemApproverType(db).GetId(),
              path.GetNodes().GetObject(0).GetObject()->GetApproverTypeId());
    EXPECT_EQ(1, Rows(u"ApprovalPathNodes", u"ApprovalPathId", id));
}

TEST_P(DbApprovalPath, NewNodeSetReplacesUnloadedRowsAndOtherKindsAreRefused) {
    const VSQLDatum type = MakeType(3, u"Sup");
    const VSQLDatum id = MakePath({{1, type}, {2, type}}, {{1, 2, 1}});
    TestPath path(db, id);
    TestApproverType one(db, type, nullptr);
    VBLApprovalPathNodeSet nodes;
    // Key 7 differs from the stored keys 1 and 2, so a row left over from the old set could not be
    // mistaken for the new one. The entry holds a pointer to the type, which has to outlive the
    // set.
    nodes.Add(VBLKeyedEntry(VSQLInt::VSQLIntFromValue(7), &one));
    VBLApprovalPathLinkSet links;
    // The path has not loaded its old nodes at this point. The save must still remove their two
    // rows, leaving one.
    path.SetApprovalPathNodeSet(nodes, links);
    path.Save();
    EXPECT_EQ(1, Rows(u"ApprovalPathNodes", u"ApprovalPathId", id));
    EXPECT_EQ(7, Sql(u"SELECT NodeId FROM ApprovalPathNodes WHERE ApprovalPathId = " +
                     Decimal(id.Value())));

    // An expense-kind path refuses timesheet nodes before anything changes.
    class ExpensePath : public TestPath {
    public:
        using TestPath::TestPath;
        // The kinds are checked before the base class takes the set, so a refusal leaves the
        // path's nodes as they were. The class name passed in becomes the start of the error
        // message.
        void SetApprovalPathNodeSet(VBLApprovalPathNodeSet& n, VBLApprovalPathLinkSet& l) override {
            CheckNodeKinds(n, u"VBLExpenseApprovalPath");
            VBLApprovalPath::SetApprovalPathNodeSet(n, l);
        }
    };
    ExpensePath expense(db, NullRef(), VBLApprovalPath::EXPENSE);
    EXPECT_REFUSED(expense.SetApprovalPathNodeSet(nodes, links), 617,
                   u"VBLExpenseApprovalPath::SetApprovalPathNodeSet - Invalid ApproverType.");
    // Still empty after the refusal: neither the timesheet node nor a System node was put in.
    EXPECT_EQ(0u, expense.GetNodes().GetCount());
}

INSTANTIATE_BUSINESS_DB(DbApproverType);
INSTANTIATE_BUSINESS_DB(DbApprovalPath);
