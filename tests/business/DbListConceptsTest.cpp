// The computed list concepts read through row sets and the WHERE language like any table: the
// counter, the days of a range, a flattened task tree, the report prefilters and the report
// option lists.
#include "base/VTsException.h"
#include "business/BusinessDbFixture.h"
#include "business/ConceptTestRows.h"
#include "business/RefusalCheck.h"
#include "data/VFormatProvider.h"
#include "data/VSQLWhereParser.h"
#include "data/catalogue/ConceptInputs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Gives gtest a text it can compare and print. The characters are copied into the std::string
// before the temporary conversion result goes away.
std::string U8(const Vantrel::String& text) {
    return Vantrel::WideToUtf8(text.GetText()).GetText();
}

// Digits and the minus sign are plain ASCII, so widening them one by one gives correct UTF-16 for
// splicing a number into SQL.
std::u16string N(long long value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// The call raises a VException with the code.
void ExpectCode(const std::function<void()>& call, int code) {
    try {
        call();
        // Reached only when the call returns normally. An exception of another type is not caught
        // here and fails the test by itself.
        ADD_FAILURE() << "no exception, expected " << code;
    } catch (const VException& e) {
        EXPECT_EQ(e.GetCode(), code) << U8(e.GetMessage());
    }
}

} // namespace

// Turns the result of a computed concept into lines of text, so that a test can compare whole
// results in one statement. Read goes through the WHERE parser, while tests that need a single
// field, or conditions built in code, use a row set directly and may pass it to Lines.
class DbListConcepts : public BusinessDb {
protected:
    // The rows of the concept for a WHERE-language text, each row's fields joined by "|".
    std::vector<std::string> Read(const char16_t* name, const char16_t* where) {
        VSQLRowSet rows(db, name);
        VFormatProvider provider;
        // The parser takes its scope from the row set, so the names in brackets are fields of this
        // concept and the row set has to exist first.
        VSQLWhereParser parser(VSQLWhereScope::ForRowSet(rows), provider, VSQLWhereTrust::Trusted);
        const VSQLQuery condition = parser.Parse(where);
        rows.Select(condition);
        return Lines(rows);
    }
    // A null prints as "~", which keeps it apart from an empty text, and the fields come in the
    // row's own order. A user row reads "21|Boss, Ann|no".
    static std::vector<std::string> Lines(const VSQLRowSet& rows) {
        std::vector<std::string> out;
        for (int r = 0; r < rows.GetRowCount(); ++r) {
            std::string line;
            const Row& row = rows.GetRow(r);
            for (int f = 0; f < row.GetFieldCount(); ++f) {
                if (f)
                    line += "|";
                const VSQLDatum& value = row.GetFieldAt(f);
                line += value.IsNull() ? "~" : U8(value.Format());
            }
            out.push_back(line);
        }
        return out;
    }
    // The root is fixed at 10 while the parent is free, so a task can claim the tree without
    // hanging in it. The code is "C" plus the name, so task C gets "CC".
    long long Task(long long parent, const char16_t* name, const char16_t* level) {
        return InsertRow(
            db, u"Task",
            {{u"ParentId", VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(parent))},
             {u"RootId", VSQLReference::VSQLReferenceFromValue(10)},
             {u"Name", VSQLChar::VSQLCharFromValue(name)},
             {u"TaskCode", VSQLChar::VSQLCharFromValue((std::u16string(u"C") + name).c_str())},
             {u"HierarchyLevel", VSQLChar::VSQLCharFromValue(level)}});
    }
};

