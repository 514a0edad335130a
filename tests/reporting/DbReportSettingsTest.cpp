// Report settings: copied from a user's values into another report's saved settings with the
// posted overrides, published, and deleted, always by the code name taken literally; and the
// system-wide report settings.
#include "reporting/ReportDbFixture.h"
#include "reporting/VReportSettings.h"

using Vantrel::String;

namespace {

class ReportSettings : public ReportDb {
protected:
    static VSQLReference Number(uint32_t n) { return VSQLReference::VSQLReferenceFromValue(n); }
    // The argument is a LIKE pattern, in which the underscore of a code name stands for any one
    // character. R_12.% therefore also counts rows such as RX12.fieldlist, and the rows of all
    // users are counted.
    long long UserRows(const std::u16string& like) {
        return Sql(u"SELECT COUNT(*) FROM UserPreferences WHERE Name LIKE '" + like + u"'");
    }
};

TEST_P(ReportSettings, CopyWritesTheUsersSettingsWithTheOverridesToTheTarget) {
    if (IsSkipped())
        return;
    SetPref(u"R_12.fieldlist", u"2");
    SetPref(u"R_12.fieldlist0", u"taskname");
    SetPref(u"R_12.FieldHeading.taskname", u"Task");
    // Names that a LIKE pattern of R_12 would take as well: another report's, not copied.
    SetPref(u"RX12.fieldlist", u"9");
    SetPref(u"R_123.fieldlist", u"8");
    // The same setting is overridden twice, and the later value, Job, is the one that is stored.
    CopyReportSettings(*context, kUser, Number(12), Number(10001), true,
                       {{String(u"FieldHeading.taskname"), String(u"first")},
                        {String(u"FieldHeading.taskname"), String(u"Job")},
                        {String(u"optIsConsolidated"), String(u"0")}});
    EXPECT_EQ(SystemPref(u"R_10001.fieldlist"), "2");
    EXPECT_EQ(SystemPref(u"R_10001.fieldlist0"), "taskname");
    EXPECT_EQ(SystemPref(u"R_10001.FieldHeading.taskname"), "Job");
    // An override of a setting the source lacks is written too.
    EXPECT_EQ(SystemPref(u"R_10001.optIsConsolidated"), "0");
    // Three settings copied from the source and one that came in as an override. RX12 and R_123
    // add nothing to the target.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM SystemPreferences WHERE Name LIKE 'R_10001.%'"), 4);
    // The user's values reached the table, and nothing else was written there.
    EXPECT_EQ(UserRows(u"R_10001.%"), 0);
    // The pattern finds the three R_12 settings and RX12.fieldlist, which makes four; R_123 has no
    // dot in that place. The test never commits them itself, so the copy did.
    EXPECT_EQ(UserRows(u"R_12.%"), 4);

    // Without the flag the copy only commits.
    CopyReportSettings(*context, kUser, Number(12), Number(10002), false,
                       {{String(u"fieldlist"), String(u"1")}});
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM SystemPreferences WHERE Name LIKE 'R_10002.%'"), 0);
}

TEST_P(ReportSettings, PublishMakesTheUsersSettingsTheSavedOnesAndClearsEveryUsersValues) {
    if (IsSkipped())
        return;
    SetPref(u"R_15.fieldlist", u"3");
    SetPref(u"R_15.Field.userid", u"1");
    SetPref(u"R_155.fieldlist", u"4");
    // Writes the user's values to the table first, so that the check for zero rows below proves a
    // deletion and not just that nothing was stored.
    session->CommitPreferences(*db);
    // Another user's value for the same setting. Publishing must not take it over, so the saved
    // value is 3 and not 6, yet it has to remove this row too.
    Sql(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES "
        u"(8, 'R_15.fieldlist', '6')");
    PublishReportSettings(*context, kUser, Number(15), true);
    EXPECT_EQ(SystemPref(u"R_15.fieldlist"), "3");
    EXPECT_EQ(SystemPref(u"R_15.Field.userid"), "1");
    EXPECT_EQ(UserRows(u"R_15.%"), 0);
    // R_155 begins with the same characters as R_15 but is another report, so its row has to
    // survive.
    EXPECT_EQ(UserRows(u"R_155.%"), 1);
    // The publishing user still reads them from the session.
    EXPECT_EQ(Pref(u"R_15.fieldlist"), "3");
}

TEST_P(ReportSettings, DeleteRemovesTheSavedSettingsAndTheUsersValuesOfThatReportOnly) {
    if (IsSkipped())
        return;
    // The last two names are there to survive: R_201 merely starts like R_20, and RA20 would match
    // if the underscore were read as a wildcard.
    for (const char16_t* name :
         {u"R_20.fieldlist", u"R_20.Filter.optYear", u"R_201.fieldlist", u"RA20.fieldlist"})
        session->SetSystemPreference(*db, String(name), String(u"1"));
    SetPref(u"R_20.fieldlist", u"2");
    SetPref(u"R_201.fieldlist", u"2");
    session->CommitPreferences(*db);
    // The report to delete is named by this variable; the call itself takes nothing but the
    // context.
    variables.Set(String(u"reportcodename"), String(u"R_20"));
    DeleteReportSettings(*context);
    EXPECT_EQ(SystemPref(u"R_20.fieldlist"), "");
    EXPECT_EQ(SystemPref(u"R_20.Filter.optYear"), "");
    EXPECT_EQ(SystemPref(u"R_201.fieldlist"), "1");
    EXPECT_EQ(SystemPref(u"RA20.fieldlist"), "1");
    EXPECT_EQ(Pref(u"R_20.fieldlist"), "");
    EXPECT_EQ(Pref(u"R_201.fieldlist"), "2");
    // Committing again shows that the session holds no leftover value that would bring the deleted
    // rows back.
    session->CommitPreferences(*db);
    EXPECT_EQ(UserRows(u"R_20.%"), 0);
}

TEST_P(ReportSettings, SystemReportSettingsAndTheCsvPreamble) {
    if (IsSkipped())
        return;
    Post({});
    // Checked before the settings are made, so these are the defaults: billing information is
    // shown, and no preamble is returned or written.
    EXPECT_FALSE(IsBillingInformationHidden(*context));
    EXPECT_EQ(Narrow(WriteCsvPreamble(*context)), "");
    EXPECT_EQ(output, "");
    session->SetSystemPreference(*db, String(u"HideBillingInformation"), String(u"1"));
    session->SetSystemPreference(*db, String(u"CSV.Unicode"), String(u"1"));
    session->SetSystemPreference(*db, String(u"Report.CommentWrapLen"), String(u"40"));
    session->SetSystemPreference(*db, String(u"UserPrefs.Report.UserReportActionType"),
                                 String(u"12"));
    EXPECT_TRUE(IsBillingInformationHidden(*context));
    EXPECT_EQ(Narrow(GetUserReportActionType(*context)), "12");
    WriteCsvPreamble(*context);
    // With CSV.Unicode set to 1 the preamble is the three bytes of the UTF-8 byte order mark.
    EXPECT_EQ(output, "\xEF\xBB\xBF");
    SetReportDisplayVariables(*context);
    EXPECT_EQ(Narrow(context->GetReportVariable(String(u"Report.CommentWrapLen"))), "40");
    // A setting that was not made reads as empty among the variables, while the wrap length of 40
    // is passed on.
    EXPECT_EQ(Narrow(context->GetReportVariable(String(u"Report.ShowInterleavedColor"))), "");
}

TEST_P(ReportSettings, TheOverrideGroupIsThePostedFieldsUnderItsPrefixInOrder) {
    if (IsSkipped())
        return;
    // Two of the four fields make up the group. The field other lacks the prefix, and the last one
    // has no name behind it. The prefix is matched without regard to case, and the rest of the
    // name keeps its own.
    Post({{String(u"SettingOverride.fieldlist"), String(u"2")},
          {String(u"other"), String(u"x")},
          {String(u"settingoverride.Field.a"), String(u"1")},
          {String(u"SettingOverride."), String(u"empty")}});
    const VReportFormFields group = context->GetFormGroup(String(u"SettingOverride."));
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(Narrow(group[0].first), "fieldlist");
    EXPECT_EQ(Narrow(group[1].first), "Field.a");
    // GetFormValue returns a pointer that is null for a field that was not posted, so it has to be
    // checked before it is read unless the field is known to be there.
    EXPECT_EQ(Narrow(*context->GetFormValue(String(u"OTHER"))), "x");
    EXPECT_EQ(context->GetFormValue(String(u"missing")), nullptr);
}

} // namespace

INSTANTIATE_REPORT_DB(ReportSettings);
