// Saved reports: a public save copies the source's column, role and table security and finds
// the report again by its new code name; a save that fails stores nothing.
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

INSTANTIATE_REPORT_DB(ReportSaving);

} // namespace
