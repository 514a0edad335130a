// Permissions found by name and roles with their permission lists, on a live database.
#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLPermission.h"

#include <vector>

// Runs permission lookups and role permission lists against a live database and checks both the
// objects and the rows they leave behind. SetUp stores three actions that the tests refer to by
// Id, SetOf builds the lists given to a role, and StoredActions reads the table directly, so a
// save is judged by its rows and not by the role object. The tests go from lookup by name, through
// rewriting a role's list, to roles without a row and a save that the database rejects halfway.
class DbVBLPermission : public BusinessDb {
protected:
    void SetUp() override {
        BusinessDb::SetUp();
        // A skip in the base SetUp returns only from that function, so this override has to stop
        // by itself before it inserts anything.
        if (IsSkipped())
            return;
        const struct {
            int id;
            const char16_t* name;
        } actions[] = {{10, u"EditUsers"}, {20, u"ApproveTimesheets"}, {30, u"ViewReports"}};
        for (const auto& a : actions)
            Sql(u"INSERT INTO Action (Id, ActionTypeId, Name, Description, ParentId, SortOrder, "
                u"ToolTip) VALUES (" +
                Decimal(a.id) + u", 1, '" + a.name + u"', '', 0, '', '')");
    }
    VBLPermissionSet SetOf(std::initializer_list<uint32_t> ids) {
        VBLPermissionSet set;
        // Made from Ids alone, so the members of the set have empty names.
        for (uint32_t id : ids)
            set.Add(VBLPermission(db, Ref(id)));
        return set;
    }
    static std::vector<uint32_t> Ids(VBLPermissionSet set) {
        std::vector<uint32_t> ids;
        for (unsigned int i = 0; i < set.GetCount(); ++i)
            ids.push_back(set.GetObject(i).GetId().Value());
        return ids;
    }
    // The role's stored action Ids in the order the database returns them.
    std::vector<uint32_t> StoredActions(uint32_t role) {
        VSQLRowSet rows(proxies[1].get(), u"RolePermission");
        rows.Select(WhereEqual(u"RoleId", Ref(role)));
        std::vector<uint32_t> ids;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            ids.push_back(rows.GetRow(i).GetField(u"ActionId").Value());
        return ids;
    }
};

TEST_P(DbVBLPermission, PermissionsAreFoundByNameOnly) {
    VBLPermission byName(db, Vantrel::String(u"ApproveTimesheets"));
    EXPECT_EQ(20u, byName.GetId().Value());
    EXPECT_EQ(u"ApproveTimesheets", Text(byName.GetName()));
    EXPECT_EQ(30u, VBLPermission(db, Vantrel::String(u"viewreports")).GetId().Value())
        << "names compare ignoring case";

    // byId holds only Id 20. Copying it must not read the Action row either, so the copy has no
    // name although row 20 is stored as ApproveTimesheets.
    const VBLPermission byId(db, Ref(20));
    const VBLPermission copy(byId);
    EXPECT_EQ(u"", Text(copy.GetName())) << "an Id alone never reads the name";
    EXPECT_FALSE(copy.IsLoaded());

    // The third name holds a quote and must be compared as a plain value: it matches no action and
    // gets the same error 600 as the unknown and the empty name.
    for (const char16_t* unknown : {u"DeleteEverything", u"", u"EditUsers' OR '1'='1"})
        ExpectFailure<VBLObjectSoftException>(
            [&] { VBLPermission(db, Vantrel::String(unknown)); }, 600,
            u"VBLPermission::VBLPermission - Invalid Permission Name.");

    // A user's permissions are a set of actions; a test by name raises for an unknown name.
    VBLPermissionSet held = SetOf({10, 30});
    // Membership goes by Id: held was built from Ids only, yet it matches a permission looked up
    // by name, since both carry 10.
    EXPECT_TRUE(held.Contains(VBLPermission(db, Vantrel::String(u"EditUsers"))));
    EXPECT_FALSE(held.Contains(VBLPermission(db, Vantrel::String(u"ApproveTimesheets"))));
    // Adding a permission whose Id is already held changes nothing: the nameless member stays, the
    // count stays at 2, and index 2 is out of range below.
    held.Add(VBLPermission(db, Vantrel::String(u"EditUsers")));
    EXPECT_EQ(u"", Text(held.GetObjectByKey(Ref(10)).GetName())) << "the held copy stays";
    ExpectFailure<VBLObjectSoftException>([&] { held.GetObject(2); }, 616,
                                          u"VBLObjectSet<Object>::GetObject - Out of range.");
}

