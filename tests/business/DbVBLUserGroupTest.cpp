// User groups with their members, and group sets, on a live database.
#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/base/VBLObjectException.h"
#include "business/people/VBLUserGroup.h"

#include <vector>

// The tests write through VBLUserGroup and VBLUserGroupSet and mostly check the result in the
// tables themselves, so a setter and getter that agree with each other but store the wrong thing
// still fail.
class DbVBLUserGroup : public BusinessDb {
protected:
    // Saved before it is returned, so a group built from it refers to a set that already has an
    // Id.
    VBLUserGroupSet StoredSet(const char16_t* name) {
        VBLUserGroupSet set(db);
        set.SetName(name);
        set.Save();
        return set;
    }
    VBLUserRefSet Users(std::initializer_list<uint32_t> ids) {
        VBLUserRefSet users;
        for (uint32_t id : ids)
            users.Add(VBLUserRef(db, Ref(id)));
        return users;
    }
    static std::vector<uint32_t> Ids(VBLUserRefSet& users) {
        std::vector<uint32_t> ids;
        for (unsigned int i = 0; i < users.GetCount(); ++i)
            ids.push_back(users.GetObject(i).GetId().Value());
        return ids;
    }
    // The stored members of the group, in ascending user Id.
    std::vector<uint32_t> Members(const VSQLDatum& group) {
        VSQLRowSet rows(proxies[1].get(), u"UserUserGroup");
        // The tests compare whole vectors, and without a sort order the database may return the
        // rows in any sequence.
        VSQLSortOrder order;
        order.Add(VSQLSortField(u"UserId"));
        rows.Select(WhereEqual(u"UserGroupId", group), &order);
        std::vector<uint32_t> ids;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            ids.push_back(rows.GetRow(i).GetField(u"UserId").Value());
        return ids;
    }
    // The condition goes into the statement as it stands: text values bring their own quotes, and
    // "1 = 1" counts the whole table.
    long long StoredCount(const std::u16string& condition) {
        return Sql(u"SELECT COUNT(*) FROM UserGroup WHERE " + condition);
    }
};

TEST_P(DbVBLUserGroup, NewGroupIsStoredWithEmptyTextsAsNull) {
    VBLUserGroupSet set = StoredSet(u"Regions");
    VBLUserGroup group(set);
    group.Save();
    ASSERT_FALSE(group.IsNull()) << "a new group is stored without any setter";
    EXPECT_EQ(1, StoredCount(u"Code IS NULL AND Description IS NULL AND Enabled = 1"));

    VBLUserGroup stored(db, group.GetId());
    EXPECT_EQ(u"", Text(stored.GetCode()));
    EXPECT_EQ(u"", Text(stored.GetDescription()));
    EXPECT_FALSE(stored.IsDisabled());
    EXPECT_EQ(set.GetId().Value(), stored.GetUserGroupSet().GetId().Value());
    EXPECT_EQ(u"Regions", Text(stored.GetUserGroupSet().GetName()));

    stored.SetName(u"North");
    stored.SetCode(u"N");
    stored.SetDescription(u"Northern offices");
    stored.SetDisabled(true);
    stored.Save();
    // The column is the inverse of the property: SetDisabled(true) is stored as Enabled = 0.
    EXPECT_EQ(1, StoredCount(u"Name = 'North' AND Code = 'N' AND Enabled = 0"));
    VBLUserGroup again(db, group.GetId());
    EXPECT_EQ(u"Northern offices", Text(again.GetDescription()));
    EXPECT_TRUE(again.IsDisabled());

    // Clearing a code that was set turns the column back to NULL, so update and insert treat an
    // empty text alike.
    again.SetCode(u"");
    again.SetDisabled(false);
    again.Save();
    EXPECT_EQ(1, StoredCount(u"Code IS NULL AND Enabled = 1"));
}

TEST_P(DbVBLUserGroup, MembershipIsRewrittenAsAWhole) {
    VBLUserGroupSet set = StoredSet(u"Regions");
    VBLUserGroup north(set);
    north.SetName(u"North");
    north.SetUsers(Users({7, 3, 5}));
    north.Save();
    ASSERT_FALSE(north.IsNull());
    EXPECT_EQ(std::vector<uint32_t>({3, 5, 7}), Members(north.GetId()))
        << "the group is written first, so the rows carry its new Id";

    // User 3 is in both groups, so a rewrite of north that deleted by user instead of by group
    // would show up in the last check.
    VBLUserGroup south(set);
    south.SetUsers(Users({3}));
    south.Save();

    VBLUserGroup stored(db, north.GetId());
    EXPECT_EQ(std::vector<uint32_t>({3, 5, 7}), Ids(stored.GetUsers()));
    stored.GetUsers().Remove(VBLUserRef(db, Ref(5)));
    stored.Save();
    EXPECT_EQ(std::vector<uint32_t>({3, 5, 7}), Members(north.GetId()))
        << "a change on the returned set is not saved";

    // From {3, 5, 7} to {5, 9}: the rows of 3 and 7 go, 5 remains a member and 9 is added.
    stored.SetUsers(Users({5, 9}));
    stored.Save();
    EXPECT_EQ(std::vector<uint32_t>({5, 9}), Members(north.GetId()));
    // An empty set given to SetUsers removes the memberships, whereas the earlier Save without
    // SetUsers left them alone.
    stored.SetUsers(VBLUserRefSet());
    stored.Save();
    EXPECT_TRUE(Members(north.GetId()).empty());
    EXPECT_EQ(std::vector<uint32_t>({3}), Members(south.GetId())) << "other groups keep theirs";
}

