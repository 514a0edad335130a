// A report definition built from the report's settings and the catalogue.
#include "base/VTsException.h"
#include "reporting/ReportModelFixture.h"
#include "reporting/VReportDefinition.h"

using Vantrel::String;

namespace {

// Writes a report's settings, builds a VReportDefinition for R_10001 from them and reads the
// result back. Names joins the field names in their order, so one comparison checks which fields
// were taken, in what order and how many.
class ReportDefinition : public ReportModelDb {
protected:
    VReportDefinition Build(const char16_t* type = u"GR") {
        return VReportDefinition(*session, *db, String(u"R_10001"), String(type));
    }
    static std::string Names(const VReportDefinition& d) {
        std::string names;
        for (int i = 0; i < d.GetFieldCount(); ++i)
            names += (i ? " " : "") + Narrow(d.GetField(i).name);
        return names;
    }
};

TEST_P(ReportDefinition, GroupFieldsThenShownListedFieldsWithTheirAttributes) {
    if (IsSkipped())
        return;
    // Switches consolidation off; otherwise username, listed with consolidate 0, would not be
    // shown.
    Setting(u"optIsConsolidated", u"0");
    Setting(u"no_of_groupfields", u"2");
    Setting(u"RowGroupOption0", u"region");
    Setting(u"FieldAttr.region", u"6");
    // The number of levels: the group field region becomes three fields, region:0 to region:2.
    Setting(u"FieldUserFormula.region", u"3");
    Setting(u"FieldHeading.region", u"Region");
    Setting(u"RowGroupOption1", u"TaskName");
    // The number of listed fields, numbered 0 to 4.
    Setting(u"fieldlist", u"5");
    Listed(0, u"taskname");            // a group field already
    Setting(u"fieldlist1", u"region"); // a level of one already
    Setting(u"Field.region", u"1");
    Listed(2, u"billable_hours", 1, 1, 0); // summed: the report has totals
    Listed(3, u"username", 0, 0, 0);
    Listed(4, u"email");
    Setting(u"Field.email", u"0"); // not shown
    Setting(u"UDFAttr.username.isUDF", u"1");
    Setting(u"UDFAttr.username.type", u"user");

    const VReportDefinition d = Build();
    // Stops the test on a mismatch, because the checks below reach the fields by their position in
    // this list.
    ASSERT_EQ(Names(d), "region:0 region:1 region:2 TaskName billable_hours username");
    // Three levels of region and TaskName make four.
    EXPECT_EQ(d.GetGroupFieldCount(), 4);
    EXPECT_EQ(d.HasTaskNameGroup(), 1);
    EXPECT_EQ(Narrow(d.GetField(2).heading), "Region:2");
    EXPECT_EQ(d.GetField(4).attribute, 1);
    EXPECT_EQ(d.GetField(4).consolidate, 1);
    EXPECT_EQ(d.GetField(4).key, 0);
    EXPECT_EQ(d.GetField(5).key, 1);
    EXPECT_EQ(d.GetField(5).isUserDefined, 1);
    EXPECT_EQ(Narrow(d.GetField(5).userDefinedType), "user");
    // Brought about by billable_hours, whose consolidate value is 1.
    EXPECT_EQ(d.HasTotals(), 1);
    EXPECT_EQ(Narrow(d.GetTotalText()), "[Total]");
    EXPECT_EQ(Narrow(d.GetGrandTotalText()), "[GrandTotal]");
    EXPECT_EQ(d.IsConsolidated(), 0);
    EXPECT_EQ(d.GetActionId().Value(), 10001u);
    EXPECT_EQ(d.GetRootActionNumber(), 1019);
    EXPECT_EQ(Narrow(d.GetVirtualTable()), "Utilization");
    EXPECT_EQ(Narrow(d.GetPhysicalTable()), "Rp_V_Utilization");
    EXPECT_NE(d.FindField(String(u"BILLABLE_HOURS")), nullptr);
    // The plain name finds the group field although its fields are called region:0 to region:2.
    EXPECT_TRUE(d.HasField(String(u"region")));
    EXPECT_FALSE(d.HasField(String(u"email")));
}

TEST_P(ReportDefinition, ConsolidatedGroupsShowOnlyConsolidatedColumnsAndLevelsStopAtTen) {
    if (IsSkipped())
        return;
    Setting(u"no_of_groupfields", u"1");
    Setting(u"RowGroupOption0", u"region");
    Setting(u"FieldAttr.region", u"6");
    // Asks for 25 levels; the definition stops at ten, so the last is region:9.
    Setting(u"FieldUserFormula.region", u"25");
    Setting(u"fieldlist", u"2");
    Listed(0, u"username", 0, 0);
    Listed(1, u"billable_hours", 1, 4);
    const VReportDefinition d = Build();
    EXPECT_EQ(d.IsConsolidated(), 1); // "optIsConsolidated" unset is not "0"
    EXPECT_EQ(d.GetGroupFieldCount(), 10);
    EXPECT_EQ(Narrow(d.GetField(9).name), "region:9");
    EXPECT_EQ(Narrow(d.GetField(10).name), "billable_hours");
    // Ten levels and billable_hours; username has consolidate 0 and is left out.
    EXPECT_EQ(d.GetFieldCount(), 11);
    // Consolidate attribute 4 brings no totals, and no total texts are read.
    EXPECT_EQ(d.HasTotals(), 0);
    EXPECT_EQ(Narrow(d.GetTotalText()), "");
}

TEST_P(ReportDefinition, APtReportShowsEveryListedFieldAndThreeHundredFieldsAreTheMost) {
    if (IsSkipped())
        return;
    Setting(u"optIsConsolidated", u"0");
    Setting(u"fieldlist", u"310");
    for (int j = 0; j < 310; ++j) {
        Listed(j, u"f" + Num(j));
        // Turns each field off, which a GR report respects and a PT report does not.
        Setting(u"Field.f" + Num(j), u"0");
    }
    // GR is built first because building the PT report changes these settings.
    EXPECT_EQ(Build(u"GR").GetFieldCount(), 0);
    const VReportDefinition d = Build(u"PT");
    EXPECT_EQ(d.GetTypeCode(), 7);
    EXPECT_EQ(d.GetFieldCount(), 300);
    // The first 300 fields are kept in their order, and f300 to f309 are dropped.
    EXPECT_EQ(Narrow(d.GetField(299).name), "f299");
    EXPECT_EQ(Narrow(d.GetField(299).heading), "H f299");
    // Building the PT report turned the stored "0" into "1", even for a field past the limit of
    // 300.
    EXPECT_EQ(Pref(u"R_10001.Field.f309"), "1");
}

TEST_P(ReportDefinition, NoSettingsGiveNoFieldsAndAReportWithoutItsTableIsRefused) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Build().GetFieldCount(), 0);
    // Disables the rows that name the report's table; the same Build that succeeded above must now
    // throw.
    Sql(u"UPDATE RpTbSecurity SET Enabled = 0");
    try {
        Build();
        FAIL() << "no table";
    } catch (const VTsHardException& e) {
        EXPECT_EQ(e.GetCode(), 555);
        EXPECT_EQ(Narrow(e.GetMessage()), "Can't find corresponded table/view for this report.");
    }
    EXPECT_ANY_THROW(VReportDefinition(*session, *db, String(u"R_404"), String(u"GR")));
}

} // namespace

INSTANTIATE_REPORT_DB(ReportDefinition);