// These concepts compute their rows from the condition itself: its equalities are the input, and
// the input values come back as fields in each row.
TEST_P(DbListConcepts, RepeatAndDayListCountAndListDays) {
    // The first field numbers the rows from 0 and the second repeats the count asked for, so a
    // count of 3 gives 0, 1 and 2.
    EXPECT_EQ(Read(u"Repeat", u"[Count] = '3'"), (std::vector<std::string>{"0|3", "1|3", "2|3"}));
    EXPECT_TRUE(Read(u"Repeat", u"[Count] = '0'").empty());
    VSQLRowSet none(db, u"Repeat");
    // A null count gives no rows and raises no error, just like a count of 0.
    none.Select(WhereIsNull(u"Count"));
    EXPECT_EQ(none.GetRowCount(), 0);
    // Of two terms of one name the later wins.
    VSQLRowSet twice(db, u"Repeat");
    // The terms say 5 and then 1, and the single row shows that the 1 was used.
    twice.Select(WhereAnd(WhereEqual(u"Count", VSQLInt::VSQLIntFromValue(5)),
                          WhereEqual(u"Count", VSQLInt::VSQLIntFromValue(1))));
    EXPECT_EQ(twice.GetRowCount(), 1);

    VSQLRowSet rows(db, u"DayList");
    // Selects into the shared row set, so the field checks that follow read the days of the latest
    // call.
    const auto days = [&](const VSQLDatum& start, const VSQLDatum& end) {
        rows.Select(WhereAnd(WhereEqual(u"StartDate", start), WhereEqual(u"EndDate", end)));
        return rows.GetRowCount();
    };
    // Both ends count: 27 February, 28 February and 1 March are 3 days, as 2005 is no leap year.
    ASSERT_EQ(days(VSQLDate(2005, 2, 27), VSQLDate(2005, 3, 1)), 3);
    const sql_date last = rows.GetRow(2).GetField(u"DayDate").ValueDate();
    // Month and day in one number: 3 times 100 plus 1 is 301, the first of March.
    EXPECT_EQ(last.month * 100 + last.day, 301);
    EXPECT_EQ(rows.GetRow(1).GetField(u"DayDate").ValueDate().day, 28);
    EXPECT_EQ(rows.GetRow(1).GetField(u"StartDate").ValueDate().day, 27);
    // An end before the start is an empty range and no error, whereas a missing end date is
    // refused with 269.
    EXPECT_EQ(days(VSQLDate(2005, 3, 2), VSQLDate(2005, 3, 1)), 0);
    ExpectCode([&] { rows.Select(WhereEqual(u"StartDate", VSQLDate(2005, 3, 2))); }, 269);
    // Anything but a conjunction of equalities is refused.
    ExpectCode(
        [&] {
            twice.Select(WhereOr(WhereEqual(u"Count", VSQLInt::VSQLIntFromValue(1)),
                                 WhereEqual(u"Count", VSQLInt::VSQLIntFromValue(2))));
        },
        257);
}

// B is stored first and has the lower HierarchyLevel, yet A must be listed first: siblings come by
// name, and a child follows its parent, so C stands after B.
TEST_P(DbListConcepts, ListHierarchyFlattensATreeWithIndents) {
    const long long b = Task(10, u"B", u"00001.00001.");
    const long long a = Task(10, u"A", u"00001.00002.");
    const long long c = Task(b, u"C", u"00001.00001.00001.");
    // Has the root 10 but a parent outside the tree, so it must not be listed: 3 rows come from 4
    // tasks.
    const long long stray = Task(9999, u"Stray", u"00001.00003.");
    (void)stray;
    VSQLRowSet rows(db, u"ListHierarchy");
    rows.Select(WhereAnd(WhereEqual(u"Table", VSQLChar::VSQLCharFromValue(u"Task")),
                         WhereEqual(u"RootId", VSQLReference::VSQLReferenceFromValue(10))));
    ASSERT_EQ(rows.GetRowCount(), 3);
    const auto at = [&](int r, const char16_t* field) { return rows.GetRow(r).GetField(field); };
    EXPECT_EQ(at(0, u"Id").Value(), static_cast<uint32_t>(a));
    EXPECT_EQ(at(1, u"Id").Value(), static_cast<uint32_t>(b));
    EXPECT_EQ(at(2, u"Id").Value(), static_cast<uint32_t>(c));
    EXPECT_EQ(U8(at(0, u"Indent").Format()), "");
    EXPECT_EQ(U8(at(2, u"Name").Format()), "C");
    EXPECT_EQ(U8(at(2, u"Code").Format()), "CC");
    // A and B stand at the top of the list with no indent, so C, one step below B, has level 1.
    EXPECT_EQ(at(2, u"LevelCount").ValueInt(), 1);
    // The indent is HTML, with non-breaking spaces that a browser does not collapse.
    EXPECT_EQ(U8(at(2, u"Indent").Format()), "&nbsp; &nbsp; +--");
    // The table name is input only and is not handed back, unlike the count of Repeat.
    EXPECT_TRUE(at(2, u"Table").IsNull());
    // A table that is not in the catalogue.
    EXPECT_ANY_THROW(Read(u"ListHierarchy", u"[Table] = 'NoSuchTable'"));
}

