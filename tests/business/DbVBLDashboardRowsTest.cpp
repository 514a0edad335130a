// The rows of a dashboard view that a chart reads, on both products: filtered by a where text,
// ordered by an order text and cut at the count; a where text naming another table's field is
// refused.
#include "business/BusinessDbFixture.h"
#include "business/configuration/VBLDashboardRows.h"
#include "data/Row.h"
#include "data/VFormatProvider.h"

#include <gtest/gtest.h>

// Reads rows of a revenue table through VBLDashboardRows with different where, order and count
// arguments and compares the names that come back, in order. The where and order texts are passed
// by pointer, and a null pointer means that none applies.
class DbVBLDashboardRows : public BusinessDb {
protected:
    void SetUp() override {
        BusinessDb::SetUp();
        if (!company)
            return;
        // The revenues are inserted as 300, 100, 200, 400, so a result sorted by revenue cannot
        // come from the order of insertion.
        Sql(u"INSERT INTO DO_Revenue (Name, RevenueMonth, RevenueQuarter, RevenueYear, Revenue, "
            u"RevenuePercentage, ProfitPercentage, Aggregated, Profit) VALUES "
            u"('North', 1, 1, 2026, 300, 1, 1, 0, 1), ('South', 1, 1, 2026, 100, 1, 1, 0, 1), "
            u"('East', 1, 1, 2026, 200, 1, 1, 0, 1), ('West', 1, 1, 2026, 400, 1, 1, 0, 1)");
    }
    std::vector<std::u16string> Names(const VBLDashboardRows& rows) {
        std::vector<std::u16string> names;
        // The field's position is looked up once and used for all rows.
        const int name = rows.GetFieldIndex(u"Name");
        for (int i = 0; i < rows.GetCount(); ++i)
            names.emplace_back(rows.GetRow(i).GetFieldAt(name).ValueString().GetView());
        return names;
    }
    VFormatProvider formats;
};

TEST_P(DbVBLDashboardRows, WhereOrderAndCountShapeTheRows) {
    const Vantrel::String table(u"DO_Revenue");
    const Vantrel::String over150(u"[Revenue] > '150'");
    const Vantrel::String byRevenue(u"Revenue");
    const struct {
        const Vantrel::String* where;
        int count;
        std::vector<std::u16string> names;
    } cases[] = {
        {&over150, 10, {u"East", u"North", u"West"}},
        {&over150, 2, {u"East", u"North"}},
        {nullptr, 10, {u"South", u"East", u"North", u"West"}},
    };
    // The count cuts after filtering and sorting: with a limit of 2, South (100) is filtered out
    // and East (200) and North (300) remain.
    for (const auto& c : cases)
        EXPECT_EQ(c.names,
                  Names(VBLDashboardRows(db, table, c.where, &byRevenue, c.count, formats)))
            << c.count;

    // The table has no such field, and the constructor itself throws.
    const Vantrel::String foreign(u"[Password] = 'x'");
    EXPECT_THROW(VBLDashboardRows(db, table, &foreign, nullptr, 10, formats), Vantrel::Exception);
}

INSTANTIATE_BUSINESS_DB(DbVBLDashboardRows);
