// Dashboard groups, refresh marks and user dashboards written on both products.
#include "business/BusinessDbFixture.h"
#include "business/configuration/VBLDashboard.h"
#include "data/VSQLRowSet.h"

#include <gtest/gtest.h>

class DbVBLDashboard : public BusinessDb {
protected:
    static VSQLDatum Ref(long long id) {
        return VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(id));
    }
    long long GroupId(const char16_t* name) {
        return Sql(u"SELECT Id FROM DO_Group WHERE Name = '" + std::u16string(name) + u"'");
    }
};

TEST_P(DbVBLDashboard, SubGroupsAreAddedChangedAndDeletedWithTheirGroups) {
    Sql(u"INSERT INTO DO_Group (Name, Code, Comments) VALUES ('Sales', 'S', 'x')");
    Sql(u"INSERT INTO DO_Group (Name, Code, Comments) VALUES ('Stock', 'T', 'x')");
    const long long sales = GroupId(u"Sales");
    const long long stock = GroupId(u"Stock");
    VBLDashboard::AddSubGroup(*db, Ref(sales), {u"East", u"", u""});
    VBLDashboard::AddSubGroup(*db, Ref(sales), {u"West", u"W", u"far"});
    VBLDashboard::AddSubGroup(*db, Ref(stock), {u"North", u"N", u""});
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM DO_Group WHERE Name = 'East' AND Code = ' ' AND "
                     u"Comments = ' ' AND ParentId = " +
                     std::u16string(Vantrel::Utf8ToWide(std::to_string(sales).c_str()).GetText())));

    // An empty name keeps the sub group's name; unknown Ids change nothing.
    EXPECT_TRUE(VBLDashboard::UpdateSubGroup(*db, Ref(GroupId(u"West")), {u"", u"", u"near"}));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM DO_Group WHERE Name = 'West' AND Code = ' ' AND "
                     u"Comments = 'near'"));
    EXPECT_FALSE(VBLDashboard::UpdateSubGroup(*db, Ref(9999), {u"Lost", u"", u""}));
    EXPECT_FALSE(VBLDashboard::DeleteSubGroup(*db, Ref(9999)));
    EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM DO_Group WHERE Name = 'Lost'"));
    EXPECT_TRUE(VBLDashboard::DeleteSubGroup(*db, Ref(GroupId(u"East"))));
    EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM DO_Group WHERE Name = 'East'"));

    // Only the sub groups of the selected groups go; the groups themselves stay for their
    // own delete.
    VBLDashboard::DeleteSubGroupsOf(*db, {static_cast<uint32_t>(sales)});
    EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM DO_Group WHERE Name = 'West'"));
    EXPECT_EQ(3, Sql(u"SELECT COUNT(*) FROM DO_Group"));
}

TEST_P(DbVBLDashboard, ARefusedDashboardKeepsTheOldOneAndARefreshMarksOnlyItsObject) {
    // Two of the objects a new company has, in a state the refresh mark must change.
    Sql(u"UPDATE DashboardObject SET Status = 'Done', OccursEvery = 7 WHERE Id IN (4, 5)");
    EXPECT_TRUE(VBLDashboard::ReplaceUserDashboard(*db, Ref(3), {{u"5", 2}, {u"4", 4}}));
    EXPECT_EQ(2, Sql(u"SELECT COUNT(*) FROM UserDashboardObject WHERE UserId = 3 AND "
                     u"((DashboardObjectId = 5 AND Sequence = 2) OR "
                     u"(DashboardObjectId = 4 AND Sequence = 4))"));
    // The same object twice is refused, and the dashboard stays as it was.
    EXPECT_FALSE(VBLDashboard::ReplaceUserDashboard(*db, Ref(3), {{u"4", 1}, {u"4", 2}}));
    EXPECT_EQ(2, Sql(u"SELECT COUNT(*) FROM UserDashboardObject WHERE UserId = 3"));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM UserDashboardObject WHERE DashboardObjectId = 5 AND "
                     u"Sequence = 2"));

    VBLDashboard::MarkForRefresh(*db, Ref(4));
    VBLDashboard::MarkForRefresh(*db, Ref(9));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE Id = 4 AND Status = 'Failed' "
                     u"AND OccursEvery = 1"));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE Id = 5 AND Status = 'Done' AND "
                     u"OccursEvery = 7"));
}

INSTANTIATE_BUSINESS_DB(DbVBLDashboard);
