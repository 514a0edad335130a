// A security role written on both products: its row, its actions and the report security
// copied from each chosen root action, all in one transaction that a refused edit undoes.
#include "business/BusinessDbFixture.h"
#include "business/configuration/VBLRoleWriter.h"
#include "data/Row.h"

#include <gtest/gtest.h>

using Vantrel::String;

class DbVBLRoleWriter : public BusinessDb {
protected:
    void SetUp() override {
        BusinessDb::SetUp();
        if (!company)
            return;
        // The template security rows of two report root actions, held by no role.
        for (const char16_t* root : {u"1003", u"1004"})
            Sql(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
                u"ColumnList, WhereStmt, Enabled) VALUES (" +
                std::u16string(root) + u", 0, 'Timesheets', 'ReportPeriod', 'UserId', 'ALL', 1)");
    }

    // Makes a role of the name with the actions and choices; its Id.
    long long Make(const char16_t* name, const std::vector<String>& actions,
                   const std::vector<std::pair<String, String>>& choices) {
        VBLRoleWriter writer(db);
        writer.StartNew();
        writer.Column(u"Name").FromText(name);
        writer.Column(u"Description").FromText(u"");
        writer.Column(u"Disabled").SetValue(0u);
        EXPECT_TRUE(writer.ChooseReportSecurity(choices));
        EXPECT_EQ(VBLRoleWriter::Saved::Yes, writer.Save(actions));
        return Sql(u"SELECT Id FROM Role WHERE Name = '" + std::u16string(name) + u"'");
    }
    static std::u16string Text(long long id) {
        return Vantrel::Utf8ToWide(std::to_string(id).c_str()).GetText();
    }
};

TEST_P(DbVBLRoleWriter, AnEditReplacesTheActionsAndOnlyTheChosenRootActionsSecurity) {
    const long long templates = Sql(u"SELECT COUNT(*) FROM RpTbSecurity WHERE RoleId = 0");
    const long long id =
        Make(u"Auditor", {u"1003", u"1004"}, {{u"1003", u"MYSELF"}, {u"1004", u"NOACCESS"}});
    const std::u16string role = Text(id);
    EXPECT_EQ(2, Sql(u"SELECT COUNT(*) FROM RolePermission WHERE RoleId = " + role));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM RpTbSecurity WHERE RoleId = " + role +
                     u" AND RootActionId = 1003 AND WhereStmt = 'MYSELF' AND "
                     u"Virtual_Table = 'Timesheets' AND ColumnList = 'UserId'"));

    VBLRoleWriter writer(db);
    ASSERT_TRUE(writer.Find(VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(id))));
    writer.Column(u"Description").FromText(u"Reads reports");
    ASSERT_TRUE(writer.ChooseReportSecurity({{u"1003", u"ALL"}}));
    EXPECT_EQ(VBLRoleWriter::Saved::Yes, writer.Save({u"1005"}));
    EXPECT_EQ(
        1, Sql(u"SELECT COUNT(*) FROM Role WHERE Description = 'Reads reports' AND Id = " + role));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM RolePermission WHERE RoleId = " + role));
    EXPECT_EQ(
        1, Sql(u"SELECT COUNT(*) FROM RolePermission WHERE ActionId = 1005 AND RoleId = " + role));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM RpTbSecurity WHERE RootActionId = 1003 AND "
                     u"WhereStmt = 'ALL' AND RoleId = " +
                     role));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM RpTbSecurity WHERE RootActionId = 1004 AND "
                     u"WhereStmt = 'NOACCESS' AND RoleId = " +
                     role));
    // The templates are untouched.
    EXPECT_EQ(templates, Sql(u"SELECT COUNT(*) FROM RpTbSecurity WHERE RoleId = 0"));
}

TEST_P(DbVBLRoleWriter, RefusalsLeaveTheRolesAsTheyWere) {
    const long long id = Make(u"Auditor", {u"1003"}, {{u"1003", u"MYSELF"}});
    const std::u16string role = Text(id);
    const VSQLDatum auditor = VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(id));
    {
        VBLRoleWriter writer(db);
        EXPECT_FALSE(writer.Find(VSQLReference::VSQLReferenceFromValue(999u)));
    }
    {
        // A root action without a template row: nothing is chosen or written.
        VBLRoleWriter writer(db);
        ASSERT_TRUE(writer.Find(auditor));
        EXPECT_FALSE(writer.ChooseReportSecurity({{u"1003", u"ALL"}, {u"1009", u"ALL"}}));
    }
    {
        // A refused write in an edit undoes the role's row and its deleted actions.
        VBLRoleWriter writer(db);
        ASSERT_TRUE(writer.Find(auditor));
        writer.Column(u"Description").FromText(u"Changed");
        ASSERT_TRUE(writer.ChooseReportSecurity({{u"1003", u"ALL"}}));
        EXPECT_EQ(VBLRoleWriter::Saved::Refused, writer.Save({u"1005", u"1005"}));
    }
    EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM Role WHERE Description = 'Changed'"));
    EXPECT_EQ(
        1, Sql(u"SELECT COUNT(*) FROM RolePermission WHERE ActionId = 1003 AND RoleId = " + role));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM RpTbSecurity WHERE WhereStmt = 'MYSELF' AND RoleId = " +
                     role));
    {
        // A new role is refused whatever failed, and is not kept.
        VBLRoleWriter writer(db);
        writer.StartNew();
        writer.Column(u"Name").FromText(u"Reviewer");
        writer.Column(u"Description").FromText(u"");
        writer.Column(u"Disabled").SetValue(0u);
        EXPECT_EQ(VBLRoleWriter::Saved::Refused, writer.Save({u"1003", u"x"}));
    }
    EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM Role WHERE Name = 'Reviewer'"));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM RolePermission"));
}

INSTANTIATE_BUSINESS_DB(DbVBLRoleWriter);
