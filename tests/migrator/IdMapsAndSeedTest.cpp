#include "data/VSQLDialect.h"
#include "migrator/full/VIdMaps.h"
#include "migrator/steps/DashboardSeed.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IdPairMap, OrdersByTheSecondIdFirst) {
    VIdPairMap map;
    map.Insert(new VIdPairMapItem{1, 2});
    map.Insert(new VIdPairMapItem{5, 1});
    auto* first = static_cast<VIdPairMapItem*>(map.First());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->first, 5u);
    EXPECT_EQ(first->second, 1u);
    auto* duplicate = new VIdPairMapItem{5, 1};
    EXPECT_FALSE(map.Insert(duplicate));
    delete duplicate;
}

TEST(IdMap, KeepsTheFirstDestinationOfASourceId) {
    VIdMap map;
    EXPECT_TRUE(map.Insert(new VIdMapItem{7, 70}));
    auto* second = new VIdMapItem{7, 71};
    EXPECT_FALSE(map.Insert(second));
    delete second;
    ASSERT_NE(map.FindId(7), nullptr);
    EXPECT_EQ(map.FindId(7)->destinationId, 70);
    EXPECT_EQ(map.FindId(8), nullptr);
}

TEST(DashboardSeed, SixtyThreeInsertsForSqlServerAndOracleOnly) {
    const auto sqlServer = DashboardSeedStatements(DBMS_SQLSERVER);
    const auto oracle = DashboardSeedStatements(DBMS_ORACLE);
    ASSERT_EQ(sqlServer.size(), 63u);
    ASSERT_EQ(oracle.size(), 63u);
    EXPECT_EQ(DashboardSeedStatements(DBMS_MSDE).size(), 63u);
    for (int other : {DBMS_OTHER, DBMS_ACCESS, DBMS_SQLITE, DBMS_POSTGRESQL})
        EXPECT_TRUE(DashboardSeedStatements(other).empty()) << other;
    auto text = [](const Vantrel::String& s) {
        return std::string(Vantrel::WideToUtf8(s).GetText());
    };
    EXPECT_EQ(text(sqlServer[0]), "INSERT INTO DashboardFrequency (Id, Name) VALUES (1, 'Now')");
    EXPECT_NE(text(sqlServer[19]).find("'Can use Utilization Hours Table  dashboard object.'"),
              std::string::npos);
    // Object 17: its Oracle name and date form; every other value as on SQL Server.
    EXPECT_NE(text(sqlServer[58]).find("'User Vacation Chart'"), std::string::npos);
    EXPECT_NE(text(sqlServer[58]).find("'2001-08-01'"), std::string::npos);
    EXPECT_NE(text(oracle[58]).find("'User Time Off Chart'"), std::string::npos);
    EXPECT_NE(text(oracle[58]).find("TO_DATE('2001-08-01', 'YYYY/MM/DD')"), std::string::npos);
    EXPECT_EQ(text(sqlServer[42]),
              "INSERT INTO DASHBOARDOBJECT (Id, Name, Description, StoredProcedureName, "
              "DashboardFrequencyId, Enabled, LastTimeExecuted, Status, OccursEvery, DayExecute, "
              "HourExecute, MinuteExecute, IsAM, ActionId) VALUES (1, 'Utilization Hours Chart', "
              "'Display utilization rate for the company.', 'UtilizationHoursChartDO', 2, 1, "
              "'2001-07-27', 'Successful', NULL, NULL, 1, 15, 1, 3002)");
}

} // namespace
