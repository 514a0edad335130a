// The columns a report needs and the cheapest mapped view that holds them; columns that come
// from settings are refused unless the chosen view has them.
#include "base/VTsException.h"
#include "reporting/ReportModelFixture.h"
#include "reporting/VReportDefinition.h"
#include "reporting/VReportRow.h"
#include "reporting/VReportSettings.h"
#include "reporting/VReportSortOrder.h"
#include "reporting/VReportTableChoice.h"
#include <vector>

using Vantrel::String;

namespace {

// The base supplies the session, the database and the settings of report R_10001. The helpers turn
// field lists and choices into plain strings, so a failed comparison prints the whole result.
class ReportTableChoice : public ReportModelDb {
protected:
    // Makes a new definition at each call, so a test writes its settings first and calls this
    // afterwards.
    VReportDefinition Build() {
        return VReportDefinition(*session, *db, String(u"R_10001"), String(u"GR"));
    }
    // Joins the names with single spaces and puts + before a summed field, so a sum and a plain
    // read of one column differ: "costcurrencysymbol +total_hours". Other aggregates get no mark.
    static std::string Columns(const VSQLFieldList& fields) {
        std::string text;
        for (int i = 0; i < fields.GetCount(); ++i)
            text += (i ? " " : "") +
                    std::string(fields.GetAt(i).GetAggregate() == AGGREGATE_SUM ? "+" : "") +
                    Narrow(fields.GetAt(i).GetName());
        return text;
    }
    void Map(const char16_t* table, int cost, int enabled = 1) {
        Sql(std::u16string(u"INSERT INTO RpTbMapping (RootActionId, Virtual_Table, "
                           u"Physical_Table, Cost, Enabled) VALUES (1019, 'Utilization', '") +
            table + u"', " + Num(cost) + u", " + Num(enabled) + u")");
    }
    // An exception from ChooseReportTable passes through to the test. An empty vector requires no
    // column, so the cost alone decides.
    std::string Choose(const std::vector<const char16_t*>& columns) {
        VSQLFieldList required;
        for (const char16_t* column : columns)
            required.AddField(String(column));
        return Narrow(ChooseReportTable(Build(), *db, required));
    }
};

TEST_P(ReportTableChoice, RequiredColumnsFollowTheFieldsOnce) {
    if (IsSkipped())
        return;
    Setting(u"optIsConsolidated", u"0");
    Setting(u"isrollupreport", u"1");
    // The number of listed fields, whose indexes run from 0 to 5; it has to grow with the Listed
    // calls below.
    Setting(u"fieldlist", u"6");
    Listed(0, u"taskname");
    Listed(1, u"cost_amount", 1, 16, 61); // sums total_hours; cost currency symbol
    Listed(2, u"billable_hours", 1, 1, 30);
    Listed(3, u"hours", 1, 2);
    Listed(4, u"ratio", 0, 32, 0, u"est_billable_hours");
    Listed(5, u"userid", 0, 7);
    Setting(u"UDFAttr.userid.type", u"Client");
    Setting(u"no_of_groupfields", u"1");
    Setting(u"RowGroupOption0", u"region");
    Setting(u"FieldAttr.region", u"6");
    Setting(u"FieldUserFormula.region", u"2");
    const VSQLFieldList fields = BuildRequiredFieldList(*context, Build());
    // The order is part of the check: the two roll-up columns, the group field region, then the
    // listed fields in their order, with the columns they bring along in between. For example,
    // ratio is followed by est_billable_hours, the column its last argument names.
    EXPECT_EQ(Columns(fields),
              "RollUpReport isRollUpTask region taskname taskname1 levelcount cost_amount "
              "costcurrencysymbol +total_hours estimatedhours taskid billingmethod clientid "
              "+billable_hours currencysymbol hours ratio est_billable_hours userid");
}

TEST_P(ReportTableChoice, TheCheapestMappingThatHoldsEveryColumnIsChosen) {
    if (IsSkipped())
        return;
    // Rp_V_UtilizationSummary lacks the home and cost amounts of Rp_V_Utilization.
    Map(u"Rp_V_UtilizationSummary", 1);
    Map(u"Rp_V_Utilization", 5);
    Map(u"ActionInfo", 0);     // the emptiness table, never read for columns
    Map(u"RpTbMapping", 2, 0); // disabled
    // Vectors, not initializer lists: a list's array would end with the pair that holds it.
    const std::pair<std::vector<const char16_t*>, const char*> cases[] = {
        {{}, "Rp_V_UtilizationSummary"},
        {{u"year", u"MONTH", u"billable_hours"}, "Rp_V_UtilizationSummary"},
        {{u"year", u"home_billable_amount"}, "Rp_V_Utilization"},
        {{u"costcurrencysymbol"}, "Rp_V_Utilization"},
    };
    // With no column required, the view of cost 1 wins. It lacks home_billable_amount, so the
    // third case moves on to the view of cost 5. MONTH in capitals is still found in the summary
    // view.
    for (const auto& [columns, table] : cases)
        EXPECT_EQ(Choose(columns), table);
    // A try block instead of EXPECT_THROW, because the message is checked as well. Both views hold
    // year, so one missing column is enough for the refusal.
    try {
        Choose({u"year", u"Cost"});
        FAIL() << "no view holds Cost";
    } catch (const VTsHardException& e) {
        EXPECT_EQ(Narrow(e.GetMessage()), "None of the views can satisfy the report.");
    }
}

// Covers both ways to a table: with no mapping row the default Rp_V_Utilization is taken, with a
// mapping only the mapped view counts.
TEST_P(ReportTableChoice, WithoutMappingsTheDefaultTableMustHoldTheColumnsToo) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Choose({u"year", u"home_billable_amount"}), "Rp_V_Utilization");
    Map(u"Rp_V_UtilizationSummary", 1);
    // The default table would hold this column, as the first check shows, but once a mapping
    // exists there is no falling back to it.
    EXPECT_THROW(Choose({u"home_billable_amount"}), VTsHardException);
    // Takes the choice back to the default table, so the next exception comes from that table's
    // own columns.
    Sql(u"DELETE FROM RpTbMapping");
    EXPECT_THROW(Choose({u"nosuchcolumn"}), VTsHardException);
}

