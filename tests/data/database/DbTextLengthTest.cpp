// Texts longer than their char or varchar column are refused before any statement runs, the
// same on live SQLite (which would store any length) and PostgreSQL; text columns keep no
// limit.
#include "DbFixture.h"

#include "data/VSQLException.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"

#include <gtest/gtest.h>

class TextLength : public LiveDatabase {
protected:
    long long Roles() {
        VSQLRowSet rows(proxies[1].get(), u"Role");
        rows.Select(nullptr);
        return rows.GetRowCount();
    }
    static Vantrel::String Repeat(char16_t c, int count) {
        return Vantrel::String(std::u16string(static_cast<size_t>(count), c).c_str());
    }
};

TEST_P(TextLength, InsertsAndUpdatesRefuseATextLongerThanItsColumn) {
    const long long before = Roles();
    VSQLRowSet rows(db, u"Role");
    Row& row = *rows.AddRow();
    row.GetField(u"Name").SetValue(Repeat(u'n', 51).GetText());
    row.GetField(u"Description").SetValue(Repeat(u'd', 5000).GetText());
    row.GetField(u"Disabled").SetBit(0);
    try {
        rows.Insert(1);
        ADD_FAILURE() << "51 characters went into a column of 50";
    } catch (const VSQLTextTooLongException& e) {
        EXPECT_EQ(SQL_ERROR_TEXT_TOO_LONG, e.GetCode());
        EXPECT_TRUE(e.GetTable().EqualsText(u"Role"));
        EXPECT_TRUE(e.GetField().EqualsText(u"Name"));
        EXPECT_EQ(50, e.GetSize());
    }
    EXPECT_EQ(before, Roles());

    // Fifty characters, one of them outside the basic plane (two UTF-16 units), fit; so does
    // any length of a text column.
    Vantrel::String fifty = Repeat(u'n', 49);
    fifty += u"\U0001F600";
    row.GetField(u"Name").SetValue(fifty.GetText());
    rows.Insert(1);
    EXPECT_EQ(before + 1, Roles());

    row.GetField(u"Name").SetValue(Repeat(u'm', 51).GetText());
    EXPECT_THROW(rows.Update(), VSQLTextTooLongException);
    VSQLFieldList fields;
    fields.AddField(u"Name");
    VSQLRowSet names(db, u"Role", fields);
    Row& name = *names.AddRow();
    name.GetField(u"Name").SetValue(Repeat(u'm', 51).GetText());
    EXPECT_THROW(db->UpdateWhere(name, WhereIsNotNull(u"Id")), VSQLTextTooLongException);
    VSQLRowSet stored(proxies[1].get(), u"Role");
    stored.Select(WhereEqual(u"Id", row.GetField(u"Id")));
    ASSERT_EQ(1, stored.GetRowCount());
    EXPECT_EQ(fifty, stored.GetRow(0).GetField(u"Name").ValueString());
}

INSTANTIATE_LIVE(TextLength);