TEST_P(DbVBLUserGroup, DeleteOnceAndGoneRows) {
    VBLUserGroupSet set = StoredSet(u"Regions");
    VBLUserGroup group(set);
    group.SetUsers(Users({4}));
    group.Save();
    // Kept before Delete, because the group is null afterwards and its old Id is still needed to
    // look for rows.
    const VSQLDatum id = group.GetId();
    group.Delete();
    EXPECT_TRUE(group.IsNull());
    EXPECT_EQ(0, StoredCount(u"1 = 1"));
    EXPECT_TRUE(Members(id).empty()) << "the schema deletes the memberships with the group";
    ExpectFailure<VBLObjectSoftException>(
        [&] { group.Delete(); }, 602, u"VBLUserGroup::Delete - Cannot delete a null User Group.");
    ExpectFailure<VBLObjectSoftException>([&] { VBLUserGroup(db, id).GetName(); }, 600,
                                          u"VBLUserGroup::LoadUserGroup - Record does not exist.");
    ExpectFailure<VBLObjectSoftException>(
        [&] { VBLUserGroupSet(db, Ref(set.GetId().Value() + 1)).GetName(); }, 600,
        u"VBLUserGroupSet::LoadUserGroupSet - Record does not exist.");
}

TEST_P(DbVBLUserGroup, GroupSetsAndRefusedKeys) {
    VBLUserGroupSet fresh(db);
    fresh.Save();
    ASSERT_FALSE(fresh.IsNull()) << "a new set is stored without any setter";
    EXPECT_FALSE(VBLUserGroupSet(db, fresh.GetId()).IsDisabled());

    VBLUserGroupSet set(db, fresh.GetId());
    set.SetName(u"Regions");
    set.SetDisabled(true);
    set.Save();
    VBLUserGroupSet loaded(db, fresh.GetId());
    // Load must run before the DELETE: from then on the row is gone and the copy can answer just
    // from what it took over.
    loaded.Load();
    Sql(u"DELETE FROM UserGroupSet");
    VBLUserGroupSet copy(loaded);
    EXPECT_EQ(u"Regions", Text(copy.GetName())) << "a copy of a loaded set reads nothing";
    EXPECT_TRUE(copy.IsDisabled());

    // The refused saves below depend on these indexes; the DELETE above has emptied UserGroupSet
    // before its index is built.
    Sql(u"CREATE UNIQUE INDEX SetName ON UserGroupSet (Name)");
    Sql(u"CREATE UNIQUE INDEX GroupName ON UserGroup (Name)");
    VBLUserGroupSet first = StoredSet(u"Teams");
    VBLUserGroupSet second(db);
    second.SetName(u"Teams");
    ExpectFailure<VBLObjectSoftException>(
        [&] { second.Save(); }, 601,
        u"VBLUserGroupSetObject::SaveUserGroupSetObject - Record already exists.");
    EXPECT_TRUE(second.IsNull());

    VBLUserGroup a(first), b(first);
    a.SetName(u"Blue");
    a.Save();
    b.SetName(u"Blue");
    // The members are set before the refused save. They must neither reach the table without their
    // group nor be forgotten, so the save under the name Green writes group and member together.
    b.SetUsers(Users({1}));
    ExpectFailure<VBLObjectSoftException>([&] { b.Save(); }, 601,
                                          u"VBLUserGroup::SaveUserGroup - Record already exists.");
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(0, CountRows(u"UserUserGroup"));
    b.SetName(u"Green");
    b.Save();
    EXPECT_EQ(std::vector<uint32_t>({1}), Members(b.GetId())) << "the members were still to save";

    VBLUserGroupObjectSet groups;
    // Added as b, a; the set returns a first because it was saved first and has the lower Id.
    groups.Add(b);
    groups.Add(a);
    EXPECT_EQ(u"Blue", Text(groups.GetObject(0).GetName())) << "in ascending group Id";
    EXPECT_EQ(u"Green", Text(groups.GetObject(1).GetName()));
}

// TEST_P bodies run only through an instantiation, which supplies their parameter.
INSTANTIATE_BUSINESS_DB(DbVBLUserGroup);
