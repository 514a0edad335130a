// Saved reports: a public save copies the source's column, role and table security and finds
// the report again by its new code name; a save that fails stores nothing; a private report
// is its owner's alone, and the shared ones change only with the report right.
#include "base/VTsException.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "reporting/ReportModelFixture.h"
#include "reporting/run/VReportSaving.h"

using Vantrel::String;

namespace {

class ReportSaving : public ReportModelDb {
protected:
    void SetUp() override {
        ReportModelDb::SetUp();
        if (IsSkipped())
            return;
        Sql(u"INSERT INTO Action (Id, ParentId, ActionTypeId, Name, Description, SortOrder, "
            u"ToolTip) VALUES (10001, 0, 5, 'Hours', 'Hours', '', '')");
        Sql(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (1, 10001)");
        Setting(u"fieldlist", u"2");
        Listed(0, u"UserId");
        Listed(1, u"UnitId");
        Setting(u"Field.UnitId", u"0");
        // The user saves reports for everyone too.
        session->permissions.insert("ManageReports");
    }
    void Save(const char16_t* function, const char16_t* option = u"LimitColumns") {
        Post({{String(u"function"), String(function)},
              {String(u"reportcodename"), String(u"R_10001")},
              {String(u"actiontype"), String(u"5")},
              {String(u"name"), String(u"My hours")},
              {String(u"description"), String(u"Hours of mine")},
              {String(u"reporttitle"), String(u"Mine")},
              {String(u"ColumnSecurityOption"), String(option)}});
        UpdateUserReport(*context);
    }
    long long Count(const std::u16string& where) { return Sql(u"SELECT COUNT(*) FROM " + where); }
    static std::u16string Num(int n) {
        const std::string text = std::to_string(n);
        return std::u16string(text.begin(), text.end());
    }
};

TEST_P(ReportSaving, AFailedSaveStoresNothing) {
    if (IsSkipped())
        return;
    // The source has no table security of its own to copy.
    EXPECT_THROW(Save(u"SavePublic"), VTsHardException);
    EXPECT_EQ(Count(u"Action WHERE Id > 10001"), 0);
    EXPECT_EQ(Count(u"Action_RpExtension WHERE ActionId > 10001"), 0);
    EXPECT_THROW(Save(u"SavePublic", u"Everything"), VTsHardException);
    EXPECT_EQ(Count(u"Action WHERE Id > 10001"), 0);
    EXPECT_THROW(Save(u"Publish"), VTsHardException);
}

TEST_P(ReportSaving, APublicSaveKeepsItsSecurityAndIsFoundAgain) {
    if (IsSkipped())
        return;
    Sql(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
        u"WhereStmt, Enabled) VALUES (10001, 1, 'Utilization', 'Rp_V_Utilization', 'MYSELF', 1)");
    Save(u"savepublic");
    EXPECT_EQ(Count(u"Action WHERE Id = 10002 AND Name = 'My hours'"), 1);
    EXPECT_EQ(Count(u"Action_RpExtension WHERE ActionId = 10002 AND ParentId = 10002 AND "
                    u"RootActionId = 1019 AND ReportCodeName = 'R_10002' AND UserId = 0"),
              1);
    // Only the shown column is offered; the grants and the table security come along.
    EXPECT_EQ(Count(u"RpUIColSecurity WHERE ActionId = 10002"), 1);
    EXPECT_EQ(Count(u"RpUIColSecurity WHERE ActionId = 10002 AND Fieldname = 'UserId'"), 1);
    EXPECT_EQ(Count(u"RolePermission WHERE ActionId = 10002 AND RoleId = 1"), 1);
    EXPECT_EQ(Count(u"RpTbSecurity WHERE RootActionId = 10002 AND WhereStmt = 'MYSELF' AND "
                    u"Virtual_Table = '(public)'"),
              1);
    // A later session finds it by its code name, and makes no new action for it.
    EXPECT_EQ(Narrow(GetOrCreateReportActionId(*context, String(u"R_10002"), String(u"5"))),
              "10002");
    EXPECT_EQ(Narrow(GetOrCreateReportActionId(*context, String(u"R_99999"), String(u"0"))), "");
    EXPECT_EQ(Count(u"Action WHERE Id > 10002"), 0);
}

TEST_P(ReportSaving, APrivateSavePointsAtThePublicRoot) {
    if (IsSkipped())
        return;
    // A new company saves them as type 7; this company as type 6.
    Sql(u"UPDATE SystemPreferences SET PreferenceValue = '6' "
        u"WHERE Name = 'UserPrefs.Report.UserReportActionType'");
    Save(u"SavePrivate");
    EXPECT_EQ(Count(u"Action_RpExtension WHERE ActionId = 10002 AND ParentId = 10001 AND "
                    u"UserId = 7 AND ReportCodeName = 'R_10002'"),
              1);
    EXPECT_EQ(Count(u"Action WHERE Id = 10002 AND ActionTypeId = 6"), 1);
    // A private copy of the private copy still points at the public root.
    Post({{String(u"function"), String(u"SavePrivate")},
          {String(u"reportcodename"), String(u"R_10002")}});
    UpdateUserReport(*context);
    EXPECT_EQ(Count(u"Action_RpExtension WHERE ActionId = 10003 AND ParentId = 10001"), 1);
}

TEST_P(ReportSaving, APrivateReportIsItsOwnersAndTheSharedOnesNeedTheReportRight) {
    if (IsSkipped())
        return;
    Sql(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
        u"WhereStmt, Enabled) VALUES (10001, 1, 'Utilization', 'Rp_V_Utilization', 'MYSELF', 1)");
    for (const auto& [id, owner] : {std::pair<int, int>{10005, 8}, {10006, kUser}}) {
        const std::u16string n = Num(id);
        Sql(u"INSERT INTO Action (Id, ParentId, ActionTypeId, Name, Description, SortOrder, "
            u"ToolTip) VALUES (" +
            n + u", 0, 7, 'Saved', 'As saved', '', '')");
        Sql(u"INSERT INTO Action_RpExtension (ActionId, RootActionId, ParentId, UserId, "
            u"ReportCodeName, ReportTitle) VALUES (" +
            n + u", 1019, 10001, " + Num(owner) + u", 'R_" + n + u"', 'As saved')");
    }
    const auto run = [&](const char16_t* function, const char16_t* code) {
        Post({{String(u"function"), String(function)},
              {String(u"reportcodename"), String(code)},
              {String(u"actiontype"), String(u"7")},
              {String(u"name"), String(u"Changed")},
              {String(u"description"), String(u"Changed")},
              {String(u"reporttitle"), String(u"Changed")},
              {String(u"ColumnSecurityOption"), String(u"NoLimitation")}});
        try {
            UpdateUserReport(*context);
            return std::string("done");
        } catch (const VTsHardException& e) {
            return Narrow(e.GetMessage());
        }
    };
    const auto changed = [&](const char16_t* id) {
        return Count(u"Action WHERE Id = " + std::u16string(id) + u" AND Description = 'Changed'");
    };
    struct Case {
        bool right;
        const char16_t* function;
        const char16_t* code;
        const char* answer;
    };
    const Case refused[] = {
        {false, u"SavePublic", u"R_10001", "Permission denied."},
        {false, u"UpdatePublic", u"R_10001", "Permission denied."},
        {false, u"UpdatePrivate", u"R_10001", "Permission denied."},
        // Another user's private report is not to be found, with the right too.
        {true, u"UpdatePrivate", u"R_10005",
         "Update Report Failed! The report can't be found in the system."},
        {true, u"UpdatePublic", u"R_10005",
         "Update Report Failed! The report can't be found in the system."},
        {true, u"SavePrivate", u"R_10005", "ActionId not found in Action_RpExtension"},
        {true, u"SavePublic", u"R_10005", "ActionId not found in Action_RpExtension"},
    };
    const long long actions = Count(u"Action WHERE 1 = 1");
    for (const Case& c : refused) {
        SCOPED_TRACE(Narrow(String(c.function)) + " " + Narrow(String(c.code)));
        session->permissions.clear();
        if (c.right)
            session->permissions.insert("ManageReports");
        EXPECT_EQ(run(c.function, c.code), c.answer);
        EXPECT_EQ(Count(u"Action WHERE 1 = 1"), actions);
        EXPECT_EQ(changed(u"10001") + changed(u"10005"), 0);
        EXPECT_EQ(Count(u"Action_RpExtension WHERE ReportTitle = 'Changed'"), 0);
    }
    // The owner changes his own report and saves private copies of the shared one; a holder
    // of the right changes the shared one.
    session->permissions.clear();
    EXPECT_EQ(run(u"UpdatePrivate", u"R_10006"), "done");
    EXPECT_EQ(changed(u"10006"), 1);
    EXPECT_EQ(run(u"SavePrivate", u"R_10001"), "done");
    EXPECT_EQ(Count(u"Action_RpExtension WHERE UserId = 7 AND ParentId = 10001"), 2);
    session->permissions.insert("ManageReports");
    EXPECT_EQ(run(u"UpdatePublic", u"R_10001"), "done");
    EXPECT_EQ(changed(u"10001"), 1);
    EXPECT_EQ(changed(u"10005"), 0);
}

INSTANTIATE_REPORT_DB(ReportSaving);

} // namespace
