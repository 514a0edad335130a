// Additions in place: every matching row's numeric columns grow by the row's values in one
// statement, on live SQLite and PostgreSQL databases.
#include "DbFixture.h"

#include "base/Exception.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"

#include <gtest/gtest.h>

class AddToWhere : public LiveDatabase {
protected:
    // A client share of a project: (project, unit, percentage or none).
    void InsertShare(uint32_t project, uint32_t unit, const double* percentage) {
        VSQLRowSet rows(db, u"ProjectClient");
        Row& row = *rows.AddRow();
        row.GetField(u"ProjectId").SetValue(project);
        row.GetField(u"UnitId").SetValue(unit);
        if (percentage)
            row.GetField(u"BillingPercentage").SetValue(sql_numeric(*percentage));
        rows.Insert();
    }
    double Share(uint32_t project, uint32_t unit) {
        VSQLRowSet rows(proxies[1].get(), u"ProjectClient");
        rows.Select(
            WhereAnd(WhereEqual(u"ProjectId", VSQLReference::VSQLReferenceFromValue(project)),
                     WhereEqual(u"UnitId", VSQLReference::VSQLReferenceFromValue(unit))));
        return rows.GetRow(0).GetField(u"BillingPercentage").ValueNumeric().Value();
    }
};

TEST_P(AddToWhere, AddsToEveryMatchingRowANullCountingAsZero) {
    const double forty = 40.5;
    InsertShare(1, 1, &forty);
    InsertShare(1, 2, nullptr);
    InsertShare(2, 1, &forty);
    VSQLFieldList fields;
    fields.AddField(u"BillingPercentage");
    VSQLRowSet rows(db, u"ProjectClient", fields);
    Row& amount = *rows.AddRow();
    amount.GetField(u"BillingPercentage").SetValue(sql_numeric(-0.25));
    EXPECT_EQ(2, db->AddToWhere(
                     amount, WhereEqual(u"ProjectId", VSQLReference::VSQLReferenceFromValue(1))));
    EXPECT_EQ(40.25, Share(1, 1));
    EXPECT_EQ(-0.25, Share(1, 2));
    EXPECT_EQ(40.5, Share(2, 1));
    EXPECT_EQ(0, db->AddToWhere(
                     amount, WhereEqual(u"ProjectId", VSQLReference::VSQLReferenceFromValue(9))));
}

TEST_P(AddToWhere, OnlyNumericColumnsCanBeAddedTo) {
    VSQLFieldList fields;
    fields.AddField(u"Name");
    VSQLRowSet rows(db, u"Role", fields);
    Row& row = *rows.AddRow();
    row.GetField(u"Name").SetValue(u"1");
    try {
        db->AddToWhere(row, WhereIsNotNull(u"Id"));
        ADD_FAILURE() << "a text column was added to";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(SQL_ERROR_NOT_ALLOWED, e.GetCode());
    }
}

INSTANTIATE_LIVE(AddToWhere);