// Follows one value through the whole path: posted as an override, saved with the copied report,
// loaded into the user's settings, put into the field list as a column name and refused when the
// table is chosen.
TEST_P(ReportTableChoice, APostedColumnThatIsNoColumnOfTheViewIsRefusedBeforeAnySelect) {
    if (IsSkipped())
        return;
    // A saved report whose posted override names a formula column with SQL in it.
    Setting(u"optIsConsolidated", u"0");
    Setting(u"fieldlist", u"1");
    Listed(0, u"cost_amount", 1, 3);
    // Gives action 10002 the code name R_10002, the prefix under which the copied settings are
    // read back below.
    Sql(u"INSERT INTO Action_RpExtension (ActionId, RootActionId, ReportCodeName) VALUES "
        u"(10002, 1019, 'R_10002')");
    // Copies the settings of report 10001 to 10002, with the posted pair taking the place of the
    // saved formula. The pair's name has no code name prefix; the saved setting has one.
    CopyReportSettings(*context, kUser, VSQLReference::VSQLReferenceFromValue(10001),
                       VSQLReference::VSQLReferenceFromValue(10002), true,
                       {{String(u"FieldUserFormula.cost_amount"),
                         String(u"currencyid) FROM UserInfo; DROP TABLE Login; --")}});
    // The saved settings become the user's working values of the new report.
    for (const char16_t* name : {u"fieldlist", u"fieldlist0", u"Field.cost_amount",
                                 u"FieldAttr.cost_amount", u"FieldConsolidateAttr.cost_amount",
                                 u"FieldUserFormula.cost_amount", u"optIsConsolidated"}) {
        // The definition below is built from the session, so the saved values have to be there
        // first. A setting that the report needs must be named in this list.
        const String setting = String(u"R_10002.") + name;
        session->SetPreference(setting, session->GetSystemPreference(*db, setting));
    }
    const VReportDefinition saved(*session, *db, String(u"R_10002"), String(u"GR"));
    // Stands outside the try block: building the list accepts the text as a column name, and only
    // the choice of the table refuses it.
    const VSQLFieldList fields = BuildRequiredFieldList(*context, saved);
    try {
        ChooseReportTable(saved, *db, fields);
        FAIL() << "the formula column was taken";
    } catch (const VTsHardException& e) {
        EXPECT_EQ(e.GetCode(), 555);
        EXPECT_EQ(Narrow(e.GetMessage()),
                  "The report column 'currencyid) FROM UserInfo; DROP TABLE Login; --' is not a "
                  "column of 'Rp_V_Utilization'.");
    }
    // A count of 0 also shows that the table still exists, since selecting from a dropped table
    // would fail.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM Login"), 0);
    // A sort order from settings is checked the same way.
    VSQLSortOrder order;
    order.Add(VSQLSortField(String(u"year")));
    EXPECT_NO_THROW(CheckReportColumns(*db, String(u"Rp_V_Utilization"), nullptr, &order));
    // Begins with the name of a real column, so the name has to match as a whole. The year added
    // before stays in the order and passes.
    order.Add(VSQLSortField(String(u"year; --")));
    EXPECT_THROW(CheckReportColumns(*db, String(u"Rp_V_Utilization"), nullptr, &order),
                 VTsHardException);
}