TEST_P(DbVBLPermission, RolePermissionsAreRewrittenInAscendingActionOrder) {
    const uint32_t clerk = InsertRole(*proxies[1], u"Clerk", u"Front desk");
    const uint32_t other = InsertRole(*proxies[1], u"Auditor");
    VBLPermissionRole auditor(db, Ref(other));
    auditor.SetPermissionSet(SetOf({10}));
    auditor.Save();

    VBLPermissionRole role(db, Ref(clerk));
    EXPECT_EQ(u"Clerk", Text(role.GetName()));
    EXPECT_EQ(u"Front desk", Text(role.GetDescription()));
    EXPECT_FALSE(role.IsDisabled());
    EXPECT_TRUE(Ids(role.GetPermissionSet()).empty());

    // Given as 30, 10, 20, but the rows and a newly opened role both give 10, 20, 30, so the order
    // of adding is not kept.
    role.SetPermissionSet(SetOf({30, 10, 20}));
    role.Save();
    EXPECT_EQ(std::vector<uint32_t>({10, 20, 30}), StoredActions(clerk));
    EXPECT_EQ(std::vector<uint32_t>({10, 20, 30}),
              Ids(VBLPermissionRole(db, Ref(clerk)).GetPermissionSet()));

    role.Save(); // unchanged: nothing is rewritten
    VBLPermissionRole again(db, Ref(clerk));
    again.LoadPermissions();
    again.SetPermissionSet(SetOf({20}));
    again.Save();
    EXPECT_EQ(std::vector<uint32_t>({20}), StoredActions(clerk));

    // An empty set is a real value to save: it deletes the role's rows and is not taken for
    // "nothing set".
    again.SetPermissionSet(VBLPermissionSet());
    again.Save();
    EXPECT_TRUE(StoredActions(clerk).empty());
    EXPECT_EQ(std::vector<uint32_t>({10}), StoredActions(other)) << "other roles keep theirs";
    EXPECT_EQ(u"Clerk", Text(VBLPermissionRole(db, Ref(clerk)).GetName()))
        << "the row is untouched";
}

TEST_P(DbVBLPermission, RolesNotStoredOrGone) {
    // A role with a null Id reads as empty and accepts a permission set. The Id is needed at the
    // save, which fails with 602 and leaves no row.
    VBLPermissionRole fresh(db, NullRef());
    EXPECT_TRUE(Ids(fresh.GetPermissionSet()).empty());
    EXPECT_EQ(u"", Text(fresh.GetName()));
    fresh.SetPermissionSet(SetOf({10}));
    ExpectFailure<VBLObjectSoftException>([&] { fresh.Save(); }, 602,
                                          u"VBLPermissionRole::SavePermissions - Id is null.");
    EXPECT_EQ(0, CountRows(u"RolePermission"));

    ExpectFailure<VBLObjectSoftException>([&] { VBLPermissionRole(db, Ref(999)).GetName(); }, 600,
                                          u"VBLPermissionRole::LoadRole - Record does not exist.");
}

TEST_P(DbVBLPermission, AFailedSaveKeepsTheStoredListAndTheListToSave) {
    const uint32_t clerk = InsertRole(*proxies[1], u"Clerk");
    VBLPermissionRole role(db, Ref(clerk));
    role.SetPermissionSet(SetOf({20}));
    role.Save();
    // Makes the database itself refuse action 40, so the save breaks on an insert, after the
    // delete of the old rows. Other actions still pass.
    Sql(company->GetProduct() == Product::SQLite
            ? u"CREATE TRIGGER NoForty BEFORE INSERT ON RolePermission WHEN NEW.ActionId = 40 "
              u"BEGIN SELECT RAISE(ABORT, 'no such action'); END"
            : u"ALTER TABLE RolePermission ADD CONSTRAINT NoForty CHECK (ActionId <> 40)");
    role.SetPermissionSet(SetOf({10, 40}));
    EXPECT_ANY_THROW(role.Save());
    EXPECT_EQ(std::vector<uint32_t>({20}), StoredActions(clerk)) << "the delete is rolled back";
    // Had the failed save marked the list as saved, this call would write nothing and return
    // quietly; the second throw shows that it tries again.
    EXPECT_ANY_THROW(role.Save()) << "the list is still to be saved";

    role.SetPermissionSet(SetOf({10, 30}));
    role.Save();
    EXPECT_EQ(std::vector<uint32_t>({10, 30}), StoredActions(clerk));
}

INSTANTIATE_BUSINESS_DB(DbVBLPermission);