// User 7 has role 3 and one unit, so his filter can be expanded in full; the rule of role 0
// supplies the default filter.
TEST_P(DbListConcepts, PreFiltersExpandTheirVariablesForTheUser) {
    Sql(u"INSERT INTO Action_RpExtension (ActionId, ReportCodeName) VALUES (500, 'Hours')");
    Sql(u"INSERT INTO UserRole (UserId, RoleId) VALUES (7, 3)");
    Sql(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, WhereStmt, Enabled) "
        u"VALUES (500, 3, 'Hours', '[UnitId] = {mydepartmentid} AND {myprojectid}', 1)");
    // Holds a variable that does not exist and a brace that is never closed, the two texts that
    // cannot be expanded normally.
    Sql(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, WhereStmt, Enabled) "
        u"VALUES (500, 0, 'Hours', 'x {nobody} {open', 1)");
    const long long sales =
        InsertRow(db, u"Unit",
                  {{u"Name", VSQLChar::VSQLCharFromValue(u"Sales")},
                   {u"UnitAssignmentAllowed", VSQLBit::VSQLBitFromValue(true)}});
    Sql(u"INSERT INTO UserUnit (UserId, UnitId) VALUES (7, " + N(sales) + u")");

    const auto own = Read(u"Rp_PreFilter", u"[UserId] = '7' AND [ReportCodeName] = 'Hours'");
    ASSERT_EQ(own.size(), 1u);
    // The first variable becomes the Id of the user's unit, the second a condition on the projects
    // of user 7.
    EXPECT_NE(own[0].find("[UnitId] = " + std::to_string(sales) +
                          " AND ([projectid] IN [projectid],[rp_V_GetMyProjects],"
                          "([userid]='7'))"),
              std::string::npos)
        << own[0];
    // The defaults are read as user 0's rows, expanded for the user who asks.
    // (The system reports' own defaults are among them.)
    std::vector<std::string> defaults;
    for (const std::string& row : Read(u"Rp_DefaultPreFilter", u"[UserId] = '7'"))
        if (row.find("Hours") != std::string::npos)
            defaults.push_back(row);
    ASSERT_EQ(defaults.size(), 1u);
    // The unknown variable is replaced by a message naming it, while the unclosed "{open" stays as
    // written.
    EXPECT_NE(defaults[0].find("x unknown variable (nobody) {open"), std::string::npos)
        << defaults[0];

    // The expansion alone: no unit, and more than one.
    EXPECT_EQ(U8(ConceptHandlers::ExpandPreFilterText(*db, u"({mydepartment})",
                                                      VSQLReference::VSQLReferenceFromValue(7))),
              "(Sales)");
    EXPECT_EQ(U8(ConceptHandlers::ExpandPreFilterText(*db, u"({mydepartmentid})",
                                                      VSQLReference::VSQLReferenceFromValue(8))),
              "()");
    // Comes last because the expansions above need user 7 to have exactly one unit. With a second
    // one the Id is ambiguous and 555 is raised.
    Sql(u"INSERT INTO UserUnit (UserId, UnitId) VALUES (7, 1)");
    ExpectCode(
        [&] {
            ConceptHandlers::ExpandPreFilterText(*db, u"{mydepartmentid}",
                                                 VSQLReference::VSQLReferenceFromValue(7));
        },
        555);
}

// The same concept reads one of two lists depending on who asks. Ann supervises Bob and may choose
// herself and him; Cy is the root user and may choose everybody.
TEST_P(DbListConcepts, ReportOptionsReadTheFullListOnlyWhenTheUserMayChooseAll) {
    Sql(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
        u"EndDate, ExternalId, Disabled, LanguageId) VALUES (21, 'Ann', 'Boss', '', '', "
        u"'1899-12-31', '2100-01-01', '', 0, 1)");
    Sql(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
        u"EndDate, ExternalId, Disabled, LanguageId) VALUES (22, 'Bob', 'Worker', '', '', "
        u"'1899-12-31', '2100-01-01', '', 0, 1)");
    Sql(u"INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
        u"EndDate, ExternalId, Disabled, LanguageId) VALUES (23, 'Cy', 'Other', '', '', "
        u"'1899-12-31', '2100-01-01', '', 0, 1)");
    Sql(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES (22, 21, "
        u"'1899-12-31', '2100-01-01')");
    // The table is emptied first, so that the row naming Cy as root user is the only one.
    Sql(u"DELETE FROM SystemInformation");
    InsertRow(db, u"SystemInformation",
              {{u"RootUserId", VSQLReference::VSQLReferenceFromValue(23)}});

    VSQLRowSet rows(db, u"Rp_optUser");
    rows.Select(WhereEqual(u"userid", VSQLReference::VSQLReferenceFromValue(21)));
    Vantrel::String bound;
    // Asked after Select, because the condition's user decides which list the row set is bound to.
    rows.GetTableName(bound);
    EXPECT_EQ(U8(bound), "Rp_optUser_Sec");
    EXPECT_EQ(Lines(rows), (std::vector<std::string>{"21|Boss, Ann|no", "22|Worker, Bob|no"}));

    VSQLRowSet root(db, u"Rp_optUser");
    root.Select(WhereEqual(u"userid", VSQLReference::VSQLReferenceFromValue(23)));
    root.GetTableName(bound);
    EXPECT_EQ(U8(bound), "Rp_optUser_All");
    // Ann, Bob and Cy make 3, so the count relies on the fixture listing no users of its own.
    EXPECT_EQ(root.GetRowCount(), 3);
}

INSTANTIATE_BUSINESS_DB(DbListConcepts);