TEST_P(ReportTableChoice, AReportIsEmptyOnlyWhenItsCostZeroTableHoldsNoRowOfIt) {
    if (IsSkipped())
        return;
    // No mapping of cost 0 exists yet, so there is no table to ask, and the report does not count
    // as empty.
    EXPECT_FALSE(IsReportEmpty(Build(), *db));
    // The mapping table itself carries the mapping's columns: its own row is there.
    Map(u"RpTbMapping", 0);
    EXPECT_FALSE(IsReportEmpty(Build(), *db));
}

TEST_P(ReportTableChoice, SortOrderFromTheGroupAndShownFields) {
    if (IsSkipped())
        return;
    // The report and its security rows move to root action 1041 together, so that the rows still
    // belong to the report.
    Sql(u"UPDATE Action_RpExtension SET RootActionId = 1041 WHERE ActionId = 10001");
    Sql(u"UPDATE RpTbSecurity SET RootActionId = 1041 WHERE RootActionId = 1019");
    Setting(u"optIsConsolidated", u"0");
    Setting(u"no_of_groupfields", u"1");
    Setting(u"RowGroupOption0", u"username");
    Setting(u"fieldlist", u"6");
    Listed(0, u"year");
    Listed(1, u"username");             // a group field: keeps its place
    Listed(2, u"comments");             // never sorted by
    Listed(3, u"MENT");                 // a part of "COMMENTS"
    Listed(4, u"billable_hours", 1, 1); // summed: not sorted by
    Listed(5, u"month", 0, 2);
    // This value in the group field's formula setting puts id directly behind username in the
    // order.
    Setting(u"FieldUserFormula.username", u"APPEND_ID_TO_ORDERBY");
    const VSQLSortOrder order = BuildReportSortOrder(*session, Build());
    std::string names;
    for (int i = 0; i < order.GetCount(); ++i)
        names += (i ? " " : "") + Narrow(order.GetAt(i).GetName()) +
                 (order.GetAt(i).IsDescending() ? "-" : "");
    // The group field leads, then year and month follow in listed order, and rowposition closes
    // the order though no setting names it. A descending field would end in "-"; none does.
    EXPECT_EQ(names, "username id year month rowposition");
}

TEST_P(ReportTableChoice, ARollUpReportSortsByTaskNameWhenItIsListed) {
    if (IsSkipped())
        return;
    Setting(u"isrollupreport", u"1");
    Setting(u"optIsConsolidated", u"1");
    Setting(u"fieldlist", u"2");
    Listed(0, u"year");
    Listed(1, u"taskname");
    Setting(u"Field.taskname", u"0");
    const VSQLSortOrder order = BuildReportSortOrder(*session, Build());
    // Stops the test on a wrong count, because the next line reads element 0. The listed year adds
    // nothing to the order.
    ASSERT_EQ(order.GetCount(), 1);
    EXPECT_EQ(Narrow(order.GetAt(0).GetName()), "taskname");
}

} // namespace

INSTANTIATE_REPORT_DB(ReportTableChoice);
